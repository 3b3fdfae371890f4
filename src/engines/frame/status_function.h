#pragma once

#include <functional>
#include <string>

namespace dorvex {

// Where a step puts its status texts (panel 0 of the window's status bar); may be empty.
using StatusFunction = std::function<void(const std::string&)>;

}  // namespace dorvex
