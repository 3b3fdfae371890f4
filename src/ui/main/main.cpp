// dorvex: the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "engines/journal/journal_file.h"
#include "ui/main/main_window.h"
#include "ui/main/qt_settings_store.h"
#include "virtual/virtual_backend.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Dorvex");
  QApplication::setApplicationName("Dorvex");

  QCommandLineParser parser;
  parser.setApplicationDescription("Judges optical drives and the discs in them.");
  parser.addHelpOption();
  const QCommandLineOption virtualDrive(
      "virtual-drive", "Adds a virtual drive: a disc profile, DRIVE:DISC or a JSON file.",
      "PROFILE");
  const QCommandLineOption pace("pace", "Runs virtual time N times faster than real time.", "N");
  parser.addOption(virtualDrive);
  const QCommandLineOption screenshot(
      "screenshot", "Saves a picture of the window to FILE once it is idle, then quits.", "FILE");
  const QCommandLineOption page("page",
                                "Shows function page N (0 BLER, 1 ATER/ADER, 2 Performance).", "N");
  const QCommandLineOption start("start", "Starts the test of the page once the window is up.");
  parser.addOption(pace);
  parser.addOption(screenshot);
  parser.addOption(page);
  parser.addOption(start);
  parser.process(app);

  std::vector<std::string> specs = dorvex::VirtualDrivesFromEnvironment();
  for (const QString& spec : parser.values(virtualDrive)) specs.push_back(spec.toStdString());

  dorvex::ui::QtSettingsStore store;
  dorvex::ui::WindowOptions options;
  options.source = dorvex::ui::DriveSource(specs, parser.value(pace).toDouble());
  options.store = &store;
  options.journalFolder = dorvex::JournalFolder();
  dorvex::ui::MainWindow window(std::move(options));
  if (!window.Start()) return 0;
  window.ShowPage(parser.value(page).toInt());
  window.show();
  if (parser.isSet(screenshot)) {
    // A picture of the window once it is idle: after the test when one was started.
    const auto take = [&window, file = parser.value(screenshot)] {
      QTimer::singleShot(500, &window, [&window, file] {
        if (!window.grab().save(file)) qWarning("Cannot write %s", qPrintable(file));
        window.close();
      });
    };
    if (parser.isSet(start)) {
      QObject::connect(&window, &dorvex::ui::MainWindow::TestFinished, &window, take);
    } else {
      take();
    }
  }
  if (parser.isSet(start)) QTimer::singleShot(0, &window, [&window] { window.StartTest(); });
  return QApplication::exec();
}
