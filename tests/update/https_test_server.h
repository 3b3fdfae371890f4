#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

// A small HTTPS server on 127.0.0.1 for the tests, with a certificate made by openssl at start.
// Each path answers with a fixed status and body; a path can also stall (send its headers and
// part of its body, then nothing more, or the rest a byte at a time).
class HttpsTestServer : public QObject {
  Q_OBJECT

 public:
  struct Route {
    int status = 200;
    QByteArray body;
    qint64 stallAfter = -1;  // bytes of body sent before the server stops sending; -1: all
    bool silent = false;     // never answers
    int trickleMs = 0;       // past stallAfter, one more byte of the body every this many ms
  };

  // Makes the certificate and listens; false when openssl or the port fails.
  bool Start();
  QString BaseUrl() const;
  QString CaFile() const { return dir_.filePath("cert.pem"); }
  void Set(const QString& path, Route route) { routes_[path] = std::move(route); }
  void Clear() { routes_.clear(); }

 private:
  void Serve(QSslSocket* socket);
  void Trickle(QSslSocket* socket, const Route& route);

  QTemporaryDir dir_;
  QSslServer server_;
  QHash<QString, Route> routes_;
};
