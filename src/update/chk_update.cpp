/*
 * Runs an update check as a dialog that starts itself 200 ms after construction. The steps chain
 * through finished signals: fetch release.note and compare its version with the running one, wait
 * downloadDelayMs, fetch the package's .sha256 file, then stream the package into a QSaveFile
 * while hashing it, committing it only when the hash matches. reply_ holds the one transfer under
 * way, body_ collects the small files, and every transfer goes through Get's two timers. ended_
 * marks a check that is over, so a delayed step does nothing. EndWithBox reports in a box and
 * closes; EndWithLines leaves its lines in the memo.
 */
#include "update/chk_update.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslConfiguration>
#include <QVBoxLayout>

namespace dorvex::update {

namespace {

constexpr const char* kReleaseNote = "release.note";

void DefaultShowBox(QWidget* parent, ChkUpdate::Box box, const QString& text) {
  if (box == ChkUpdate::Box::Error) {
    QMessageBox::critical(parent, "Dorvex", text);
  } else {
    QMessageBox::warning(parent, "Dorvex", text);
  }
}

// Why this window ended a transfer itself (the reply then reports OperationCanceledError).
enum class Cut { None, TimedOut, TooLarge, TooLong };
// The Cut is kept as an int property on the reply, so a finished handler can tell its own abort
// from a network error; a reply that was never given one reads 0, which is Cut::None.
const char* kCutProperty = "dorvexCut";

Cut CutOf(QNetworkReply* reply) {
  return static_cast<Cut>(reply->property(kCutProperty).toInt());
}

}  // namespace

ChkUpdate::ChkUpdate(UpdateSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), showBox_(DefaultShowBox) {
  setObjectName("ChkUpdate");
  setWindowTitle("Checking Update");
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setReadOnly(true);
  memo_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(memo_);
  openFolder_ = new QPushButton("Open folder", this);
  openFolder_->setObjectName("cmdOpenFolder");
  openFolder_->hide();
  layout->addWidget(openFolder_);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("cmdOK");
  ok_->hide();
  resize(360, 160);

  http_ = new QNetworkAccessManager(this);
  connect(ok_, &QPushButton::clicked, this, &ChkUpdate::cmdOKClick);
  connect(openFolder_, &QPushButton::clicked, this, [this] {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(packagePath_).absolutePath()));
  });
  // The same cmdOKClick serves both the automatic start and the OK button.
  tmrAuto_.setInterval(200);
  tmrAuto_.setSingleShot(true);
  connect(&tmrAuto_, &QTimer::timeout, this, &ChkUpdate::cmdOKClick);
  tmrAuto_.start();
}

ChkUpdate::~ChkUpdate() {
  Abort();
}

void ChkUpdate::closeEvent(QCloseEvent* event) {
  Abort();
  QDialog::closeEvent(event);
}

// Called from closeEvent and from the destructor. The reply is disconnected before abort() so its
// finished signal no longer reaches OnReleaseNote, OnChecksum or OnPackageDone, and ended_ stops a
// StartChecksum still waiting on its delay.
void ChkUpdate::Abort() {
  tmrAuto_.stop();
  ended_ = true;
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
  if (package_) package_->cancelWriting();  // removes the partial file
  package_.reset();
}

void ChkUpdate::AddLine(const QString& line) {
  memo_->appendPlainText(line);
}

void ChkUpdate::ReplaceLastLine(const QString& line) {
  QTextCursor cursor = memo_->textCursor();
  cursor.movePosition(QTextCursor::End);
  // Selects back from the end to the start of the last block, so each progress report overwrites
  // the empty line OnReleaseNote added instead of adding another.
  cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void ChkUpdate::EndWithBox(Box box, const QString& text) {
  ended_ = true;
  if (showBox_) showBox_(this, box, text);
  Q_EMIT CheckEnded();
  close();
}

void ChkUpdate::EndWithLines(const QStringList& lines) {
  ended_ = true;
  for (const QString& line : lines) AddLine(line);
  Q_EMIT CheckEnded();
}

void ChkUpdate::cmdOKClick() {
  ok_->setEnabled(false);
  // Cleared so a new run is not taken for one that has ended.
  ended_ = false;
  AddLine("Connecting server ...");
  // A server refused by the settings leaves server empty with refusedServer set; this case is told
  // apart from a build that has no server at all.
  if (settings_.server.isEmpty() && !settings_.refusedServer.isEmpty()) {
    EndWithLines({"Update server refused: \"" + settings_.refusedServer +
                  "\": " + settings_.refusedWhy +
                  ". Set Update_Server in the [Dorvex] section of the settings file to an https "
                  "address without a user name, password or query."});
    return;
  }
  if (settings_.server.isEmpty()) {
    EndWithLines({"No update server: this build was configured without one, and none is set."});
    return;
  }
  body_.clear();
  reply_ = Get(kReleaseNote, settings_.noteTimeoutMs, settings_.noteTransferLimitMs);
  connect(reply_, &QNetworkReply::encrypted, this, [this] { AddLine("Connected"); });
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    body_ += reply_->readAll();
    // Checked as data arrives, so the note is cut once it passes kMaxReleaseNoteBytes,
    // overshooting by at most one chunk.
    if (body_.size() > kMaxReleaseNoteBytes) {
      reply_->setProperty(kCutProperty, static_cast<int>(Cut::TooLarge));
      reply_->abort();
    }
  });
  connect(reply_, &QNetworkReply::finished, this, &ChkUpdate::OnReleaseNote);
}

QNetworkReply* ChkUpdate::Get(const QString& fileName, int timeoutMs, int limitMs) {
  // The file name is ours or built from a checked version: it cannot leave the base folder.
  QNetworkRequest request(settings_.server.resolved(QUrl(fileName)));
  // Redirects are not followed: a 3xx answer finishes with that status and FailedTransfer reports
  // it, for example "The server answered HTTP 301."
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!settings_.caFile.isEmpty()) {
    ssl.addCaCertificates(settings_.caFile, QSsl::Pem);
  }
  request.setSslConfiguration(ssl);
  QNetworkReply* reply = http_->get(request);
  // Both limits are stored on the reply so FailedTransfer can quote them in seconds; 15000 ms is
  // shown as 15 s.
  reply->setProperty("timeoutMs", timeoutMs);
  // An inactivity time-out: each byte received starts the wait anew.
  auto* watchdog = new QTimer(reply);
  watchdog->setSingleShot(true);
  watchdog->setInterval(timeoutMs);
  connect(watchdog, &QTimer::timeout, reply, [reply] {
    reply->setProperty(kCutProperty, static_cast<int>(Cut::TimedOut));
    reply->abort();
  });
  // The watchdog is a child of the reply and the single shot below uses the reply as its context,
  // so neither fires after the reply is deleted.
  connect(reply, &QNetworkReply::downloadProgress, watchdog, qOverload<>(&QTimer::start));
  connect(reply, &QNetworkReply::encrypted, watchdog, qOverload<>(&QTimer::start));
  watchdog->start();
  // A limit on the whole transfer: a server that keeps it alive with a byte now and then
  // cannot hold the check open for ever.
  reply->setProperty("limitMs", limitMs);
  QTimer::singleShot(limitMs, reply, [reply] {
    reply->setProperty(kCutProperty, static_cast<int>(Cut::TooLong));
    reply->abort();
  });
  return reply;
}

// Whether the transfer failed; if so, says why in the memo and ends the check.
bool ChkUpdate::FailedTransfer(QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const Cut cut = CutOf(reply);
  // A 404 without a cut passes as success so that each caller can word its own message; callers
  // must therefore check the status themselves.
  if (cut == Cut::None && reply->error() == QNetworkReply::NoError && status == 200) return false;
  if (cut == Cut::None && status == 404) return false;  // the caller tells what is missing
  QString why;
  if (cut == Cut::TimedOut) {
    why = QString("The server sent nothing for %1 s.")
              .arg(reply->property("timeoutMs").toInt() / 1000.0);
  } else if (cut == Cut::TooLong) {
    why = QString(
              "The transfer took longer than its limit of %1 s; the server sends too slowly. "
              "Try again later.")
              .arg(reply->property("limitMs").toInt() / 1000.0);
  } else if (cut == Cut::TooLarge) {
    why = "The server's answer was larger than allowed.";
  } else if (status != 0 && status != 200) {
    why = QString("The server answered HTTP %1.").arg(status);
  } else {
    why = reply->errorString();
  }
  EndWithLines({"Connection failed !", why});
  return true;
}

void ChkUpdate::OnReleaseNote() {
  QNetworkReply* reply = reply_;
  // deleteLater keeps the reply alive until control returns to the event loop, so it can still be
  // read below.
  reply->deleteLater();
  reply_ = nullptr;
  // Checked before FailedTransfer so an oversized note ends in a box rather than in memo lines.
  if (CutOf(reply) == Cut::TooLarge) {
    EndWithBox(Box::Error, "Server error, please check update later !");
    return;
  }
  if (FailedTransfer(reply)) return;
  AddLine("Checking version ...");
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404) {
    EndWithBox(Box::Error, "Release note not found , please check update later !");
    return;
  }
  // readyRead has already put most of the note in body_; this picks up whatever was left unread.
  body_ += reply->readAll();
  remote_ = ParseVersion(body_);
  const std::optional<Version> local = ParseVersion(settings_.runningVersion.toLatin1());
  if (!remote_ || !local) {
    EndWithBox(Box::Error, "Server error, please check update later !");
    return;
  }
  if (!IsNewer(*remote_, *local)) {
    EndWithBox(Box::Warning, "Your Dorvex is the lastest version ! ");
    return;
  }
  AddLine("New version found : " + remote_->text);
  AddLine("Downloading ...");
  AddLine("");
  packageName_ = PackageFileName(*remote_, settings_.arch);
  // The lambda is tied to this, so it never runs after destruction; ended_ covers a dialog that
  // was closed while the delay ran.
  QTimer::singleShot(settings_.downloadDelayMs, this, [this] {
    if (!ended_) StartChecksum();
  });
}

void ChkUpdate::StartChecksum() {
  body_.clear();
  reply_ = Get(packageName_ + ".sha256", settings_.noteTimeoutMs, settings_.noteTransferLimitMs);
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    body_ += reply_->readAll();
    if (body_.size() > 4096) {
      reply_->setProperty(kCutProperty, static_cast<int>(Cut::TooLarge));
      reply_->abort();
    }
  });
  connect(reply_, &QNetworkReply::finished, this, &ChkUpdate::OnChecksum);
}

void ChkUpdate::OnChecksum() {
  QNetworkReply* reply = reply_;
  reply->deleteLater();
  reply_ = nullptr;
  if (FailedTransfer(reply)) return;
  body_ += reply->readAll();
  // Only a 200 answer is parsed: a 404 passes FailedTransfer and arrives here as a missing
  // checksum.
  const std::optional<QByteArray> sha =
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
          ? ParseSha256File(body_, packageName_)
          : std::nullopt;
  if (!sha) {
    AddLine("The package's SHA-256 is missing or unreadable on the server.");
    EndWithBox(Box::Error, "Download failed , please check update later !");
    return;
  }
  expectedSha256_ = *sha;
  StartPackage();
}

void ChkUpdate::StartPackage() {
  if (!QDir().mkpath(settings_.cacheFolder)) {
    AddLine("Cannot create the folder " + settings_.cacheFolder + ".");
    EndWithBox(Box::Error, "Download failed , please check update later !");
    return;
  }
  // Written beside its final name and renamed only once complete and verified.
  package_ = std::make_unique<QSaveFile>(QDir(settings_.cacheFolder).filePath(packageName_));
  if (!package_->open(QIODevice::WriteOnly)) {
    AddLine("Cannot write in " + settings_.cacheFolder + ": " + package_->errorString());
    package_.reset();
    EndWithBox(Box::Error, "Download failed , please check update later !");
    return;
  }
  // The hash and the byte count start over for each package download.
  hash_.reset();
  received_ = 0;
  reply_ = Get(packageName_, settings_.packageTimeoutMs, settings_.packageTransferLimitMs);
  connect(reply_, &QNetworkReply::readyRead, this, &ChkUpdate::OnPackageData);
  connect(reply_, &QNetworkReply::finished, this, &ChkUpdate::OnPackageDone);
}

void ChkUpdate::OnPackageData() {
  // Without a Content-Length header this reads as 0 and is shown as 0. Both the declared and the
  // received size are checked before the chunk is written, so an oversized chunk never reaches the
  // file.
  const qint64 declared = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  const QByteArray chunk = reply_->readAll();
  received_ += chunk.size();
  if (declared > settings_.maxPackageBytes || received_ > settings_.maxPackageBytes) {
    reply_->setProperty(kCutProperty, static_cast<int>(Cut::TooLarge));
    reply_->abort();
    return;
  }
  hash_.addData(chunk);
  package_->write(chunk);
  ReplaceLastLine(QString("File size %1 , %2 bytes downloaded")
                      .arg(std::max<qint64>(declared, 0))
                      .arg(received_));
}

void ChkUpdate::OnPackageDone() {
  // finished can arrive with bytes not yet read; they go through OnPackageData here, which reads
  // reply_, so this call must come before reply_ is cleared.
  if (CutOf(reply_) == Cut::None && reply_->error() == QNetworkReply::NoError) OnPackageData();
  QNetworkReply* reply = reply_;
  reply->deleteLater();
  reply_ = nullptr;
  const bool tooLarge = CutOf(reply) == Cut::TooLarge;
  // A size cut skips FailedTransfer so the check ends with its own line. A 404 passes
  // FailedTransfer without ending the check and is caught by the status test, leaving ended_ false
  // so the box below is shown; a failure that FailedTransfer has already reported gets no second
  // message.
  const bool failed =
      !tooLarge && (FailedTransfer(reply) ||
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200);
  if (failed || tooLarge || hash_.result() != expectedSha256_) {
    package_->cancelWriting();
    package_.reset();
    if (failed) {
      if (!ended_) EndWithBox(Box::Error, "Download failed , please check update later !");
      return;
    }
    AddLine(tooLarge ? "The package is larger than allowed: it was not kept."
                     : "The package does not match its SHA-256: it was not kept.");
    EndWithBox(Box::Error, "Download failed , please check update later !");
    return;
  }
  // commit() gives the verified file its final name only at this point; if it fails, QSaveFile
  // removes its temporary file.
  if (!package_->commit()) {
    AddLine("Cannot save the package: " + package_->errorString());
    package_.reset();
    EndWithBox(Box::Error, "Download failed , please check update later !");
    return;
  }
  packagePath_ = package_->fileName();
  package_.reset();
  openFolder_->show();
  EndWithLines({"Package verified and saved:", packagePath_,
                "Install it with your package manager; Dorvex does not start it."});
}

}  // namespace dorvex::update
