#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests of the cloud clients. Each
// connection carries one request: the server reads it, records it and hands
// it with the open connection to the test's handler, which answers with raw
// bytes as slowly, partially or rudely as the test needs (a reset, a close
// without answer). Waits are explicit handshakes with the test, never timers.
// The listening port is chosen by the kernel and kept for the server's life.

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sorvik::testing {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any letter case).
  std::optional<std::string> header(std::string_view name) const;
  nlohmann::json jsonBody() const { return nlohmann::json::parse(body); }
};

class ScriptedHttpServer;

// The open connection of one request, as its handler sees it.
class HttpConnection {
 public:
  // Raw bytes; false once the client has gone.
  bool send(std::string_view bytes);
  // A status line and headers, with "Connection: close"; the body then runs
  // until the connection closes.
  bool sendHead(int status, const std::vector<std::pair<std::string, std::string>>& headers = {});
  // A whole answer with its length.
  bool sendWhole(int status, std::string_view body, std::vector<std::pair<std::string, std::string>> headers = {});
  // Ends the connection with a TCP reset instead of an orderly close.
  void reset();
  // Blocks until the client closes its side; counts for clientsLeft().
  void waitForClientToLeave();
  // Blocks until the test calls release() (false when the server stops).
  bool waitForRelease();

 private:
  friend class ScriptedHttpServer;
  HttpConnection(ScriptedHttpServer& server, int descriptor) : server_(server), descriptor_(descriptor) {}

  ScriptedHttpServer& server_;
  int descriptor_;
  bool wasReset_ = false;
};

class ScriptedHttpServer {
 public:
  using Handler = std::function<void(const RecordedRequest&, HttpConnection&)>;

  explicit ScriptedHttpServer(Handler handler);
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;
  // Closes every connection and waits for the handlers.
  ~ScriptedHttpServer();

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path = "") const;

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;

  // Blocks until `count` requests have arrived.
  void awaitRequests(size_t count);
  // Lets one handler waiting in waitForRelease() go on.
  void release();
  // Blocks until `count` handlers saw their client leave.
  void awaitClientsLeft(size_t count);

 private:
  friend class HttpConnection;
  void acceptLoop();
  void serve(int descriptor);

  Handler handler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> open_;
  size_t releases_ = 0;
  size_t clientsLeft_ = 0;
  bool stopping_ = false;
  std::list<std::thread> workers_;
  std::thread acceptor_;
};

// A loopback port where nothing listens: connecting is refused. The port
// stays reserved (bound, never listening) while this object lives.
class ClosedLoopbackPort {
 public:
  ClosedLoopbackPort();
  ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
  ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;
  ~ClosedLoopbackPort();
  uint16_t port() const { return port_; }
  std::string url(std::string_view path = "") const;

 private:
  int descriptor_ = -1;
  uint16_t port_ = 0;
};

}  // namespace sorvik::testing
