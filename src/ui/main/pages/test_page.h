#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/results/result_files.h"
#include "system/settings_store.h"
#include "ui/main/disc_setup.h"
#include "ui/main/pages/page.h"
#include "ui/main/results/report_header.h"
#include "ui/main/results/report_image.h"
#include "ui/main/results/save_types.h"
#include "ui/main/test_control.h"
#include "ui/main/user_dialogs.h"
#include "ui/main/window_settings.h"

class QWidget;

namespace dorvex::ui {

// What a page reaches of the window around it. The window fills it before it makes the pages
// and sets `control` once it has made the test control (which takes the pages' views).
struct PageFrame {
  WindowSettings* settings = nullptr;
  SettingsStore* store = nullptr;  // null: choices are not written
  UserDialogs* dialogs = nullptr;
  TestControl* control = nullptr;
  std::function<void(const QString& text)> status;  // status bar panel 0
  std::function<void(UserDialogs::Icon, const QString& text)> tell;
  std::function<void(Page)> show;              // brings a page to the front
  std::function<bool()> starting;              // the stored choices are being loaded
  std::function<void(PerfTestKind)> start;     // a page's own start button
  std::function<void(Page)> measureSize;       // a page's size button
  std::function<void(Page)> overlaySavedScan;  // "Overlay saved scan..."
};

// A function page of the window: its chart tab with the "Settings" and "Status" panes beside
// it, the test request it builds from its controls, and how it shows, saves and reports that
// test's results. The window keeps the frame (menus, drive, status bar, the page switch) and
// hands each page the events of its own test.
class TestPage : public QObject {
 public:
  TestPage(Page id, QString title, PageFrame& frame, QObject* parent);

  Page Id() const { return id_; }
  // The tab's caption.
  const QString& Title() const { return title_; }
  QWidget* ChartTab() const { return chartTab_; }
  QWidget* SettingsPane() const { return settingsPane_; }
  QWidget* StatusPane() const { return statusPane_; }

  // Where the running test's figures and samples go.
  virtual PageViews Views() const = 0;
  // The disc in the drive: captions, speed lists and axes follow it.
  virtual void ShowDisc(const DiscSetup& disc) = 0;
  // The stored choices into the controls (at start-up), and back out (when the window closes).
  virtual void LoadChoices() = 0;
  virtual void StoreChoices() = 0;

  // Fills the request and the page's choices of `choice` from the controls; the reason when
  // they are refused (nothing has changed then but boxes made to agree).
  virtual std::optional<std::string> ReadChoice(const DiscSetup& disc, PerfTestKind perfKind,
                                                TestChoice& choice) = 0;
  // The checks are over and the test is about to start.
  virtual void Launching(const TestChoice& choice, const DiscSetup& disc);
  // The test itself runs: the page's last results give way to the new ones.
  virtual void TestBegins(const TestChoice& choice) = 0;
  // The test has ended; the test control holds its results and outcome.
  virtual void TestEnded() = 0;
  // Results from elsewhere (a recovered journal), shown as if their test had just ended.
  virtual void ShowRecovered(std::shared_ptr<const TestResults> results,
                             const TestChoice& choice) = 0;
  // The colours the page's bars are drawn in.
  virtual BarColours Colours() const { return {}; }

  // The running test's progress in percent as shown; the title's text before it, and the
  // test's name in the notice at its end.
  virtual QString ProgressText() const = 0;
  virtual QString ProgressTitle() const = 0;
  virtual QString TestName() const = 0;

  // Saving: every file a save as `type` under `file` writes, and the data files themselves
  // (the report image is the window's).
  virtual std::vector<std::filesystem::path> FilesOf(SaveType type,
                                                     const std::filesystem::path& file) const;
  virtual FileResult WriteData(SaveType type, const std::filesystem::path& file) const;
  // The report's facts the page knows (speed, range, figures, verdict) and its charts as shown.
  virtual void AddReportFacts(ReportFacts& facts) const = 0;
  virtual std::vector<ReportChart> ReportCharts() const = 0;

  // The tool bar's Combine and Split; nothing on a page with one chart.
  virtual void CombineCharts() {}
  virtual void SplitCharts() {}

 protected:
  PageFrame& frame_;
  QWidget* chartTab_ = nullptr;
  QWidget* settingsPane_ = nullptr;
  QWidget* statusPane_ = nullptr;

 private:
  Page id_;
  QString title_;
};

}  // namespace dorvex::ui
