#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex::fuzz {

// Runs the identification queries, the information rows and the vendor decoders against a
// drive whose every answer comes from `data`: per command one byte of outcome (good, check
// condition with three sense bytes, transport failure, overrun), two bytes of length, then
// that many answer bytes. When the data runs out every command fails.
void ReplayAnswers(const uint8_t* data, size_t size);

}  // namespace dorvex::fuzz
