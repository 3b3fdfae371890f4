// A scan that a crash, a kill or a power cut left unfinished: its journal is offered once at
// start-up and, when wanted, shown on its page as if the test had just ended, to be saved from
// there.
#include "engines/journal/journal_recovery.h"
#include "ui/main/main_window.h"

namespace dorvex::ui {

namespace {

size_t SampleCount(const TestResults& r) {
  return r.cdSamples.size() + r.dvdSamples.size() + r.piSamples.size() + r.pifSamples.size() +
         r.atipSamples.size() + r.ratePoints.size();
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
  choice.page = PageOfTest(h.kind);
  choice.dvd = h.layout.isDvd;
  choice.request.kind = h.kind;
  choice.request.piSum = h.piSum;
  choice.request.pifSum = h.pifSum;
  choice.colours = PageAt(choice.page).Colours();
  ShowPage(choice.page);
  PageAt(choice.page).ShowRecovered(std::move(journal.results), choice);
  // "Save test result" saves the recovered scan as the last test.
  lastTestPage_ = choice.page;
  ShowStatus(
      QString("Recovered scan of %1: not saved yet.").arg(QString::fromStdString(h.started)));
}

}  // namespace dorvex::ui
