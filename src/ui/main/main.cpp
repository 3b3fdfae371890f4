// dorvex: the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QTimer>
#include <cstring>

#include "engines/journal/journal_file.h"
#include "system/os_info.h"
#include "ui/main/main_window.h"
#include "ui/main/qt_settings_store.h"
#include "virtual/virtual_backend.h"

namespace {

// The options live in one object, so Describe registers them and main reads them through the same
// instances.
struct Options {
  QCommandLineOption virtualDrive{
      "virtual-drive", "Adds a virtual drive: a disc profile, DRIVE:DISC or a JSON file.",
      "PROFILE"};
  QCommandLineOption pace{"pace", "Runs virtual time N times faster than real time.", "N"};
  QCommandLineOption screenshot{
      "screenshot", "Saves a picture of the window to FILE once it is idle, then quits.", "FILE"};
  QCommandLineOption report{
      "report", "Saves the page's report image to FILE once it is idle, then quits.", "FILE"};
  QCommandLineOption page{"page", "Shows function page N (0 BLER, 1 ATER/ADER, 2 Performance).",
                          "N"};
  QCommandLineOption start{"start", "Starts the test of the page once the window is up."};
  QCommandLineOption overlay{
      "overlay", "Draws a saved scan (a CSV file) over the charts, as \"Overlay saved scan...\".",
      "FILE"};
};

void Describe(QCommandLineParser& parser, const Options& o) {
  parser.setApplicationDescription(
      "Judges optical drives and the discs in them.\n\nVirtual drives can also be named in "
      "DORVEX_VIRTUAL_DRIVES (separated by commas). The command line program is dorvex-cli.");
  parser.addHelpOption();
  parser.addVersionOption();
  for (const QCommandLineOption* option :
       {&o.virtualDrive, &o.pace, &o.screenshot, &o.report, &o.page, &o.start, &o.overlay}) {
    parser.addOption(*option);
  }
}

// --help and --version print and end the program: they need no window, so no display either.
bool AsksForText(int argc, char** argv) {
  // Compares whole raw arguments, skipping the program name, before any application object exists.
  for (int i = 1; i < argc; ++i) {
    for (const char* flag : {"--help", "-h", "-?", "--help-all", "--version", "-v"}) {
      if (std::strcmp(argv[i], flag) == 0) return true;
    }
  }
  return false;
}

void NameApplication() {
  QCoreApplication::setOrganizationName("Dorvex");
  QCoreApplication::setApplicationName("Dorvex");
  QCoreApplication::setApplicationVersion(QString::fromStdString(dorvex::OSInfo::FileVersion()));
}

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser parser;
  const Options o;
  Describe(parser, o);
  // Only a core application is made here; process prints the text and ends the program before the
  // return.
  if (AsksForText(argc, argv)) {
    QCoreApplication app(argc, argv);
    NameApplication();
    parser.process(app);  // prints the text and exits
    return 0;
  }

  QApplication app(argc, argv);
  NameApplication();
  parser.process(app);
  bool pageOk = true;
  // Without --page, page 0 is shown. A value that is not a number clears pageOk, and a number
  // PageOfNumber does not know gives no page; both end with code 1.
  const int pageNumber = parser.isSet(o.page) ? parser.value(o.page).toInt(&pageOk) : 0;
  const std::optional<dorvex::ui::Page> page = dorvex::ui::PageOfNumber(pageNumber);
  if (!pageOk || !page) {
    qCritical().noquote() << "dorvex: --page takes 0 (BLER), 1 (ATER/ADER) or 2 (Performance), "
                             "not \"" +
                                 parser.value(o.page) + "\".";
    return 1;
  }

  // Specs from the environment come first, then each --virtual-drive in the order given.
  std::vector<std::string> specs = dorvex::VirtualDrivesFromEnvironment();
  for (const QString& spec : parser.values(o.virtualDrive)) specs.push_back(spec.toStdString());

  dorvex::ui::QtSettingsStore store;
  // A store that refuses only warns; the window still starts with it.
  if (!store.Refusal().isEmpty()) qWarning().noquote() << store.Refusal();
  dorvex::ui::WindowOptions options;
  options.source = dorvex::ui::DriveSource(specs, parser.value(o.pace).toDouble());
  options.store = &store;
  options.journalFolder = dorvex::JournalFolder();
  dorvex::ui::MainWindow window(std::move(options));
  // Start fails when no drive object could be opened or the user gave up; the program then ends
  // with code 0.
  if (!window.Start()) return 0;
  const dorvex::ui::Page shownPage = *page;
  window.ShowPage(shownPage);
  window.show();
  // The overlay goes on the page just selected by ShowPage.
  if (parser.isSet(o.overlay)) window.OverlayFile(shownPage, parser.value(o.overlay));
  if (parser.isSet(o.screenshot) || parser.isSet(o.report)) {
    // A picture of the window, or its report image, once it is idle: after the test when one
    // was started, and once the drive has answered the window's questions about the disc.
    const auto take = [&window, shot = parser.value(o.screenshot), file = parser.value(o.report),
                       shown = shownPage] {
      // Parented to the window, the timer goes with it; it polls every half second until the drive
      // is idle.
      auto* idle = new QTimer(&window);
      idle->setInterval(500);
      QObject::connect(idle, &QTimer::timeout, &window, [&window, idle, shot, file, shown] {
        // The drive is still answering the window's questions, so this tick waits for the next.
        if (!window.DriveIdle()) return;
        idle->stop();
        // A file that cannot be written only warns; the window still closes, which ends exec.
        if (!shot.isEmpty() && !window.grab().save(shot)) {
          qWarning("Cannot write %s", qPrintable(shot));
        }
        if (!file.isEmpty() && !window.ReportImage(shown).save(file)) {
          qWarning("Cannot write %s", qPrintable(file));
        }
        window.close();
      });
      idle->start();
    };
    // With --start, polling begins only when TestFinished fires; otherwise it begins at once.
    if (parser.isSet(o.start)) {
      QObject::connect(&window, &dorvex::ui::MainWindow::TestFinished, &window, take);
    } else {
      take();
    }
  }
  // A zero-delay single shot starts the test from the event loop, after show and the connections
  // above are in place.
  if (parser.isSet(o.start)) QTimer::singleShot(0, &window, [&window] { window.StartTest(); });
  return QApplication::exec();
}
