// "Overlay saved scan..." on the scan charts' menus: a CSV file saved earlier (by the window or
// by dorvex-cli) drawn over a scan page's two charts, read by the core's reader of result files.
// The saved scan's positions are keys like the page's own samples, so both line up; the axis
// covers the longer of the two. The window picks the page; the page draws it (scan_page.cpp).
#include <QFileInfo>
#include <filesystem>

#include "engines/results/saved_scan.h"
#include "ui/main/main_window.h"
#include "ui/main/pages/error_rate_page.h"
#include "ui/main/pages/groove_page.h"

namespace dorvex::ui {

namespace {

constexpr SavedScanReader kOverlayReader{"overlay", "the overlay"};

// The scan page whose charts a menu's chart number names: 0 and 1 the error-rate page's, 2 and
// 3 the ATIP/ADIP page's (the order of the menus' suffixes C10, C20, C11, C21).
std::optional<Page> PageOfChart(int chart) {
  switch (chart) {
    case 0:
    case 1:
      return Page::kErrorRate;
    case 2:
    case 3:
      return Page::kGroove;
    default:
      return std::nullopt;
  }
}

}  // namespace

ScanPage* MainWindow::ScanPageOf(SavedScanKind kind) const {
  for (ScanPage* page : {static_cast<ScanPage*>(errorRate_), static_cast<ScanPage*>(groove_)}) {
    if (page->Shows(kind)) return page;
  }
  return nullptr;
}

void MainWindow::OverlaySavedScan(Page page) {
  if (const auto picked = options_.dialogs.pickScanFile()) OverlayOn(page, *picked);
}

void MainWindow::OverlayFile(int chart, const QString& name) {
  OverlayOn(PageOfChart(chart), name);
}

void MainWindow::OverlayOn(std::optional<Page> asked, const QString& name) {
  const std::filesystem::path file = name.toStdString();
  const auto refuse = [this](const std::string& why) {
    Tell(UserDialogs::Icon::kError,
         QString::fromStdString(why) + ".\n\nNothing was overlaid; the chart is as it was.");
    ShowStatus("Not overlaid.");
  };
  std::string error;
  const std::optional<SavedScan> scan = ReadSavedScan(file, error, kOverlayReader);
  if (!scan) return refuse(error);
  ScanPage* filePage = ScanPageOf(scan->kind);
  if (filePage == nullptr) {
    return refuse(file.string() +
                  ": a transfer-rate curve; the overlay draws error-rate and ATIP/ADIP scans on "
                  "their charts");
  }
  // A page showing a test's results keeps their kind; an empty page (or the performance page)
  // takes the file's, on the page for that kind.
  ScanPage* page = asked ? dynamic_cast<ScanPage*>(&PageAt(*asked)) : nullptr;
  if (page == nullptr || !page->ShownKind()) page = filePage;
  const std::optional<SavedScanKind> shown = page->ShownKind();
  if (shown && scan->kind != *shown) {
    return refuse(file.string() + ": a " + SavedScanKindName(scan->kind) +
                  " scan; this chart shows a " + SavedScanKindName(*shown) + " scan");
  }
  ShowPage(page->Id());
  page->ShowSavedScan(*scan, shown.has_value());
  ShowStatus(
      QString("Overlaid %1 (%2).").arg(QFileInfo(name).fileName(), SavedScanKindName(scan->kind)));
}

}  // namespace dorvex::ui
