// Building the main window: menus, tool bar, the page switch with each page's charts and its
// settings and status panes beside them, and the status bar. Layouts only: every size follows
// the font.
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

#include "ui/main/column_font.h"
#include "ui/main/main_window.h"
#include "ui/main/pages/error_rate_page.h"
#include "ui/main/pages/groove_page.h"
#include "ui/main/pages/performance_page.h"

namespace dorvex::ui {

namespace {

// Creates an action parented to `parent`, so it is deleted with its owner. The object name is what
// findChild looks it up by; an empty shortcut is left unset.
QAction* Action(QObject* parent, const QString& name, const QString& text,
                const QKeySequence& shortcut = {}) {
  auto* action = new QAction(text, parent);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

}  // namespace

// Builds the Tools, Info, Help and Driver menus. Several items are only created here and are found
// again by object name further down, so renaming one leaves findChild with nothing to connect.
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
  sgDriver_ = Action(this, "optASPIDriver", "SG");
  srDriver_ = Action(this, "optSPTIDriver", "SR");
  for (QAction* a : {sgDriver_, srDriver_}) {
    a->setCheckable(true);
    driver->addAction(a);
  }
  // SG starts checked until the window updates the menu.
  sgDriver_->setChecked(true);

  connect(exit, &QAction::triggered, this, &QWidget::close);
  connect(virtualDrive, &QAction::triggered, this, &MainWindow::AddVirtualDrive);
  connect(about, &QAction::triggered, this, [this] { ShowSplash(false); });
  // These five all go through OpenDialog, each passing its own object name, so that name also
  // picks the dialog.
  for (const char* dialog :
       {"cmdBitSetting", "cmdRPC", "cmdDiscInfo", "cmdDriveInfo", "cmdDiscLib"}) {
    connect(findChild<QAction*>(dialog), &QAction::triggered, this,
            [this, dialog] { OpenDialog(dialog); });
  }
  connect(findChild<QAction*>("cmdThanks"), &QAction::triggered, this, &MainWindow::OpenThanks);
  // The menu items do not check themselves: the window checks the transport in use.
  connect(sgDriver_, &QAction::triggered, this, [this] {
    UpdateDriverMenu();
    // Switches only when a device exists and offers the address-based transport; otherwise only
    // UpdateDriverMenu runs.
    if (device_ && device_->AddressBasedAvailable()) SwitchDriver(TransportMode::AspiPreferred);
  });
  connect(srDriver_, &QAction::triggered, this, [this] {
    UpdateDriverMenu();
    // Unlike the SG item, this switches without checking the device.
    SwitchDriver(TransportMode::Spti);
  });
}

// The actions are children of the window, not of the tool bar; the bar only shows them.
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
  // WindowShortcut keeps F5, Escape and Save working wherever focus is inside the main window, but
  // not in separate dialog windows.
  for (QAction* a : {startTest_, stopTest_, save_, split_, combine_, setup_, checkUpdate_}) {
    bar->addAction(a);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  bar->addSeparator();
  drives_ = new QComboBox(bar);
  drives_->setObjectName("cboDrives");
  drives_->setAccessibleName("Drive");
  // A fixed-pitch font lines up the drive entries; AdjustToContents widens the box to its longest
  // entry.
  drives_->setFont(ColumnFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
  drives_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  bar->addWidget(drives_);

  // The tool bar's Start runs every performance test kind; pages can start a single kind through
  // frame_.start.
  connect(startTest_, &QAction::triggered, this, [this] { StartTest(PerfTestKind::kAll); });
  connect(stopTest_, &QAction::triggered, this, &MainWindow::StopTest);
  connect(checkUpdate_, &QAction::triggered, this, &MainWindow::CheckUpdate);
  connect(save_, &QAction::triggered, this, &MainWindow::SaveResult);
  connect(setup_, &QAction::triggered, this, &MainWindow::OpenSetup);
}

// Fills the shared frame before creating the pages, because each page constructor takes frame_.
// The performance page is made last because it takes the other two pages.
void MainWindow::BuildPages() {
  auto* background = new QWidget(this);
  background->setObjectName("pnlBG");
  auto* layout = new QHBoxLayout(background);

  frame_.settings = &settings_;
  frame_.store = options_.store;
  frame_.dialogs = &options_.dialogs;
  frame_.status = [this](const QString& text) { ShowStatus(text); };
  frame_.tell = [this](UserDialogs::Icon icon, const QString& text) { Tell(icon, text); };
  frame_.show = [this](Page page) { ShowPage(page); };
  frame_.starting = [this] { return starting_; };
  frame_.start = [this](PerfTestKind kind) { StartTest(kind); };
  frame_.measureSize = [this](Page page) { CheckDiscSize(page); };
  frame_.overlaySavedScan = [this](Page page) { OverlaySavedScan(page); };
  errorRate_ = new ErrorRatePage(frame_, this);
  groove_ = new GroovePage(frame_, this);
  performance_ = new PerformancePage(*errorRate_, *groove_, frame_, this);
  pages_[Page::kErrorRate] = errorRate_;
  pages_[Page::kGroove] = groove_;
  pages_[Page::kPerformance] = performance_;

  functions_ = new QTabWidget(background);
  functions_->setObjectName("pgFun");
  settingsTabs_ = new QTabWidget(background);
  settingsTabs_->setObjectName("pgSetting");
  statusTabs_ = new QTabWidget(background);
  statusTabs_->setObjectName("pgInfo");
  // Each page adds exactly one tab to each of the three tab widgets in kPages order, so a page's
  // chart, settings and status tabs share one index.
  for (const Page page : kPages) {
    TestPage& p = PageAt(page);
    functions_->addTab(p.ChartTab(), p.Title());
    settingsTabs_->addTab(p.SettingsPane(), "Settings");
    statusTabs_->addTab(p.StatusPane(), "Status");
  }
  // The panes beside the charts scroll on a short screen rather than making the window taller
  // than it.
  auto* sideColumn = new QWidget;
  sideColumn->setObjectName("pnlSide");
  auto* side = new QVBoxLayout(sideColumn);
  side->setContentsMargins(0, 0, 0, 0);
  side->addWidget(settingsTabs_, 3);
  side->addWidget(statusTabs_, 2);
  auto* scroller = new QScrollArea(background);
  scroller->setObjectName("scrSide");
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setWidgetResizable(true);
  scroller->setWidget(sideColumn);
  // The scroll area is at least as wide as the panes plus a vertical scroll bar, so the bar
  // appearing never squeezes the panes.
  scroller->setMinimumWidth(sideColumn->minimumSizeHint().width() +
                            scroller->verticalScrollBar()->sizeHint().width());
  // The charts take all spare width (stretch 1); the side column keeps its minimum width.
  layout->addWidget(functions_, 1);
  layout->addWidget(scroller, 0);
  setCentralWidget(background);

  // Of the settings and status panes only the shown page's show; a hidden page does not claim
  // room, so the panes are as tall as the page shown needs.
  connect(functions_, &QTabWidget::currentChanged, this, [this] {
    const Page shown = ShownPage();
    for (const Page page : kPages) {
      const TestPage& p = PageAt(page);
      for (const auto& [tabs, pane] :
           {std::pair{settingsTabs_, p.SettingsPane()}, std::pair{statusTabs_, p.StatusPane()}}) {
        // Hides the settings and status tabs of every page except the one shown.
        tabs->setTabVisible(tabs->indexOf(pane), page == shown);
        // Ignored keeps a hidden pane's size hint out of its tab widget's size.
        const auto policy = page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pane->setSizePolicy(policy, policy);
        if (page == shown) tabs->setCurrentWidget(pane);
      }
    }
  });
  // Emitting once by hand applies the rule to the starting page, since no tab change has happened
  // yet.
  Q_EMIT functions_->currentChanged(functions_->currentIndex());
  connect(combine_, &QAction::triggered, this, &MainWindow::CombineCharts);
  connect(split_, &QAction::triggered, this, &MainWindow::SplitCharts);
}

// Compares the current chart tab with each page's. If none matches, for example when there is no
// current tab, the error rate page is returned.
Page MainWindow::ShownPage() const {
  for (const Page page : kPages) {
    if (functions_->currentWidget() == PageAt(page).ChartTab()) return page;
  }
  return Page::kErrorRate;
}

void MainWindow::ShowPage(Page page) {
  functions_->setCurrentWidget(PageAt(page).ChartTab());
}

void MainWindow::ShowPage(int number) {
  // A number with no page is ignored.
  if (const auto page = PageOfNumber(number)) ShowPage(*page);
}

// Acts on the page shown, whatever page a test may be running on.
void MainWindow::CombineCharts() {
  PageAt(ShownPage()).CombineCharts();
}

void MainWindow::SplitCharts() {
  PageAt(ShownPage()).SplitCharts();
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("Sbar");
  bar->setSizeGripEnabled(true);
  // Relative widths of the three panels: the middle one gets the most room, the last the least.
  const int stretch[3] = {3, 4, 1};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QString("sbarPanel%1").arg(i));
    panels_[i]->setAccessibleName(QString("Status panel %1").arg(i));
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    // At least twelve average characters wide, so the minimum follows the font.
    panels_[i]->setMinimumWidth(panels_[i]->fontMetrics().averageCharWidth() * 12);
    // Permanent widgets: a transient message never hides them.
    bar->addPermanentWidget(panels_[i], stretch[i]);
  }
}

}  // namespace dorvex::ui
