// The saved fuzzing corpus as ordinary tests: every input must run without a crash, a hang
// or a read out of bounds (the sanitizer build checks the last).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "answer_replay.h"

namespace {

TEST(AnswerCorpus, EveryInputReplaysCleanly) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DORVEX_ANSWER_CORPUS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    dorvex::fuzz::ReplayAnswers(bytes.data(), bytes.size());
    ++count;
  }
  EXPECT_GT(count, 0u);
}

TEST(AnswerCorpus, EdgeInputs) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {0x00, 0xFF, 0xFF},                    // a good answer declaring 64 KiB, with none
      {0x01, 0x00, 0x00, 0x02, 0x3A, 0x00},  // no medium, then nothing
      {0x03, 0xFF, 0xFF},                    // overrun
      std::vector<uint8_t>(4096, 0xFF),      // every field at its largest
      std::vector<uint8_t>(4096, 0x00),      // good answers of zero length
  };
  for (const auto& input : inputs) dorvex::fuzz::ReplayAnswers(input.data(), input.size());
}

}  // namespace
