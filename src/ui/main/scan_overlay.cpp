// "Overlay saved scan..." and "Remove overlay" on the scan charts' menus: a CSV file saved
// earlier (by the window or by dorvex-cli) drawn over a page's two charts, read by the core's
// reader of result files. The saved scan's positions are keys like the page's own samples, so
// both line up; the axis covers the longer of the two.
#include <QAction>
#include <QFileInfo>
#include <filesystem>

#include "engines/results/saved_scan.h"
#include "ui/main/chart_view.h"
#include "ui/main/main_window.h"

namespace dorvex::ui {

namespace {

// Orange (0x00BBGGRR), drawn translucent: apart from the default line, error and limit colours.
constexpr uint32_t kOverlayColour = 0x008CFF;
constexpr SavedScanReader kOverlayReader{"overlay", "the overlay"};

// The page that shows a saved scan's kind: 0 error rate, 1 ATIP/ADIP, -1 none.
int PageOf(SavedScanKind kind) {
  switch (kind) {
    case SavedScanKind::kCdErrorRate:
    case SavedScanKind::kDvdErrorRate:
      return 0;
    case SavedScanKind::kCdGroove:
    case SavedScanKind::kDvdGroove:
      return 1;
    case SavedScanKind::kRateCurve:
      break;
  }
  return -1;
}

SavedScanKind KindOf(int page, bool dvd) {
  if (page == 0) return dvd ? SavedScanKind::kDvdErrorRate : SavedScanKind::kCdErrorRate;
  return dvd ? SavedScanKind::kDvdGroove : SavedScanKind::kCdGroove;
}

// The saved scan's bars for chart 1 (`first`) or 2 of its page; none for the file a PI_ or
// PO_ file alone leaves out.
std::vector<Bar> OverlayBars(const SavedScan& scan, bool first, const BarColours& colours) {
  const bool groove = PageOf(scan.kind) == 1;
  const SampleList* samples = &scan.samples;
  ChartCount count = first ? ChartCount::kFirst : ChartCount::kSecond;
  if (scan.kind == SavedScanKind::kDvdErrorRate) {
    // Both lists keep their count first.
    samples = first ? &scan.pi : &scan.pif;
    count = ChartCount::kFirst;
  }
  BarColours overlay = colours;
  overlay.error = kOverlayColour;
  std::vector<Bar> bars;
  bars.reserve(samples->size());
  for (const ScanSample& s : *samples)
    bars.push_back(ScanBar(s, groove, count, kOverlayColour, overlay));
  return bars;
}

}  // namespace

void MainWindow::OverlaySavedScan(int chart) {
  if (const auto picked = options_.dialogs.pickScanFile()) OverlayFile(chart, *picked);
}

void MainWindow::OverlayFile(int chart, const QString& name) {
  const std::filesystem::path file = name.toStdString();
  const auto refuse = [this](const std::string& why) {
    Tell(UserDialogs::Icon::kError,
         QString::fromStdString(why) + ".\n\nNothing was overlaid; the chart is as it was.");
    ShowStatus("Not overlaid.");
  };
  std::string error;
  const std::optional<SavedScan> scan = ReadSavedScan(file, error, kOverlayReader);
  if (!scan) return refuse(error);
  const int filePage = PageOf(scan->kind);
  if (filePage < 0) {
    return refuse(file.string() +
                  ": a transfer-rate curve; the overlay draws error-rate and ATIP/ADIP scans on "
                  "their charts");
  }
  // A page showing a test's results keeps their kind; an empty page (or the performance page)
  // takes the file's, on the page for that kind.
  int page = chart / 2;
  if (page < 0 || page > 1 || control_->Results(page) == nullptr) page = filePage;
  const bool owned = control_->Results(page) != nullptr;
  if (owned) {
    const SavedScanKind shown = KindOf(page, control_->ShownChoice(page).dvd);
    if (scan->kind != shown) {
      return refuse(file.string() + ": a " + SavedScanKindName(scan->kind) +
                    " scan; this chart shows a " + SavedScanKindName(shown) + " scan");
    }
  }

  ShowPage(page);
  const BarColours colours = ColoursOf(page);
  for (const bool first : {true, false}) {
    ChartView* view = charts_[page * 2 + (first ? 0 : 1)];
    if (!owned) view->SetPositionLabels(scan->Dvd());
    std::vector<Bar> bars = OverlayBars(*scan, first, colours);
    if (bars.empty()) {
      view->RemoveSavedScan();
      continue;
    }
    // A pair of PI_ and PO_ files: each chart names its own.
    const auto& saved = scan->files.size() == 2 && !first ? scan->files[1] : scan->files[0];
    view->ShowSavedScan(bars, "Saved: " + QString::fromStdString(saved.filename().string()));
  }
  overlayDvd_[page] = scan->Dvd();
  UpdateOverlayEntries();
  ShowStatus(
      QString("Overlaid %1 (%2).").arg(QFileInfo(name).fileName(), SavedScanKindName(scan->kind)));
}

void MainWindow::RemoveOverlay(int page) {
  charts_[page * 2]->RemoveSavedScan();
  charts_[page * 2 + 1]->RemoveSavedScan();
  UpdateOverlayEntries();
}

void MainWindow::KeepOverlayFor(int page, bool dvd) {
  if (page > 1 || overlayDvd_[page] == dvd) return;
  if (charts_[page * 2]->ShowsSavedScan() || charts_[page * 2 + 1]->ShowsSavedScan())
    RemoveOverlay(page);
}

void MainWindow::UpdateOverlayEntries() {
  for (int chart = 0; chart < 4; ++chart) {
    const int page = chart / 2;
    removeOverlay_[chart]->setEnabled(charts_[page * 2]->ShowsSavedScan() ||
                                      charts_[page * 2 + 1]->ShowsSavedScan());
  }
}

}  // namespace dorvex::ui
