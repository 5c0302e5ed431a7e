#pragma once
// A one-answer HTTP server on 127.0.0.1 at a port the system picks, for the
// tests of network clients. Every request is read whole (headers and a
// Content-Length body), recorded, and answered with the configured status,
// headers and body; then the connection closes. It runs on the test's event
// loop, so a test waits for the client's completion, never for time.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace vorn::uitest {

class LoopbackHttpServer : public QObject {
 public:
  struct Response {
    // 0: the connection is dropped without an answer.
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
  };
  struct Request {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };

  explicit LoopbackHttpServer(Response response) : response_(std::move(response)) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    listening_ = server_.listen(QHostAddress::LocalHost, 0);
  }

  bool isListening() const { return listening_; }
  quint16 port() const { return server_.serverPort(); }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port()); }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
      return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
      const QByteArray line = lines[index].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) {
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
      }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) {
      return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffers_.remove(socket);
    requests_.push_back(request);
    if (response_.status == 0) {
      socket->abort();
      return;
    }

    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response_.status) + " Status\r\n";
    answer += "Content-Length: " + QByteArray::number(response_.body.size()) + "\r\n";
    answer += "Connection: close\r\n";
    for (const auto& [name, value] : response_.headers) {
      answer += name + ": " + value + "\r\n";
    }
    answer += "\r\n" + response_.body;
    socket->write(answer);
    socket->disconnectFromHost();
  }

  Response response_;
  QTcpServer server_;
  bool listening_ = false;
  QMap<QTcpSocket*, QByteArray> buffers_;
  std::vector<Request> requests_;
};

}  // namespace vorn::uitest
