// "Save test result" from the window on finished virtual scans: the types offered per page, the
// suffix of the chosen type, CSV and RAW byte for byte as the command line writes them, the
// question before replacing either file of a PI_/PO_ pair, failures that leave everything as
// it was, and the report image's size and header lines.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "ui/charts/chart_view.h"
#include "ui/main/results/report_image.h"
#include "ui/main/results/save_types.h"
#include "window_fixture.h"

using namespace dorvex;
using namespace dorvex::ui;

namespace {

constexpr int kTestTimeoutMs = 120000;

// A recorded CD with an unreadable stretch and a spike.
constexpr char kDefectCd[] = R"({"disc": {"profile": "cd-r", "c1": 3, "c2": 0.1,
  "defects": [{"kind": "unreadable", "lba": 1500, "length": 150},
              {"kind": "spike", "lba": 3000, "level": 200}]}})";

bool RunScan(WindowFixture& f, MainWindow* w, int page, const QString& end) {
  const QString n = QString::number(page);
  w->ShowPage(page);
  if (page < 2) {
    f.Find<QRadioButton>("optLBAMode" + n)->setChecked(true);
    f.Find<QLineEdit>("txtLBAS" + n)->setText("0");
    f.Find<QLineEdit>("txtLBAE" + n)->setText(end);
    f.Find<QAction>("cmdStartTest")->trigger();
  } else {
    f.Find<QPushButton>("cmdTxRate")->click();
  }
  QElapsedTimer timer;
  timer.start();
  while (w->TestRunning() && timer.elapsed() < kTestTimeoutMs) QTest::qWait(20);
  QTest::qWait(50);
  return !w->TestRunning();
}

QByteArray Read(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return "missing";
  return f.readAll();
}

void Write(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

// Saves through the window with the dialog answered as given (filter from 0).
void Save(WindowFixture& f, const QString& file, SaveType type, int page = 0) {
  const auto types = SaveTypesOf(page);
  const int filter = static_cast<int>(std::find(types.begin(), types.end(), type) - types.begin());
  f.saveChoice = UserDialogs::SaveChoice{file, filter};
  f.Find<QAction>("cmdSave")->trigger();
}

// The command line's scan of the same disc and range, writing its files into `dir`.
bool CliScan(const QStringList& args) {
  QProcess cli;
  cli.start(qEnvironmentVariable("DORVEX_CLI"), args);
  return cli.waitForFinished(kTestTimeoutMs) && cli.exitStatus() == QProcess::NormalExit;
}

// Drops root's right to write anywhere on this thread, so a read-only folder is read-only to
// the test even when it runs as root; given back at the end.
class NoWriteOverride {
 public:
  NoWriteOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, dropped);
  }
  ~NoWriteOverride() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

}  // namespace

class SaveTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void TypesAndSuffixes() {
    QCOMPARE(SaveTypesOf(0).size(), size_t(5));
    QCOMPARE(SaveTypesOf(1).size(), size_t(4));
    QCOMPARE(SaveTypesOf(2).size(), size_t(3));
    QVERIFY(SaveTypesOf(127).empty());
    const struct {
      const char* chosen;
      SaveType type;
      const char* written;
    } cases[] = {
        {"/d/scan", SaveType::kCsv, "/d/scan.csv"},
        {"/d/scan.png", SaveType::kCsv, "/d/scan.csv"},  // no ".png" left on a CSV
        {"/d/scan.CSV", SaveType::kCsv, "/d/scan.CSV"},
        {"/d/scan.csv", SaveType::kPng, "/d/scan.png"},
        {"/d/scan.jpeg", SaveType::kJpeg, "/d/scan.jpeg"},
        {"/d/scan.raw", SaveType::kBmp, "/d/scan.bmp"},
        {"/d/scan.", SaveType::kRaw, "/d/scan.raw"},
        {"/d/disc.v2", SaveType::kCsv, "/d/disc.v2.csv"},  // not a result suffix: kept
        {"/d.x/scan", SaveType::kPng, "/d.x/scan.png"},
    };
    for (const auto& c : cases) {
      QCOMPARE(QString::fromStdString(WithTypeSuffix(c.chosen, c.type).string()),
               QString(c.written));
    }
  }

  void NothingToSaveBeforeATest() {
    WindowFixture f;
    f.Open({"cd-r"});
    f.saveChoice = UserDialogs::SaveChoice{"/tmp/never.csv", 3};
    f.Find<QAction>("cmdSave")->trigger();
    QCOMPARE(f.saveDialogs, 0);
  }

  void CdFilesEqualTheCommandLine() {
    QTemporaryDir dir;
    Write(dir.filePath("defects.json"), kDefectCd);
    const std::string disc = dir.filePath("defects.json").toStdString();
    WindowFixture f;
    MainWindow* w = f.Open({disc});
    QVERIFY(RunScan(f, w, 0, "FA0"));
    QCOMPARE(f.saveFilters.size(), 0);
    Save(f, dir.filePath("win"), SaveType::kCsv);
    QCOMPARE(f.saveFilters, QStringList({"Portable Network Graphics(*.png)", "Bit Map Files(*.bmp)",
                                         "Jpeg Files(*.jpg)", "Comma Separated Values(*.csv)",
                                         "Raw Data(*.raw)"}));
    Save(f, dir.filePath("win.csv"), SaveType::kRaw);  // the suffix follows the type
    QVERIFY(f.messages.isEmpty());
    QVERIFY(CliScan({"--virtual-drive", dir.filePath("defects.json"), "scan", "bler", "--range",
                     "0-FA0", "--csv", dir.filePath("cli.csv"), "--raw", dir.filePath("cli.raw")}));
    const QByteArray csv = Read(dir.filePath("win.csv"));
    QCOMPARE(csv, Read(dir.filePath("cli.csv")));
    QCOMPARE(Read(dir.filePath("win.raw")), Read(dir.filePath("cli.raw")));
    QVERIFY(csv.contains(",2147483647,2147483647\r\n"));  // the unreadable stretch
    QVERIFY(Read(dir.filePath("win.raw")).contains("[VERDICT]\r\nRESULT=FAIL"));
    // The settings section describes the controls when saving.
    f.Find<QLineEdit>("txtPISum0")->setText("16");
    Save(f, dir.filePath("later.raw"), SaveType::kRaw);
    QVERIFY(Read(dir.filePath("later.raw")).contains("SUM=16\r\n"));
  }

  void DvdPairEqualsTheCommandLineAndAsksForEither() {
    QTemporaryDir dir;
    WindowFixture f;
    MainWindow* w = f.Open({"dvd+r"});
    f.Find<QLineEdit>("txtPISum0")->setText("8");
    f.Find<QLineEdit>("txtPOSum0")->setText("1");
    QVERIFY(RunScan(f, w, 0, "3000"));
    QVERIFY(CliScan({"--virtual-drive", "dvd+r", "scan", "bler", "--range", "0-3000", "--csv",
                     dir.filePath("cli.csv"), "--raw", dir.filePath("cli.raw")}));
    // Only the PO_ file exists: the window asks, and "no" writes neither file.
    Write(dir.filePath("PO_win.csv"), "keep");
    f.answer = false;
    Save(f, dir.filePath("win.csv"), SaveType::kCsv);
    QCOMPARE(f.questions.size(), 1);
    QVERIFY(f.questions[0].contains("PO_win.csv"));
    QVERIFY(!f.questions[0].contains("PI_win.csv"));
    QCOMPARE(Read(dir.filePath("PO_win.csv")), QByteArray("keep"));
    QVERIFY(!QFile::exists(dir.filePath("PI_win.csv")));
    QVERIFY(!QFile::exists(dir.filePath("win.csv")));
    f.answer = true;
    Save(f, dir.filePath("win.csv"), SaveType::kCsv);
    QCOMPARE(f.questions.size(), 2);
    QCOMPARE(Read(dir.filePath("PI_win.csv")), Read(dir.filePath("PI_cli.csv")));
    QCOMPARE(Read(dir.filePath("PO_win.csv")), Read(dir.filePath("PO_cli.csv")));
    // Both exist now: one question names both.
    f.answer = false;
    Save(f, dir.filePath("win.csv"), SaveType::kCsv);
    QVERIFY(f.questions.last().contains("PI_win.csv") && f.questions.last().contains("PO_win.csv"));
    Save(f, dir.filePath("win.raw"), SaveType::kRaw);
    QCOMPARE(Read(dir.filePath("win.raw")), Read(dir.filePath("cli.raw")));
    QVERIFY(f.messages.isEmpty());
  }

  void FailuresKeepWhatWasThere() {
    QTemporaryDir dir;
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    QVERIFY(RunScan(f, w, 0, "200"));
    // A read-only folder: nothing is made, the reason is shown.
    const QString locked = dir.filePath("locked");
    QDir().mkdir(locked);
    Write(locked + "/old.png", "old picture");
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    {
      NoWriteOverride asUser;
      for (SaveType type : {SaveType::kCsv, SaveType::kRaw, SaveType::kPng}) {
        Save(f, locked + "/new", type);
        QVERIFY(f.messages.last().contains("Unable to create file !"));
        QVERIFY2(f.messages.last().contains("Permission denied"), qPrintable(f.messages.last()));
        QCOMPARE(f.Panel(0), QString("Not saved."));
      }
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList({"old.png"}));
    f.messages.clear();

    // No room for the file (the file system refuses to let it grow): the old file stays whole
    // and no temporary file is left behind.
    Write(dir.filePath("full.png"), "old picture");
    Write(dir.filePath("full.raw"), "old raw");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    Save(f, dir.filePath("full.png"), SaveType::kPng);
    Save(f, dir.filePath("full.raw"), SaveType::kRaw);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    QCOMPARE(f.messages.size(), 2);
    for (const QString& m : f.messages) QVERIFY2(m.contains("File too large"), qPrintable(m));
    QCOMPARE(Read(dir.filePath("full.png")), QByteArray("old picture"));
    QCOMPARE(Read(dir.filePath("full.raw")), QByteArray("old raw"));
    QCOMPARE(QDir(dir.path()).entryList({".dorvex-*"}, QDir::Files | QDir::Hidden), QStringList());

    // A disc that is really full, where the test may make one (a small tmpfs of its own).
    const QString fullDisk = qEnvironmentVariable("DORVEX_FULL_DIR");
    if (!fullDisk.isEmpty()) {
      Write(fullDisk + "/kept.csv", "old csv");
      QFile filler(fullDisk + "/filler");
      filler.open(QIODevice::WriteOnly);
      const QByteArray block(4096, 'x');
      while (filler.write(block) == block.size() && filler.flush()) {
      }
      filler.close();
      f.messages.clear();
      Save(f, fullDisk + "/kept.csv", SaveType::kCsv);
      QCOMPARE(f.messages.size(), 1);
      QVERIFY2(f.messages[0].contains("No space left on device"), qPrintable(f.messages[0]));
      QCOMPARE(Read(fullDisk + "/kept.csv"), QByteArray("old csv"));
      QFile::remove(fullDisk + "/filler");
    }
  }

  void ReportImageOfEachPage() {
    QTemporaryDir dir;
    Write(dir.filePath("defects.json"), kDefectCd);
    WindowFixture f;
    MainWindow* w = f.Open({dir.filePath("defects.json").toStdString()});
    f.Find<QCheckBox>("chkRmvSP0")->setChecked(false);
    QVERIFY(RunScan(f, w, 0, "FA0"));
    auto* c1 = f.Find<ChartView>("chBLER1");
    auto* c2 = f.Find<ChartView>("chBLER2");
    std::vector<std::string> lines = w->ReportLines(0);
    // Model, disc, speed, range, C1, C2, then the verdict.
    QVERIFY(lines.size() > 6);
    QCOMPARE(QString::fromStdString(lines[0]),
             "Model : " + f.Find<QComboBox>("cboDrives")->currentText().trimmed());
    // The kind's name, the ATIP lead-in and lead-out, the maker.
    QVERIFY2(QRegularExpression("^Disc : CDR , \\d+:\\d+ \\[Taiyo Yuden")
                 .match(QString::fromStdString(lines[1]))
                 .hasMatch(),
             lines[1].c_str());
    QCOMPARE(lines[2], std::string("Speed : Max"));
    QCOMPARE(QString::fromStdString(lines[3]),
             "Scanned range : 0:2:0 (0) - " + f.Find<QLabel>("lblCurPos0")->text());
    QCOMPARE(QString::fromStdString(lines[4]),
             "C1 Max= " + f.Find<QLabel>("lblCurC10")->text() +
                 " , Average= " + f.Find<QLabel>("lblAvgC10")->text() +
                 " , Total= " + f.Find<QLabel>("lblTotC10")->text());
    QVERIFY(lines[5].rfind("C2 Max= ", 0) == 0);
    QCOMPARE(lines[6], std::string("Verdict: fail"));
    QImage image = w->ReportImage(0);
    QCOMPARE(image.width(), c1->width());
    QCOMPARE(image.height(), ReportHeaderHeight(lines.size()) + c1->height() + c2->height());
    QCOMPARE(image.pixelColor(3, 3), QColor(253, 252, 240));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));

    // The same image from another page, and saved as each type.
    w->ShowPage(2);
    QCOMPARE(w->ReportImage(0).size(), image.size());
    w->ShowPage(0);
    for (SaveType type : {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg}) {
      Save(f, dir.filePath("report"), type);
      const QString file = dir.filePath("report." + QString::fromStdString(SaveTypeSuffix(type)));
      QCOMPARE(QImage(file).size(), image.size());
    }
    QVERIFY(f.messages.isEmpty());

    // Combined: the upper chart alone below the header.
    f.Find<QAction>("cmdCombine")->trigger();
    image = w->ReportImage(0);
    QCOMPARE(image.height(), ReportHeaderHeight(lines.size()) + c1->height());
    f.Find<QAction>("cmdSplit")->trigger();

    // The performance page: three lines, the ATER/ADER page's speed.
    QVERIFY(RunScan(f, w, 2, ""));
    lines = w->ReportLines(2);
    QCOMPARE(lines.size(), size_t(3));
    QCOMPARE(QString::fromStdString(lines[2]),
             "Speed : " + f.Find<QComboBox>("cboSpeed1")->currentText());
    auto* perf = f.Find<ChartView>("chPERF");
    QCOMPARE(w->ReportImage(2).size(), QSize(perf->width(), 180 + perf->height()));
  }

  void HiddenPageLaidOutAsTheShownOne() {
    WindowFixture f;
    MainWindow* w = f.Open({"cd-r"});
    w->resize(1300, 900);
    QTest::qWait(50);
    auto* b1 = f.Find<ChartView>("chBLER1");
    auto* a1 = f.Find<ChartView>("chATIP1");
    auto* a2 = f.Find<ChartView>("chATIP2");
    // The ATER/ADER page was never shown: its charts take the size they would have there.
    const QImage image = w->ReportImage(1);
    QCOMPARE(a1->size(), b1->size());
    QCOMPARE(image.size(), QSize(b1->width(), ReportHeaderHeight(w->ReportLines(1).size()) +
                                                  a1->height() + a2->height()));
  }

  void DvdAndGrooveHeaders() {
    WindowFixture f;
    MainWindow* w = f.Open({"dvd+r"});
    QVERIFY(RunScan(f, w, 0, "3000"));
    std::vector<std::string> lines = w->ReportLines(0);
    // Eight lines, then the verdict.
    QCOMPARE(lines[3], std::string("ECC blocks sum (PI/PIF) : 8/1"));
    QVERIFY(lines[4].rfind("Scanned range : 0 - ", 0) == 0);
    QVERIFY(lines[5].rfind("Sampling count : ", 0) == 0);
    QVERIFY(lines[6].rfind("PI Max= ", 0) == 0);
    QVERIFY(lines[7].rfind("PIF Max= ", 0) == 0);
    QVERIFY(lines[8].rfind("Verdict: ", 0) == 0);
    QCOMPARE(ReportLineY(8), 159);  // the PIF line, as in a header of 180 pixels
    f.writeAnswer = true;           // the ADIP page writes this disc as it scans
    QVERIFY(RunScan(f, w, 1, "3000"));
    lines = w->ReportLines(1);
    QCOMPARE(lines.size(), size_t(6));
    QVERIFY(lines[3].rfind("Scanned range : 0 - ", 0) == 0);
    QVERIFY(lines[4].rfind("ADER Max= ", 0) == 0);
    QVERIFY(lines[5].rfind("Cont. Max= ", 0) == 0);
    auto* a1 = f.Find<ChartView>("chATIP1");
    auto* a2 = f.Find<ChartView>("chATIP2");
    QCOMPARE(w->ReportImage(1).size(), QSize(a1->width(), 180 + a1->height() + a2->height()));
  }
};

QTEST_MAIN(SaveTest)
#include "save_test.moc"
