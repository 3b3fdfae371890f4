#include "https_test_server.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <memory>

bool HttpsTestServer::Start() {
  if (!dir_.isValid()) return false;
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                            dir_.filePath("key.pem"), "-out", CaFile()});
  // Waits up to 30 s for openssl. A timeout or a non-zero exit makes Start fail before any file is
  // read.
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
  QFile keyFile(dir_.filePath("key.pem"));
  if (!keyFile.open(QIODevice::ReadOnly)) return false;
  const QList<QSslCertificate> certs = QSslCertificate::fromPath(CaFile());
  if (certs.isEmpty()) return false;
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(certs.front());
  config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
  // No certificate is asked of the client.
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(config);
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (server_.hasPendingConnections()) {
      Serve(static_cast<QSslSocket*>(server_.nextPendingConnection()));
    }
  });
  // Port 0 lets the system pick a free port; BaseUrl reads it back through serverPort().
  return server_.listen(QHostAddress::LocalHost, 0);
}

QString HttpsTestServer::BaseUrl() const {
  return QString("https://127.0.0.1:%1/dorvex/").arg(server_.serverPort());
}

// Sends the rest of the body a byte at a time: a transfer that never stalls long enough to time
// out.
void HttpsTestServer::Trickle(QSslSocket* socket, const Route& route) {
  auto* timer = new QTimer(socket);
  // Shared by the timer's lambda and starts at stallAfter, the body bytes Serve has already
  // written. With stallAfter 100 and trickleMs 50, byte 100 goes out after 50 ms and byte 101
  // after 100 ms.
  auto sent = std::make_shared<qint64>(route.stallAfter);
  connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = route.body] {
    if (*sent >= body.size()) return timer->stop();
    socket->write(body.mid(*sent, 1));
    ++*sent;
  });
  timer->start(route.trickleMs);
}

void HttpsTestServer::Serve(QSslSocket* socket) {
  connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  auto request = std::make_shared<QByteArray>();
  connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
    *request += socket->readAll();
    while (true) {
      // Partial requests stay buffered between readyRead calls. Only a complete header block is
      // answered; request bodies are never read.
      const qsizetype end = request->indexOf("\r\n\r\n");
      if (end < 0) return;
      const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
      request->remove(0, end + 4);
      QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
      // Drops the first eight characters without checking them, so "/dorvex/release.note" becomes
      // "release.note".
      path.remove(0, QString("/dorvex/").size());
      const Route route = routes_.value(path, Route{404, "not here", -1, false, 0});
      // A silent route writes nothing and also leaves any later buffered requests unanswered.
      if (route.silent) return;
      QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
      // Content-Length is always the full body size, even when the body stalls, so the client
      // keeps waiting for the rest.
      head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n";
      socket->write(head);
      socket->write(route.stallAfter < 0 ? route.body : route.body.left(route.stallAfter));
      if (route.stallAfter >= 0 && route.trickleMs > 0) Trickle(socket, route);
    }
  });
}
