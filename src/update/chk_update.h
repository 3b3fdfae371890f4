#pragma once

#include <QCryptographicHash>
#include <QDialog>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <functional>
#include <memory>

#include "update/release_note.h"
#include "update/update_settings.h"

class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;

namespace dorvex::update {

// The update check window: asks the update server for its release note and, when a newer
// release is out, downloads its Linux package with the package's SHA-256 and keeps it in the
// user's cache folder once verified. It never starts the package: it shows where it is and
// offers to open its folder. All transfers are asynchronous; closing the window aborts them.
class ChkUpdate : public QDialog {
  Q_OBJECT

 public:
  enum class Box { Error, Warning };
  // How a message box is shown; the tests record them instead.
  using ShowBox = std::function<void(QWidget*, Box, const QString&)>;

  ChkUpdate(UpdateSettings settings, QWidget* parent = nullptr);
  ~ChkUpdate() override;

  void SetShowBox(ShowBox show) { showBox_ = std::move(show); }
  // The verified package, once there is one.
  QString PackagePath() const { return packagePath_; }

 Q_SIGNALS:
  // The check has ended: found nothing new, failed, or kept a verified package.
  void CheckEnded();

 public Q_SLOTS:
  void cmdOKClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QNetworkReply* Get(const QString& fileName, int timeoutMs, int limitMs);
  void AddLine(const QString& line);
  void ReplaceLastLine(const QString& line);
  void EndWithBox(Box box, const QString& text);
  void EndWithLines(const QStringList& lines);
  bool FailedTransfer(QNetworkReply* reply);

  void OnReleaseNote();
  void StartChecksum();
  void OnChecksum();
  void StartPackage();
  void OnPackageData();
  void OnPackageDone();
  void Abort();

  UpdateSettings settings_;
  ShowBox showBox_;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* openFolder_ = nullptr;
  QTimer tmrAuto_;
  QNetworkAccessManager* http_ = nullptr;
  QPointer<QNetworkReply> reply_;
  QByteArray body_;  // release note or checksum file, size-limited
  std::optional<Version> remote_;
  QString packageName_;
  QByteArray expectedSha256_;
  std::unique_ptr<QSaveFile> package_;
  QCryptographicHash hash_{QCryptographicHash::Sha256};
  qint64 received_ = 0;
  QString packagePath_;
  bool ended_ = false;
};

}  // namespace dorvex::update
