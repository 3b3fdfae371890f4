#pragma once

#include <atomic>

namespace dorvex {

// Whether standard input or standard error is a terminal (a console window on Windows),
// where a question can be asked and a progress line replaced in place.
bool StdinIsTerminal();
bool StderrIsTerminal();

// Whether standard output is a pipe or socket whose reader has gone (a `head` that had
// enough): its failed writes are then no fault of the program.
bool StdoutReaderGone();

// Waits until a line typed on the terminal can be read, or `stop` is set (a Ctrl-C caught
// while a question is open); false when stopped. Off a terminal it does not wait.
bool TypedBeforeStop(const std::atomic<bool>& stop);

}  // namespace dorvex
