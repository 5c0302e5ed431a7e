#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the cloud tests: it reads each
// request (request line, headers, a Content-Length body), records it, asks
// the test's handler for the answer and closes the connection. The handler
// runs on the server's thread. Also a browser stand-in that sends one raw
// request to a port and reads the whole answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::testing {

struct HttpExchange {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  bool hasHeader(const std::string& name) const { return headers.count(name) != 0; }
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct HttpAnswer {
  int status = 200;
  std::string body;
  // When set, written as it stands instead of a built response.
  std::string raw;
};

inline int connectToLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect to the loopback port");
  }
  // Only a guard against a hung test, never a means of synchronisation.
  timeval guard{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  return fd;
}

inline void sendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    text.remove_prefix(static_cast<size_t>(sent));
  }
}

inline std::string readUntilClosed(int fd) {
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return received;
    received.append(buffer, static_cast<size_t>(got));
  }
}

// Sends `request` as a browser would and returns everything the peer wrote
// before it closed the connection.
inline std::string browserExchange(uint16_t port, std::string_view request) {
  const int fd = connectToLoopback(port);
  sendAll(fd, request);
  std::string answer = readUntilClosed(fd);
  ::close(fd);
  return answer;
}

inline std::string browserGet(uint16_t port, std::string_view target) {
  return browserExchange(port, "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

class LoopbackTestServer {
 public:
  using Handler = std::function<HttpAnswer(const HttpExchange&)>;

  explicit LoopbackTestServer(Handler handler) : handler_(std::move(handler)) {
    listenFD_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFD_ < 0 || ::bind(listenFD_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFD_, 16) != 0 ||
        ::getsockname(listenFD_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(wake_) != 0) {
      throw std::runtime_error("cannot start the loopback test server");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  LoopbackTestServer(const LoopbackTestServer&) = delete;
  LoopbackTestServer& operator=(const LoopbackTestServer&) = delete;

  ~LoopbackTestServer() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(listenFD_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  uint16_t port() const { return port_; }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Waits until the server has closed every connection it took: a client
  // has its whole answer before the server's end of it is closed, so a test
  // that counts the process's descriptors waits for that first.
  void waitUntilEveryConnectionIsClosed() const {
    std::unique_lock held(lock_);
    closed_.wait(held, [this] { return openConnections_ == 0; });
  }

  std::vector<HttpExchange> requests() const {
    const std::lock_guard guard(lock_);
    return requests_;
  }

  static HttpAnswer json(int status, std::string body) { return {status, std::move(body), {}}; }

 private:
  void serve() {
    for (;;) {
      pollfd watched[2] = {{listenFD_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) continue;
      if (watched[1].revents != 0) return;
      const int client = ::accept4(listenFD_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      {
        const std::lock_guard guard(lock_);
        ++openConnections_;
      }
      timeval guard{30, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
      handle(client);
      ::close(client);
      {
        const std::lock_guard guard(lock_);
        --openConnections_;
      }
      closed_.notify_all();
    }
  }

  void handle(int client) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      data.append(buffer, static_cast<size_t>(got));
    }
    HttpExchange exchange;
    const std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    exchange.method = requestLine.substr(0, firstSpace);
    exchange.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        exchange.headers[name] = value;
      }
      lineEnd = next;
    }
    const size_t bodyLength = exchange.hasHeader("content-length") ? std::stoul(exchange.header("content-length")) : 0;
    std::string body = data.substr(headEnd + 4);
    while (body.size() < bodyLength) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      body.append(buffer, static_cast<size_t>(got));
    }
    exchange.body = body.substr(0, bodyLength);
    {
      const std::lock_guard guard(lock_);
      requests_.push_back(exchange);
    }
    const HttpAnswer answer = handler_(exchange);
    if (!answer.raw.empty()) {
      sendAll(client, answer.raw);
      return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " Status\r\n";
    response += "Content-Type: application/json\r\nContent-Length: " + std::to_string(answer.body.size()) +
                "\r\nConnection: close\r\n\r\n" + answer.body;
    sendAll(client, response);
  }

  Handler handler_;
  int listenFD_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  mutable std::condition_variable closed_;
  int openConnections_ = 0;
  std::vector<HttpExchange> requests_;
};

// A stand-in for the credits gateway: answers by "METHOD path" (the path
// without its query), 404 for anything it was not told about. Answers may be
// changed while it runs.
class FakeGateway {
 public:
  using Handler = LoopbackTestServer::Handler;

  FakeGateway() : server_([this](const HttpExchange& exchange) { return answer(exchange); }) {}

  void on(const std::string& route, HttpAnswer answer) {
    on(route, [answer](const HttpExchange&) { return answer; });
  }
  void on(const std::string& route, Handler handler) {
    const std::lock_guard guard(lock_);
    routes_[route] = std::move(handler);
  }

  std::string baseURL() const { return server_.baseURL(); }
  std::vector<HttpExchange> requests() const { return server_.requests(); }
  size_t requestCount() const { return server_.requests().size(); }
  void waitUntilEveryConnectionIsClosed() const { server_.waitUntilEveryConnectionIsClosed(); }

 private:
  HttpAnswer answer(const HttpExchange& exchange) {
    Handler handler;
    {
      const std::lock_guard guard(lock_);
      const auto found = routes_.find(exchange.method + " " + exchange.target.substr(0, exchange.target.find('?')));
      if (found == routes_.end()) return {404, R"({"error":"not_found"})", {}};
      handler = found->second;
    }
    return handler(exchange);
  }

  std::mutex lock_;
  std::map<std::string, Handler> routes_;
  LoopbackTestServer server_;
};

// A loopback port that refuses connections: bound but not listening, so no
// other program can take it while the test runs.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot reserve a loopback port");
    }
    port_ = ntohs(address.sin_port);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  ~RefusingPort() { ::close(fd_); }

  uint16_t port() const { return port_; }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace sorvik::testing
