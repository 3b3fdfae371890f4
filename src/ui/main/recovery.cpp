// A scan that a crash, a kill or a power cut left unfinished: its journal is offered once at
// start-up and, when wanted, shown on its page as if the test had just ended, to be saved from
// there.
#include <QLabel>

#include "engines/journal/journal_recovery.h"
#include "ui/main/chart_view.h"
#include "ui/main/main_window.h"

namespace dorvex::ui {

namespace {

int PageOf(TestKind kind) {
  switch (kind) {
    case TestKind::kErrorRate:
      return 0;
    case TestKind::kGroove:
      return 1;
    case TestKind::kPerformance:
      break;
  }
  return 2;
}

size_t SampleCount(const TestResults& r) {
  return r.cdSamples.size() + r.dvdSamples.size() + r.piSamples.size() + r.pifSamples.size() +
         r.atipSamples.size() + r.ratePoints.size();
}

// The totals and averages a scan page shows at its end, from the samples (unreadable positions
// left out).
void ShowTotals(const ScanStatusLabels& l, const SampleStore<ScanSample>& first,
                int32_t ScanSample::*count1, const SampleStore<ScanSample>& second,
                int32_t ScanSample::*count2) {
  const auto show = [](const SampleStore<ScanSample>& samples, int32_t ScanSample::*count,
                       QLabel* total, QLabel* average) {
    int64_t sum = 0;
    for (const ScanSample& s : samples) {
      if (s.*count != kUnreadableCount) sum += s.*count;
    }
    total->setText(QString::number(sum));
    const double mean = samples.empty() ? 0.0 : double(sum) / double(samples.size());
    average->setText(QString::number(mean, 'f', 2));
  };
  show(first, count1, l.tot1, l.avg1);
  show(second, count2, l.tot2, l.avg2);
}

}  // namespace

void MainWindow::OfferRecovery() {
  if (options_.journalFolder.empty() || control_->Running()) return;
  std::vector<Journal> journals = UnfinishedJournals(options_.journalFolder);
  if (journals.empty()) return;
  // The newest; older ones are offered at the next start.
  Journal& journal = journals.front();
  const JournalHeader& h = journal.header;
  const QString what = h.kind == TestKind::kErrorRate ? "An error-rate scan"
                       : h.kind == TestKind::kGroove  ? "An ATIP/ADIP scan"
                                                      : "A performance test";
  const QString question =
      QString(
          "%1 of %2, started %3, did not end: %4 samples were kept.\n\nShow them, so "
          "that they can be saved?")
          .arg(what, QString::fromStdString(h.drive.empty() ? "a drive" : h.drive),
               QString::fromStdString(h.started))
          .arg(SampleCount(*journal.results));
  const bool show = options_.dialogs.ask(question);
  // Offered once either way; the journal itself stays (dorvex-cli journal export).
  if (!CloseUnfinishedJournal(options_.journalFolder, journal)) {
    Tell(UserDialogs::Icon::kWarning,
         QString("The journal %1 cannot be closed: it will be offered again.")
             .arg(QString::fromStdString(journal.id)));
  }
  if (!show) return;

  TestChoice choice;
  choice.page = PageOf(h.kind);
  choice.dvd = h.layout.isDvd;
  choice.request.kind = h.kind;
  choice.request.piSum = h.piSum;
  choice.request.pifSum = h.pifSum;
  choice.colours = ColoursOf(choice.page);
  std::shared_ptr<const TestResults> results(std::move(journal.results));
  ShowPage(choice.page);
  if (choice.page < 2) {
    for (ChartView* chart : {charts_[choice.page * 2], charts_[choice.page * 2 + 1]}) {
      chart->Clear();
      chart->SetLimit(0);
      chart->SetPositionLabels(choice.dvd);
    }
    KeepOverlayFor(choice.page, choice.dvd);
  } else {
    charts_[4]->Clear();
  }
  control_->ShowResults(results, choice);
  // "Save test result" saves the recovered scan as the last test.
  lastTestPage_ = choice.page;
  if (choice.page < 2) {
    const ScanStatusLabels& l = statusPanes_.scan[choice.page];
    ResetScanLabels(l);
    ShowMaxima(choice.page, *results);
    if (choice.page == 0) {
      const bool separate = choice.dvd && h.piSum != h.pifSum;
      const auto& both = choice.dvd ? results->dvdSamples : results->cdSamples;
      ShowTotals(l, separate ? results->piSamples : both, &ScanSample::count1,
                 separate ? results->pifSamples : both,
                 separate ? &ScanSample::count1 : &ScanSample::count2);
      ShowVerdict(*results, false);
      l.header->setText("Maximum");
    } else {
      ShowTotals(l, results->atipSamples, &ScanSample::count1, results->atipSamples,
                 &ScanSample::count2);
      l.header->setText("Max.");
    }
  }
  ShowStatus(
      QString("Recovered scan of %1: not saved yet.").arg(QString::fromStdString(h.started)));
}

}  // namespace dorvex::ui
