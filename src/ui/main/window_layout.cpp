// Building the main window: menus, tool bar, the function pages with their charts, the settings
// and status panes beside them, and the status bar. Layouts only: every size follows the font.
#include <QActionGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/main/chart_view.h"
#include "ui/main/column_font.h"
#include "ui/main/main_window.h"

namespace dorvex::ui {

namespace {

QAction* Action(QObject* parent, const QString& name, const QString& text,
                const QKeySequence& shortcut = {}) {
  auto* action = new QAction(text, parent);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

QWidget* ChartPage(const QString& name, std::initializer_list<ChartView*> charts) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  for (ChartView* chart : charts) layout->addWidget(chart, 1);
  return page;
}

}  // namespace

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("mnuMain");
  QMenu* tools = bar->addMenu("&Tools");
  tools->addAction(Action(this, "cmdBitSetting", "&Bit Setting"));
  tools->addAction(Action(this, "cmdRPC", "&Region Setting"));
  tools->addSeparator();
  QAction* virtualDrive = Action(this, "cmdVirtualDrive", "&Virtual drive…");
  tools->addAction(virtualDrive);
  tools->addSeparator();
  QAction* exit = Action(this, "cmdExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));
  tools->addAction(exit);
  QMenu* info = bar->addMenu("&Info");
  info->addAction(Action(this, "cmdDiscInfo", "Dis&c"));
  info->addAction(Action(this, "cmdDriveInfo", "Dri&ve"));
  info->addAction(Action(this, "cmdDiscLib", "Supported &Media"));
  QMenu* help = bar->addMenu("&Help");
  QAction* about = Action(this, "cmdAbout", "&About...");
  help->addAction(about);
  help->addAction(Action(this, "cmdThanks", "Thanks ..."));
  QMenu* driver = bar->addMenu("&Driver");
  driver->setObjectName("mnuDriver");
  // "SG" is the address-based transport (the SCSI generic driver), "SR" the handle-based one
  // (the block devices).
  aspiDriver_ = Action(this, "optASPIDriver", "SG");
  sptiDriver_ = Action(this, "optSPTIDriver", "SR");
  for (QAction* a : {aspiDriver_, sptiDriver_}) {
    a->setCheckable(true);
    driver->addAction(a);
  }
  aspiDriver_->setChecked(true);

  connect(exit, &QAction::triggered, this, &QWidget::close);
  connect(virtualDrive, &QAction::triggered, this, &MainWindow::AddVirtualDrive);
  connect(about, &QAction::triggered, this, [this] { ShowSplash(false); });
  for (const char* dialog :
       {"cmdBitSetting", "cmdRPC", "cmdDiscInfo", "cmdDriveInfo", "cmdDiscLib"}) {
    connect(findChild<QAction*>(dialog), &QAction::triggered, this,
            [this, dialog] { OpenDialog(dialog); });
  }
  connect(findChild<QAction*>("cmdThanks"), &QAction::triggered, this, &MainWindow::OpenThanks);
  // The menu items do not check themselves: the window checks the transport in use.
  connect(aspiDriver_, &QAction::triggered, this, [this] {
    UpdateDriverMenu();
    if (device_ && device_->AspiAvailable()) SwitchDriver(TransportMode::AspiPreferred);
  });
  connect(sptiDriver_, &QAction::triggered, this, [this] {
    UpdateDriverMenu();
    SwitchDriver(TransportMode::Spti);
  });
}

void MainWindow::BuildToolBar() {
  QToolBar* bar = addToolBar("Tools");
  bar->setObjectName("tbMain");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  startTest_ = Action(this, "cmdStartTest", "Start", QKeySequence(Qt::Key_F5));
  startTest_->setToolTip("Start test ");
  stopTest_ = Action(this, "cmdStopTest", "Stop", QKeySequence(Qt::Key_Escape));
  stopTest_->setToolTip("Stop test !");
  save_ = Action(this, "cmdSave", "Save", QKeySequence::Save);
  save_->setToolTip("Save test result");
  split_ = Action(this, "cmdSplit", "Split");
  split_->setToolTip("Split charts");
  combine_ = Action(this, "cmdCombine", "Combine");
  combine_->setToolTip("Combine charts");
  setup_ = Action(this, "cmdSetup", "Setup");
  setup_->setToolTip("Setup");
  checkUpdate_ = Action(this, "cmdChkUpdate", "Update");
  checkUpdate_->setToolTip("Check new version of Dorvex");
  for (QAction* a : {startTest_, stopTest_, save_, split_, combine_, setup_, checkUpdate_}) {
    bar->addAction(a);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  bar->addSeparator();
  drives_ = new QComboBox(bar);
  drives_->setObjectName("cboDrives");
  drives_->setAccessibleName("Drive");
  drives_->setFont(ColumnFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
  drives_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  bar->addWidget(drives_);

  connect(startTest_, &QAction::triggered, this, [this] { StartTest(0); });
  connect(stopTest_, &QAction::triggered, this, &MainWindow::StopTest);
  connect(checkUpdate_, &QAction::triggered, this, &MainWindow::CheckUpdate);
  connect(save_, &QAction::triggered, this, &MainWindow::SaveResult);
  connect(setup_, &QAction::triggered, this, &MainWindow::OpenSetup);
}

void MainWindow::BuildPages() {
  auto* background = new QWidget(this);
  background->setObjectName("pnlBG");
  auto* layout = new QHBoxLayout(background);

  charts_[0] = new ChartView("chBLER1", ChartView::Kind::kBars);
  charts_[1] = new ChartView("chBLER2", ChartView::Kind::kBars);
  charts_[2] = new ChartView("chATIP1", ChartView::Kind::kBars);
  charts_[3] = new ChartView("chATIP2", ChartView::Kind::kBars);
  charts_[4] = new ChartView("chPERF", ChartView::Kind::kLine);
  functions_ = new QTabWidget(background);
  functions_->setObjectName("pgFun");
  functions_->addTab(ChartPage("tabBLER", {charts_[0], charts_[1]}), "BLER");
  functions_->addTab(ChartPage("tabATIP", {charts_[2], charts_[3]}), "ATER/ADER");
  functions_->addTab(ChartPage("tabPERF", {charts_[4]}), "Performance");

  settingsPanes_ = BuildSettingsPanes(background);
  statusPanes_ = BuildStatusPanes(background);
  // The panes beside the charts scroll on a short screen rather than making the window taller
  // than it.
  auto* sideColumn = new QWidget;
  sideColumn->setObjectName("pnlSide");
  auto* side = new QVBoxLayout(sideColumn);
  side->setContentsMargins(0, 0, 0, 0);
  side->addWidget(settingsPanes_.tabs, 3);
  side->addWidget(statusPanes_.tabs, 2);
  auto* scroller = new QScrollArea(background);
  scroller->setObjectName("scrSide");
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setWidgetResizable(true);
  scroller->setWidget(sideColumn);
  scroller->setMinimumWidth(sideColumn->minimumSizeHint().width() +
                            scroller->verticalScrollBar()->sizeHint().width());
  layout->addWidget(functions_, 1);
  layout->addWidget(scroller, 0);
  setCentralWidget(background);

  // Of the settings and status pages only the one of the active function page shows.
  connect(functions_, &QTabWidget::currentChanged, this, [this](int index) {
    for (QTabWidget* tabs : {settingsPanes_.tabs, statusPanes_.tabs}) {
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabVisible(i, i == index);
        // A hidden page does not claim room: the panes are as tall as the page shown needs.
        const auto policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        tabs->widget(i)->setSizePolicy(policy, policy);
      }
      tabs->setCurrentIndex(index);
    }
  });
  Q_EMIT functions_->currentChanged(0);
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("Sbar");
  bar->setSizeGripEnabled(true);
  const int stretch[3] = {3, 4, 1};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QString("sbarPanel%1").arg(i));
    panels_[i]->setAccessibleName(QString("Status panel %1").arg(i));
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    panels_[i]->setMinimumWidth(panels_[i]->fontMetrics().averageCharWidth() * 12);
    // Permanent widgets: a transient message never hides them.
    bar->addPermanentWidget(panels_[i], stretch[i]);
  }
}

}  // namespace dorvex::ui
