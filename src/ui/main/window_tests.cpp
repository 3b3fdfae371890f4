// Starting and stopping tests from the window: the page's choices are read and checked before
// anything changes, so a refused start leaves the window and the last results as they were.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "drive/identify/identify.h"
#include "engines/range/disc_raw_size.h"
#include "engines/range/disc_size.h"
#include "ui/main/chart_view.h"
#include "ui/main/main_window.h"
#include "ui/main/range_group.h"

namespace dorvex::ui {

namespace {

// Performance test kinds the buttons start.
constexpr int kPerfAll = 0, kPerfThird = 2, kPerfRandom = 4, kPerfFull = 6, kPerfLtl = 8,
              kPerfRate = 9, kPerfSeeks = 11;

// Status texts of a worker, shown on the user-interface thread.
class QueuedStatus final : public StatusBar {
 public:
  explicit QueuedStatus(std::function<void(QString)> show) : show_(std::move(show)) {}
  void SetStatusText(const std::string& text) override { show_(QString::fromStdString(text)); }

 private:
  std::function<void(QString)> show_;
};

}  // namespace

void MainWindow::ConnectControls() {
  connect(drives_, &QComboBox::currentIndexChanged, this, &MainWindow::DriveChanged);
  connect(settingsPanes_.speed0, &QComboBox::currentIndexChanged, this,
          [this] { SpeedChanged(0); });
  connect(settingsPanes_.speed1, &QComboBox::currentIndexChanged, this,
          [this] { SpeedChanged(1); });
  connect(settingsPanes_.range0->SizeButton(), &QPushButton::clicked, this,
          [this] { CheckDiscSize(0); });
  connect(settingsPanes_.range1->SizeButton(), &QPushButton::clicked, this,
          [this] { CheckDiscSize(1); });
  connect(settingsPanes_.rtChart0, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked && !starting_) {
      Tell(UserDialogs::Icon::kWarning,
           "It will reduce the precision of your scan seriously. \n\nIt is recommended to "
           "uncheck this option.");
    }
  });
  const std::pair<QPushButton*, int> perfButtons[] = {
      {settingsPanes_.txRate, kPerfRate},        {settingsPanes_.fullSeek, kPerfFull},
      {settingsPanes_.oneThirdSeek, kPerfThird}, {settingsPanes_.randomSeek, kPerfRandom},
      {settingsPanes_.ltlSeek, kPerfLtl},        {settingsPanes_.seekTest, kPerfSeeks}};
  for (const auto& [button, kind] : perfButtons) {
    connect(button, &QPushButton::clicked, this, [this, kind = kind] { StartTest(kind); });
  }
}

std::optional<std::string> MainWindow::ReadChoice(int page, int perfKind, TestChoice& c) {
  c.page = page;
  RangeGroup* group = page == 0 ? settingsPanes_.range0 : settingsPanes_.range1;
  bool blank = false;
  if (page == 2) {
    // A blank disc is measured by writing it, over the range of the ATER/ADER page.
    blank = DiscBlank(*device_);
    group = blank ? settingsPanes_.range1 : settingsPanes_.range0;
  }
  const RangeBoxes boxes = group->Boxes();
  const auto range = ReadRangeBoxes(boxes);
  if (!range) return range.refusal;
  if (page == 0) {
    const auto pi = ReadSumBox(settingsPanes_.piSum0->text().toStdString());
    if (!pi) return pi.refusal;
    const auto pif = ReadSumBox(settingsPanes_.poSum0->text().toStdString());
    if (!pif) return pif.refusal;
    c.piSum = *pi.value;
    c.pifSum = *pif.value;
  }
  c.autoRange = boxes.mode == RangeMode::kAutoDetect;
  c.startLba = range.value->start;
  c.endLba = range.value->end;
  if (!c.autoRange) {
    group->SetBoxes(AgreeingBoxes(boxes, *range.value));
    if (c.startLba >= c.endLba) return "Test range error !";
  }
  if (page < 2) {
    QComboBox* speed = page == 0 ? settingsPanes_.speed0 : settingsPanes_.speed1;
    c.speed = SpeedOfEntry(speed->currentText().toStdString());
    c.realtimeChart = (page == 0 ? settingsPanes_.rtChart0 : settingsPanes_.rtChart1)->isChecked();
    c.writeFirst = page == 1 && settingsPanes_.write1->isChecked();
  } else {
    c.perfKind = perfKind;
    if (blank) settingsPanes_.write2->setChecked(true);
    c.writeTest = blank || settingsPanes_.write2->isChecked();
    c.simulation = settingsPanes_.testWrite->isChecked();
  }
  return std::nullopt;
}

void MainWindow::StartTest(int perfKind) {
  if (!device_ || control_->Running() || sizeCheckRunning_) return;
  const int page = functions_->currentIndex();
  TestChoice choice;
  if (const auto refusal = ReadChoice(page, perfKind, choice)) {
    ShowStatus(QString::fromStdString(*refusal));
    if (*refusal != "Test range error !")
      Tell(UserDialogs::Icon::kWarning, QString::fromStdString(*refusal));
    return;
  }
  DisableControls();
  if (page < 2) {
    const ScanStatusLabels& l = statusPanes_.scan[page];
    l.header->setText(page == 0 ? "Current" : "Cur.");
    if (page == 0) {
      l.row1->setText(QString::fromStdString(disc_.label1));
      l.row2->setText(QString::fromStdString(disc_.label2));
    } else {
      l.row1->setText(disc_.isDvd ? "ADER" : "ATER");
      l.row2->setText("Cont.");
    }
  }
  if (const auto refusal = control_->Start(*device_, choice)) {
    ShowStatus(QString::fromStdString(*refusal));
    EnableControls();
    return;
  }
  // Started: the page's last results give way to the new ones.
  if (page == 0) {
    charts_[0]->Clear();
    charts_[1]->Clear();
    ResetScanLabels(statusPanes_.scan[0]);
  } else if (page == 1) {
    charts_[2]->Clear();
    charts_[3]->Clear();
    ResetScanLabels(statusPanes_.scan[1]);
  } else if (perfKind == kPerfAll || perfKind == kPerfRate) {
    charts_[4]->Clear();
  }
  lastTestPage_ = page;
}

void MainWindow::StopTest() {
  control_->Stop();
}

void MainWindow::TestDone() {
  if (lastTestPage_ == 0) statusPanes_.scan[0].header->setText("Maximum");
  if (lastTestPage_ == 1) statusPanes_.scan[1].header->setText("Max.");
  EnableControls();
  emit TestFinished();
  if (closeAfterTest_) close();
}

void MainWindow::ShowPage(int page) {
  functions_->setCurrentIndex(page);
}

void MainWindow::CheckDiscSize(int page) {
  if (!device_ || control_->Running() || sizeCheckRunning_) return;
  // Up to a minute of waiting for the drive: measured off the user-interface thread, with the
  // window locked and showing that it is busy.
  sizeCheckRunning_ = true;
  DisableControls();
  stopTest_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  AtapiDevice* dev = device_.get();
  auto size = std::make_shared<uint32_t>(0);
  QThread* worker = QThread::create([this, dev, page, size] {
    QueuedStatus status([this](QString text) {
      QMetaObject::invokeMethod(
          this, [this, text] { ShowStatus(text); }, Qt::QueuedConnection);
    });
    *size = page == 0 ? DetectDiscSize(*dev, &status) : DetectDiscRawSize(*dev, &status);
  });
  connect(worker, &QThread::finished, this, [this, worker, page, size] {
    worker->deleteLater();
    sizeCheckRunning_ = false;
    if (*size != 0) {
      RangeGroup* group = page == 0 ? settingsPanes_.range0 : settingsPanes_.range1;
      group->SetBoxes(FilledBoxes(group->Boxes(), *size));
    }
    EnableControls();
    if (closeAfterTest_) close();
  });
  worker->start();
}

}  // namespace dorvex::ui
