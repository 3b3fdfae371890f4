// dorvex: the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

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
      "virtual-drive", "Adds a virtual drive: a disc profile, DRIVE:DISC or a JSON file.", "SPEC");
  const QCommandLineOption pace("pace", "Runs virtual time N times faster than real time.", "N");
  parser.addOption(virtualDrive);
  const QCommandLineOption screenshot(
      "screenshot", "Saves a picture of the window to FILE once it is idle, then quits.", "FILE");
  parser.addOption(pace);
  parser.addOption(screenshot);
  parser.process(app);

  std::vector<std::string> specs = dorvex::VirtualDrivesFromEnvironment();
  for (const QString& spec : parser.values(virtualDrive)) specs.push_back(spec.toStdString());

  dorvex::ui::QtSettingsStore store;
  dorvex::ui::WindowOptions options;
  options.source = dorvex::ui::DriveSource(specs, parser.value(pace).toDouble());
  options.store = &store;
  dorvex::ui::MainWindow window(std::move(options));
  if (!window.Start()) return 0;
  window.show();
  if (parser.isSet(screenshot)) {
    QTimer::singleShot(1000, &window, [&window, file = parser.value(screenshot)] {
      window.grab().save(file);
      window.close();
    });
  }
  return QApplication::exec();
}
