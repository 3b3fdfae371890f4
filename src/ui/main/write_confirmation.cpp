/*
 * Decides whether a TestRequest records on the disc, words the question for that case and builds
 * the box that asks it. WriteQuestion calls WritesDisc first, so the two never disagree.
 */
#include "ui/main/write_confirmation.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/dialogs/plain_message_box.h"

namespace dorvex::ui {

bool WritesDisc(const TestRequest& r) {
  switch (r.kind) {
    case TestKind::kErrorRate:
      return false;
    case TestKind::kGroove:
      return r.writeFirst;
    case TestKind::kPerformance: {
      // Of the performance tests only the transfer rate writes; the seeks read.
      const bool rate =
          r.perfKind == PerfTestKind::kAll || r.perfKind == PerfTestKind::kTransferRate;
      // For example, kAll with writeTest set writes unless simulation is on, and kTransferRate
      // does the same; any other perfKind only reads.
      return r.writeTest && rate && !r.simulation;
    }
  }
  // Reached only by a kind value outside the enumerators, which counts as not writing.
  return false;
}

std::optional<QString> WriteQuestion(const TestRequest& request, const QString& drive,
                                     const QString& disc) {
  if (!WritesDisc(request)) return std::nullopt;
  const QString what =
      request.kind == TestKind::kGroove
          ? QString(
                "This test writes the disc in %1 (%2) from its next writable address and "
                "closes it.")
          : QString(
                "This test writes the disc in %1 (%2) to its end and closes it. Check "
                "\"Simulation\" for a test write that records nothing.");
  // The two-argument arg fills %1 and %2 in one pass, so a % sign in a drive or disc name is not
  // taken as a marker.
  return what.arg(drive, disc) + "\n\nWhat is written cannot be undone. Write the disc?";
}

QMessageBox* NewWriteConfirmationBox(QWidget* parent, const QString& question) {
  QMessageBox* box =
      NewPlainMessageBox(QMessageBox::Warning, "Dorvex", question, QMessageBox::NoButton, parent);
  box->setObjectName("WriteConfirmation");
  QPushButton* write = box->addButton("Write", QMessageBox::AcceptRole);
  write->setObjectName("cmdWrite");
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  return box;
}

}  // namespace dorvex::ui
