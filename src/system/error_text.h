#pragma once

#include <string>

namespace dorvex {

// What the system says about one of its error numbers: errno on Linux, the GetLastError()
// code on Windows (whatever a transport stored as sysError).
std::string SystemErrorText(int error);

}  // namespace dorvex
