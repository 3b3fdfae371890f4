#pragma once

namespace dorvex {

// Whether standard input or standard error is a terminal (a console window on Windows),
// where a question can be asked and a progress line replaced in place.
bool StdinIsTerminal();
bool StderrIsTerminal();

}  // namespace dorvex
