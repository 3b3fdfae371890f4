#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engines/session/test_request.h"

// The window's function pages (no Qt here). Each has a number outside the window: `--page N`, the
// "last test page" the save dialog's types follow, and the digit that ends its controls' names.
namespace dorvex::ui {

enum class Page {
  kErrorRate = 0,    // "BLER": C1/C2 or PI/PIF
  kGroove = 1,       // "ATER/ADER": ATIP or ADIP errors
  kPerformance = 2,  // transfer rate and seek times
};

// In the order of the tabs.
inline constexpr std::array<Page, 3> kPages{Page::kErrorRate, Page::kGroove, Page::kPerformance};

// The number that stands for "no test yet" where a last test page is given as a number.
inline constexpr int kNoPageNumber = 127;

constexpr int PageNumber(Page page) {
  return static_cast<int>(page);
}
// A number from outside (the command line, a caller's chart number); none when no page has it.
std::optional<Page> PageOfNumber(int number);

Page PageOfTest(TestKind kind);
TestKind TestOfPage(Page page);

// One value for each page, reached by the page.
template <class T>
class PerPage {
 public:
  T& operator[](Page page) { return values_[Index(page)]; }
  const T& operator[](Page page) const { return values_[Index(page)]; }

 private:
  static constexpr size_t Index(Page page) { return static_cast<size_t>(page); }
  std::array<T, kPages.size()> values_{};
};

}  // namespace dorvex::ui
