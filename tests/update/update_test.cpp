// The update check: the strict reading of what the server sends, and the window against a local
// HTTPS server with a certificate made for the test.
#include <QCryptographicHash>
#include <QDir>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "https_test_server.h"
#include "update/chk_update.h"
#include "update/release_note.h"

using namespace dorvex::update;

namespace {

// The file name served for the package and expected in the cache folder. Its checksum route is
// this name plus ".sha256".
constexpr const char* kPackage = "dorvex_2.3.10_amd64.deb";

// Builds one checksum-file line: 64 lowercase hex digits, two spaces, the name and a newline.
QByteArray Sha256Line(const QByteArray& data, const QString& name) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "  " +
         name.toLatin1() + "\n";
}

struct Outcome {
  QString memo;
  QStringList boxes;  // "E:" or "W:" and the text
  QString package;
  // Listed after the window is gone, and including hidden files, so leftovers of an unfinished
  // download would show up here.
  QStringList cacheFiles;
};

}  // namespace

class UpdateTest : public QObject {
  Q_OBJECT

 private:
  HttpsTestServer server_;
  // Recreated by init before each test, so each test starts with an empty cache folder.
  std::unique_ptr<QTemporaryDir> cache_;
  QByteArray package_;

  // The running version is 2.3.2, so the served "2.3.10" counts as newer. The 2 s timeouts keep
  // failing cases short, and a zero download delay starts the download at once.
  UpdateSettings Settings() {
    UpdateSettings s;
    s.server = ParseServerAddress(server_.BaseUrl());
    s.caFile = server_.CaFile();
    s.cacheFolder = cache_->filePath("updates");
    s.runningVersion = "2.3.2";
    s.noteTimeoutMs = 2000;
    s.packageTimeoutMs = 2000;
    s.downloadDelayMs = 0;
    return s;
  }

  // Serves a note, the package and a matching checksum. Tests then replace single routes to build
  // their failure cases.
  void ServeGoodRelease(const QByteArray& note = "2.3.10") {
    server_.Set("release.note", {200, note});
    server_.Set(kPackage, {200, package_});
    server_.Set(QString(kPackage) + ".sha256", {200, Sha256Line(package_, kPackage)});
  }

  // Runs a check until it ends; `during` runs on the window once the memo holds `waitFor`.
  Outcome Run(const UpdateSettings& settings, const QString& waitFor = {},
              const std::function<void(ChkUpdate&)>& during = {}) {
    Outcome out;
    {
      // Kept in its own scope, so the window is destroyed before the cache folder is listed.
      // cacheFiles therefore shows what remains after it closes.
      ChkUpdate window(settings);
      window.SetShowBox([&out](QWidget*, ChkUpdate::Box box, const QString& text) {
        out.boxes << (box == ChkUpdate::Box::Error ? "E:" : "W:") + text;
      });
      QSignalSpy ended(&window, &ChkUpdate::CheckEnded);
      auto* memo = window.findChild<QPlainTextEdit*>("Memo1");
      if (during) {
        // Waits up to 10 s for the memo text. If it never appears, the test only warns and still
        // runs `during`.
        if (!QTest::qWaitFor([&] { return memo->toPlainText().contains(waitFor); }, 10000)) {
          qWarning("memo never showed %s:\n%s", qPrintable(waitFor),
                   qPrintable(memo->toPlainText()));
        }
        during(window);
      } else {
        // Without `during`, the check runs until CheckEnded or 10 s. The memo is then read whether
        // or not the signal came.
        ended.wait(10000);
      }
      out.memo = memo->toPlainText();
      out.package = window.PackagePath();
    }
    out.cacheFiles =
        QDir(settings.cacheFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(server_.Start(), "the local HTTPS server did not start (openssl?)");
    // 300000 bytes of the pattern i*7 cut to a byte; for example, i = 40 gives 280, stored as 24.
    // A byte out of place therefore changes the file compared later.
    package_.resize(300000);
    for (qsizetype i = 0; i < package_.size(); ++i) package_[i] = static_cast<char>(i * 7);
  }
  // Runs before each test function: a fresh cache folder and no routes.
  void init() {
    cache_ = std::make_unique<QTemporaryDir>();
    server_.Clear();
  }

  void versionText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("parsed");  // empty: refused
    QTest::newRow("plain") << QByteArray("2.3.10") << "2.3.10";
    QTest::newRow("line break") << QByteArray("2.3.10\r\n") << "2.3.10";
    QTest::newRow("one number") << QByteArray("3") << "3";
    QTest::newRow("four numbers") << QByteArray("1.2.3.4") << "1.2.3.4";
    // Leading zeros are dropped, so the parsed text is "2.3".
    QTest::newRow("leading zeros") << QByteArray("02.3") << "2.3";
    QTest::newRow("five numbers") << QByteArray("1.2.3.4.5") << "";
    QTest::newRow("path") << QByteArray("9./../x") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("blank") << QByteArray(" \n") << "";
    QTest::newRow("leading blank") << QByteArray(" 2.3") << "";
    QTest::newRow("empty part") << QByteArray("2..3") << "";
    QTest::newRow("trailing dot") << QByteArray("2.3.") << "";
    QTest::newRow("sign") << QByteArray("-2.3") << "";
    // The explicit length 5 keeps the zero byte and the "x" after it in the array.
    QTest::newRow("zero byte") << QByteArray("2.3\0x", 5) << "";
    QTest::newRow("long number") << QByteArray("1234567.1") << "";
    QTest::newRow("second line") << QByteArray("2.3\nrm -rf /") << "";
  }
  void versionText() {
    QFETCH(QByteArray, text);
    QFETCH(QString, parsed);
    const std::optional<Version> v = ParseVersion(text);
    // A refused text becomes an empty string, matching the empty "parsed" column.
    QCOMPARE(v ? v->text : QString(), parsed);
  }

  void versionOrder_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("newer");
    QTest::newRow("later last number") << "2.3.10" << true;
    QTest::newRow("same") << "2.3.2" << false;
    QTest::newRow("older") << "2.2.9" << false;
    QTest::newRow("later major") << "3" << true;
    QTest::newRow("shorter same") << "2.3.2.0" << false;
    QTest::newRow("shorter older") << "2.3" << false;
    QTest::newRow("build number") << "2.3.2.1" << true;
  }
  void versionOrder() {
    QFETCH(QString, remote);
    QFETCH(bool, newer);
    QCOMPARE(IsNewer(*ParseVersion(remote.toLatin1()), *ParseVersion("2.3.2")), newer);
  }

  // Accepted forms are a bare 64-digit hex value, one followed by two spaces and the name, or one
  // followed by " *" and the name. A different name, 63 digits, non-hex digits or 65 digits are
  // refused. An accepted value decodes to 32 bytes.
  void checksumFile() {
    const QByteArray hex(64, 'a');
    QVERIFY(ParseSha256File(hex, kPackage));
    QVERIFY(ParseSha256File(hex + "  " + kPackage + "\n", kPackage));
    QVERIFY(ParseSha256File(hex + " *" + kPackage, kPackage));
    QVERIFY(!ParseSha256File(hex + "  other.deb", kPackage));
    QVERIFY(!ParseSha256File(hex.left(63), kPackage));
    QVERIFY(!ParseSha256File(QByteArray(64, 'g'), kPackage));
    QVERIFY(!ParseSha256File(hex + "a", kPackage));
    QCOMPARE(ParseSha256File(hex, kPackage)->size(), 32);
  }

  // A missing trailing slash is added. Plain http, no scheme, user and password, a query, or an
  // empty text all give an empty address.
  void serverAddress() {
    QCOMPARE(ParseServerAddress("https://example.org/dorvex").toString(),
             "https://example.org/dorvex/");
    QVERIFY(ParseServerAddress("http://example.org/").isEmpty());
    QVERIFY(ParseServerAddress("example.org/dorvex/").isEmpty());
    QVERIFY(ParseServerAddress("https://user:pw@example.org/").isEmpty());
    QVERIFY(ParseServerAddress("https://example.org/?x=1").isEmpty());
    QVERIFY(ParseServerAddress("").isEmpty());
  }

  // The success path: the memo begins with these lines in order, and the cache ends up holding
  // only the verified package.
  void newerReleaseIsDownloadedAndVerified() {
    ServeGoodRelease();
    const Outcome out = Run(Settings());
    QVERIFY2(out.boxes.isEmpty(), qPrintable(out.boxes.join('\n')));
    QVERIFY2(out.memo.startsWith("Connecting server ...\nConnected\nChecking version ...\n"
                                 "New version found : 2.3.10\nDownloading ...\n"
                                 "File size 300000 , 300000 bytes downloaded\n"),
             qPrintable(out.memo));
    QCOMPARE(out.package, QDir(Settings().cacheFolder).filePath(kPackage));
    QCOMPARE(out.cacheFiles, QStringList{kPackage});
    QFile file(out.package);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), package_);
  }

  // Each check that ends with a message box, and what it leaves in the cache folder: nothing.
  void endsWithBox_data() {
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<int>("noteStatus");
    QTest::addColumn<QByteArray>("checksum");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("box");
    // A marker, not a checksum: with it, endsWithBox keeps the correct checksum route from
    // ServeGoodRelease.
    const QByteArray good = "good";
    const QString server = "E:Server error, please check update later !";
    const QString download = "E:Download failed , please check update later !";
    // The 1 << 20 = 1048576-byte limit is above the 300000-byte package. Only the "package too
    // large" row, with 1000, trips it.
    QTest::newRow("same version") << QByteArray("2.3.2") << 200 << good << qint64(1 << 20)
                                  << "W:Your Dorvex is the lastest version ! ";
    QTest::newRow("older version") << QByteArray("2.2.9") << 200 << good << qint64(1 << 20)
                                   << "W:Your Dorvex is the lastest version ! ";
    QTest::newRow("no release note") << QByteArray() << 404 << good << qint64(1 << 20)
                                     << "E:Release note not found , please check update later !";
    QTest::newRow("empty note") << QByteArray() << 200 << good << qint64(1 << 20) << server;
    QTest::newRow("path in note") << QByteArray("9./../x") << 200 << good << qint64(1 << 20)
                                  << server;
    QTest::newRow("five numbers") << QByteArray("1.2.3.4.5") << 200 << good << qint64(1 << 20)
                                  << server;
    // A 102400-byte note of digits is refused like the other malformed notes, with the server
    // error box.
    QTest::newRow("100 KB note") << QByteArray(100 * 1024, '9') << 200 << good << qint64(1 << 20)
                                 << server;
    QTest::newRow("wrong checksum") << QByteArray("2.3.10") << 200 << Sha256Line("other", kPackage)
                                    << qint64(1 << 20) << download;
    QTest::newRow("checksum of another file")
        << QByteArray("2.3.10") << 200 << QByteArray(64, '0') + "  x.deb" << qint64(1 << 20)
        << download;
    QTest::newRow("package too large")
        << QByteArray("2.3.10") << 200 << good << qint64(1000) << download;
  }
  void endsWithBox() {
    QFETCH(QByteArray, note);
    QFETCH(int, noteStatus);
    QFETCH(QByteArray, checksum);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, box);
    ServeGoodRelease(note);
    // Set again to apply this row's status, for example 404 for "no release note".
    server_.Set("release.note", {noteStatus, note});
    if (checksum != "good") server_.Set(QString(kPackage) + ".sha256", {200, checksum});
    UpdateSettings settings = Settings();
    settings.maxPackageBytes = maxBytes;
    const Outcome out = Run(settings);
    QCOMPARE(out.boxes, QStringList{box});
    QVERIFY(out.package.isEmpty());
    // Even after a package has been downloaded and then fails its checksum, nothing is left in the
    // cache.
    QCOMPARE(out.cacheFiles, QStringList{});
  }

  void failedConnectionsKeepTheWindowWithALine_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("server down") << "down";
    QTest::newRow("silent server") << "silent";
    QTest::newRow("stalled package") << "stall";
    QTest::newRow("untrusted certificate") << "untrusted";
    QTest::newRow("server error status") << "500";
  }
  void failedConnectionsKeepTheWindowWithALine() {
    QFETCH(QString, kind);
    UpdateSettings settings = Settings();
    // 300 ms timeouts make the silent and stalled cases end quickly.
    settings.noteTimeoutMs = settings.packageTimeoutMs = 300;
    ServeGoodRelease();
    if (kind == "down") {
      // `closed` goes out of scope at the end of this branch, which closes the port. The run then
      // targets a port where nothing listens.
      QTcpServer closed;
      QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
      settings.server =
          ParseServerAddress(QString("https://127.0.0.1:%1/dorvex/").arg(closed.serverPort()));
    } else if (kind == "silent") {
      server_.Set("release.note", {200, "2.3.10", -1, true});
    } else if (kind == "stall") {
      // The package sends 1000 body bytes and then stops, so the 300 ms package timeout ends it.
      server_.Set(kPackage, {200, package_, 1000});
    } else if (kind == "untrusted") {
      // With no CA file, the server's self-signed certificate has nothing to be checked against.
      settings.caFile.clear();
    } else {
      server_.Set("release.note", {500, "2.3.10"});
    }
    const Outcome out = Run(settings);
    // Each kind ends with the same memo line, no box, and an empty cache.
    QVERIFY2(out.memo.contains("Connection failed !\n"), qPrintable(out.memo));
    QVERIFY(out.boxes.isEmpty());
    QCOMPARE(out.cacheFiles, QStringList{});
  }

  void closingMidDownloadLeavesNothing() {
    ServeGoodRelease();
    // The package stops after 5000 bytes. With the 2 s timeout, the close below comes while the
    // download is still waiting.
    server_.Set(kPackage, {200, package_, 5000});
    // Waits for the memo to report 5000 bytes, then closes the window mid-download.
    const Outcome out = Run(Settings(), "5000 bytes downloaded", [](ChkUpdate& w) { w.close(); });
    QVERIFY2(out.memo.endsWith("File size 300000 , 5000 bytes downloaded"), qPrintable(out.memo));
    QVERIFY(out.package.isEmpty());
    QCOMPARE(out.cacheFiles, QStringList{});
  }

  void noServerConfigured() {
    UpdateSettings settings = Settings();
    // An empty address means no server is configured.
    SetServerAddress(settings, "");
    const Outcome out = Run(settings);
    QVERIFY2(out.memo.contains("No update server"), qPrintable(out.memo));
  }

  // An address that is set but refused is named with what is wrong, not taken for none.
  void refusedServerIsNamed() {
    const struct {
      const char* text;
      const char* why;
    } cases[] = {
        {"http://example.org/", "only https addresses are used"},
        {"https://user:pw@example.org/", "it carries a user name or password, which are not sent"},
        {"https://example.org/?q", "it has a query or fragment (\"?\" or \"#\")"},
    };
    for (const auto& c : cases) {
      UpdateSettings settings = Settings();
      SetServerAddress(settings, c.text);
      const Outcome out = Run(settings);
      QVERIFY2(out.memo.contains(QString("Update server refused: \"") + c.text + "\": " + c.why +
                                 ". Set Update_Server"),
               qPrintable(out.memo));
      QVERIFY(!out.memo.contains("configured without"));
    }
  }

  // A package that comes a byte at a time never idles long enough to time out: the limit on
  // the whole transfer ends it, and nothing is kept.
  void tricklingPackageEndsAtTheTransferLimit() {
    UpdateSettings settings = Settings();
    settings.packageTimeoutMs = 1000;
    // After 100 bytes, one byte comes every 50 ms, far under the 1000 ms idle timeout. The other
    // 299900 bytes would take 299900 × 50 ms ≈ 4.2 h, so the 1500 ms whole-transfer limit, shown
    // as "1.5 s", is what ends the download.
    settings.packageTransferLimitMs = 1500;
    ServeGoodRelease();
    server_.Set(kPackage, {200, package_, 100, false, 50});
    const Outcome out = Run(settings);
    QVERIFY2(out.memo.contains("Connection failed !\nThe transfer took longer than its limit of "
                               "1.5 s; the server sends too slowly. Try again later."),
             qPrintable(out.memo));
    QVERIFY2(out.memo.contains(" bytes downloaded"), qPrintable(out.memo));
    QVERIFY(out.package.isEmpty());
    QCOMPARE(out.cacheFiles, QStringList{});
  }
};

// Builds the application and runs every private slot of UpdateTest as a test, with init before
// each one.
QTEST_MAIN(UpdateTest)
#include "update_test.moc"
