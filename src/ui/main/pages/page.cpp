/*
 * Maps page numbers, pages and test kinds onto each other; a number is found by searching kPages,
 * so PageOfNumber(2) gives kPerformance and 127 or -1 gives none.
 */
#include "ui/main/pages/page.h"

namespace dorvex::ui {

std::optional<Page> PageOfNumber(int number) {
  for (const Page page : kPages) {
    if (PageNumber(page) == number) return page;
  }
  return std::nullopt;
}

Page PageOfTest(TestKind kind) {
  switch (kind) {
    case TestKind::kErrorRate:
      return Page::kErrorRate;
    case TestKind::kGroove:
      return Page::kGroove;
    case TestKind::kPerformance:
      // kPerformance falls through to the shared return, which also catches any value outside the
      // listed cases.
      break;
  }
  return Page::kPerformance;
}

TestKind TestOfPage(Page page) {
  switch (page) {
    case Page::kErrorRate:
      return TestKind::kErrorRate;
    case Page::kGroove:
      return TestKind::kGroove;
    case Page::kPerformance:
      break;
  }
  return TestKind::kPerformance;
}

}  // namespace dorvex::ui
