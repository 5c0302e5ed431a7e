/*
 * Serves scripted HTTP answers over real loopback sockets. One thread accepts connections and
 * starts a worker for each; the worker parses the request, records it, runs the test's handler on
 * the open connection and closes it. The test and the handlers meet through counters and the
 * request list, guarded by lock_ and announced on changed_. The destructor sets stopping_, shuts
 * the sockets down to wake blocked calls, then joins the acceptor before the workers.
 */
#include "support/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sorvik::testing {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& character : result) {
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
  }
  return result;
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

sockaddr_in loopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binds a TCP socket to a port the kernel picks on 127.0.0.1.
int boundSocket(uint16_t& port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  }
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof(address);
  // The address went in with port 0; getsockname overwrites it with the port that was assigned.
  if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Kept because close may change errno before the message is built.
    const int error = errno;
    ::close(descriptor);
    throw std::runtime_error(std::string("bind: ") + std::strerror(error));
  }
  port = ntohs(address.sin_port);
  return descriptor;
}

// Reads one request; nothing when the client went away first.
std::optional<RecordedRequest> readRequest(int descriptor) {
  std::string buffer;
  char chunk[4096];
  size_t headerEnd = std::string::npos;
  // Searches the whole buffer after each read, so a blank line split between two reads is still
  // found. Bytes read beyond it are the start of the body and are picked up below.
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t received = ::recv(descriptor, chunk, sizeof(chunk), 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<size_t>(received));
  }
  RecordedRequest request;
  std::string_view head(buffer.data(), headerEnd);
  const size_t firstLineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, firstLineEnd);
  const size_t firstSpace = requestLine.find(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4:
  // "/a".
  const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = std::string(requestLine.substr(0, firstSpace));
  request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
  // The head stops before the blank line, so a request without headers has no line end in it and
  // the loop is skipped.
  size_t position = firstLineEnd == std::string_view::npos ? head.size() : firstLineEnd + 2;
  while (position < head.size()) {
    size_t end = head.find("\r\n", position);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(position, end - position);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      request.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                   std::string(trimmed(line.substr(colon + 1))));
    }
    position = end + 2;
  }
  // Without a Content-Length the body is whatever came along with the head, and nothing more is
  // waited for.
  size_t length = 0;
  if (const auto declared = request.header("Content-Length")) {
    length = std::stoul(*declared);
  }
  request.body = buffer.substr(headerEnd + 4);
  while (request.body.size() < length) {
    const ssize_t received = ::recv(descriptor, chunk, sizeof(chunk), 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return std::nullopt;
    request.body.append(chunk, static_cast<size_t>(received));
  }
  return request;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  const std::string wanted = lowered(name);
  for (const auto& [field, value] : headers) {
    if (lowered(field) == wanted) return value;
  }
  return std::nullopt;
}

bool HttpConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only a part, hence the loop. MSG_NOSIGNAL turns a vanished client into
    // an error return; a SIGPIPE would end the test program.
    const ssize_t sent = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool HttpConnection::sendHead(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  for (const auto& [name, value] : headers) {
    head += name + ": " + value + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  return send(head);
}

bool HttpConnection::sendWhole(int status, std::string_view body,
                               std::vector<std::pair<std::string, std::string>> headers) {
  // The headers are taken by value so that the length can be added to them.
  headers.emplace_back("Content-Length", std::to_string(body.size()));
  return sendHead(status, headers) && send(body);
}

void HttpConnection::reset() {
  // With lingering on and a time of 0, closing the socket drops unsent data and sends a reset. The
  // close itself comes in serve(), after the handler has returned.
  const linger immediate{1, 0};
  ::setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &immediate, sizeof(immediate));
  wasReset_ = true;
}

// Discards what the client still sends until recv reports the end or an error. The destructor's
// shutdown ends the wait too and is counted in the same way.
void HttpConnection::waitForClientToLeave() {
  char chunk[4096];
  for (;;) {
    const ssize_t received = ::recv(descriptor_, chunk, sizeof(chunk), 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) break;
  }
  const std::lock_guard lock(server_.lock_);
  ++server_.clientsLeft_;
  server_.changed_.notify_all();
}

bool HttpConnection::waitForRelease() {
  std::unique_lock lock(server_.lock_);
  // Releases are counted, so one given before the handler gets here is not lost. Each wait uses up
  // one, and a release still pending counts even when the server is stopping.
  server_.changed_.wait(lock, [&] { return server_.releases_ > 0 || server_.stopping_; });
  if (server_.releases_ == 0) return false;
  --server_.releases_;
  return true;
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = boundSocket(port_);
  if (::listen(listener_, 64) != 0) {
    ::close(listener_);
    throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
  }
  // Started last: the thread uses the listener at once.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  {
    const std::lock_guard lock(lock_);
    stopping_ = true;
    // Only shut down, not closed: this wakes handlers blocked in recv or send, while the worker
    // keeps the descriptor until it closes it itself.
    for (const int descriptor : open_) {
      ::shutdown(descriptor, SHUT_RDWR);
    }
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // Only the acceptor adds workers, so the list is final after this join. The listener is closed
  // after it too, or its number could be reused while the loop still accepts on it.
  acceptor_.join();
  ::close(listener_);
  for (auto& worker : workers_) {
    worker.join();
  }
}

std::string ScriptedHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RecordedRequest> ScriptedHttpServer::requests() const {
  const std::lock_guard lock(lock_);
  return requests_;
}

size_t ScriptedHttpServer::requestCount() const {
  const std::lock_guard lock(lock_);
  return requests_.size();
}

void ScriptedHttpServer::awaitRequests(size_t count) {
  std::unique_lock lock(lock_);
  changed_.wait(lock, [&] { return requests_.size() >= count; });
}

void ScriptedHttpServer::release() {
  const std::lock_guard lock(lock_);
  ++releases_;
  // Everyone is woken because the waiters share one condition variable but wait for different
  // things; each checks its own condition again.
  changed_.notify_all();
}

void ScriptedHttpServer::awaitClientsLeft(size_t count) {
  std::unique_lock lock(lock_);
  changed_.wait(lock, [&] { return clientsLeft_ >= count; });
}

void ScriptedHttpServer::acceptLoop() {
  for (;;) {
    const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Held until the worker is registered: either the destructor finds the descriptor in open_ and
    // shuts it down, or this loop sees stopping_ and closes it.
    const std::lock_guard lock(lock_);
    if (descriptor < 0) {
      if (!stopping_ && (errno == EINTR || errno == ECONNABORTED)) continue;
      return;
    }
    if (stopping_) {
      ::close(descriptor);
      return;
    }
    // Small pieces go out at once; otherwise the kernel could hold one back until the piece before
    // it is acknowledged.
    const int noDelay = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    open_.push_back(descriptor);
    workers_.emplace_back([this, descriptor] { serve(descriptor); });
  }
}

void ScriptedHttpServer::serve(int descriptor) {
  HttpConnection connection(*this, descriptor);
  if (auto request = readRequest(descriptor)) {
    {
      // Recorded before the handler runs, so awaitRequests() can return while the handler is still
      // waiting for the test. The lock is let go first, since the handler's own waits take it.
      const std::lock_guard lock(lock_);
      requests_.push_back(*request);
      changed_.notify_all();
    }
    handler_(*request, connection);
  }
  {
    const std::lock_guard lock(lock_);
    // Taken out before the close: afterwards the number may belong to another socket, which the
    // destructor would then shut down.
    open_.erase(std::find(open_.begin(), open_.end(), descriptor));
  }
  // An orderly end of the stream sent here would reach the client ahead of the reset.
  if (!connection.wasReset_) {
    ::shutdown(descriptor, SHUT_WR);
  }
  ::close(descriptor);
}

ClosedLoopbackPort::ClosedLoopbackPort() { descriptor_ = boundSocket(port_); }

ClosedLoopbackPort::~ClosedLoopbackPort() { ::close(descriptor_); }

std::string ClosedLoopbackPort::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace sorvik::testing
