#include "VornKit/Cloud/VornCreditsAccount/VornLoopbackHTTP.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/CryptoLibrary.h"
#include "VornKit/Utilities/PercentEncoding.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <vector>

namespace vorn::VornLoopbackHTTP {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view errorAccent = "#ff647c";
constexpr std::string_view missingCodeAccent = "#ffb84d";

[[noreturn]] void failToListen(std::string_view en, std::string_view tr) {
  throw VornCreditsError::signInFailed(vornText(en, tr));
}

// Rounded up: a part of a millisecond still left is a millisecond to wait,
// so that no wait ends before its deadline.
int64_t millisecondsUntil(Clock::time_point deadline) {
  // With 0.3 ms left this gives 1; at 0.3 ms past the deadline it gives 0, which callers take as
  // expired.
  return std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Origin-form targets only ("/path?query"), with RFC 3986's characters and
// well-formed escapes; anything else is an invalid request.
bool isWellFormedTarget(std::string_view target) {
  if (target.empty() || target.front() != '/') {
    return false;
  }
  // '%' and '#' pass here one by one; the return below checks that the escapes decode and that '#'
  // occurs at most once, so "/cb?code=a#b#c" is refused.
  static constexpr std::string_view allowed = "-._~!$&'()*+,;=:@/?#%";
  for (const char character : target) {
    const auto byte = static_cast<unsigned char>(character);
    const bool alphanumeric = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
    if (!alphanumeric && allowed.find(character) == std::string_view::npos) {
      return false;
    }
  }
  return std::count(target.begin(), target.end(), '#') <= 1 && percentDecoded(target).has_value();
}

bool constantTimeEquals(std::string_view left, std::string_view right) {
  // The length of a state is no secret; its characters are. Without
  // libcrypto nothing is equal: the sign-in that expects the state fails.
  const CryptoFunctions* crypto = cryptoLibrary().functions();
  // The sizes are compared first because CRYPTO_memcmp reads left.size() bytes from both sides.
  return crypto != nullptr && left.size() == right.size() &&
         crypto->CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

void setTimeouts(int fd, std::chrono::milliseconds budget) {
  timeval value{};
  // tv_usec must stay below one million, so whole seconds are split off: 1500 ms becomes 1 s and
  // 500000 µs.
  value.tv_sec = static_cast<time_t>(budget.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((budget.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

struct Page {
  int status;
  std::string_view reason;
  std::string title;
  std::string message;
  std::string_view accent;
};

void answer(int fd, const Page& page) {
  writeResultPage(fd, page.status, page.reason, page.title, page.message, page.accent);
}

// What the accept loop does after a connection: waitOn polls again, hit returns the filled result.
// An outcome that ends the sign-in without a code is thrown instead.
enum class Handling { waitOn, hit };

// Handles one accepted connection; closes it unless it carries the hit.
Handling handleConnection(UniqueDescriptor connection, std::string_view expectedState, Clock::time_point deadline,
                          VornLoopbackCancelSignal& cancelSignal, const VornLoopbackLimits& limits,
                          VornLanguage language, VornLoopbackCallbackHit& hit) {
  // Only borrows the number. `connection` is held by value, so every return or throw before the
  // move at the end closes the socket.
  const int fd = connection.get();
  setTimeouts(fd, limits.connectionBudget);
  // The earlier limit counts: with 2 s of the sign-in left and a budget of 5 s, this connection
  // gets 2 s.
  const auto connectionDeadline = std::min(deadline, Clock::now() + limits.connectionBudget);
  const auto read = readRequestTarget(fd, connectionDeadline, &cancelSignal, limits.maximumRequestBytes);
  if (read.outcome == RequestRead::Outcome::cancelled) {
    throw VornCreditsError::signInCancelled();
  }
  if (read.outcome == RequestRead::Outcome::nothing) {
    return Handling::waitOn;
  }
  // A view into read.target, so `read` must stay alive and unchanged while it is used.
  const std::string_view target = read.target;
  if (!isWellFormedTarget(target)) {
    answer(fd, {400, "Bad Request", vornText("Invalid request", "Geçersiz istek", language),
                vornText("You can close this tab and try again.", "Bu sekmeyi kapatıp yeniden deneyebilirsiniz.",
                         language),
                errorAccent});
    return Handling::waitOn;
  }
  // The fragment goes first, so that a '?' behind '#' does not start a query: "/cb#a?code=x" has
  // the path "/cb" and no query.
  const std::string_view withoutFragment = target.substr(0, target.find('#'));
  const size_t question = withoutFragment.find('?');
  const auto path = percentDecoded(withoutFragment.substr(0, question)).value_or("");
  // Browsers ask for such files on their own. They get an empty reply before the query is looked
  // at, and the sign-in goes on.
  if (path == "/favicon.ico" || path == "/robots.txt") {
    writeRawResponse(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    return Handling::waitOn;
  }
  std::map<std::string, std::string, std::less<>> values;
  if (question != std::string_view::npos) {
    if (const auto items = webAddress::queryItems(withoutFragment.substr(question + 1))) {
      for (const auto& [name, value] : *items) {
        // An item without a value is skipped, so it does not erase a value stored earlier under
        // the same name.
        if (value) {
          values[name] = *value;  // the last occurrence wins
        }
      }
    }
  }
  auto valueOf = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  const std::string error = valueOf("error").value_or("");
  const std::string code(unicode::trimmingWhitespace(valueOf("code").value_or("")));
  const std::string state(unicode::trimmingWhitespace(valueOf("state").value_or("")));

  // An empty state is refused by itself, so it cannot match even an empty expectedState. A request
  // with neither error nor code skips this check and ends at the missing-code page below.
  if (!error.empty() || !code.empty()) {
    if (state.empty() || !constantTimeEquals(state, expectedState)) {
      answer(fd, {400, "Bad Request",
                  vornText("Connection verification failed", "Bağlantı doğrulanamadı", language),
                  vornText("Security state mismatch. Please close this tab and try again.",
                           "Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz.", language),
                  errorAccent});
      return Handling::waitOn;
    }
  }
  // Tested before the code, so a request that carries both counts as declined. The page has to be
  // written before the throw, which closes the connection.
  if (!error.empty()) {
    // The portal's own words, shown as plain text of a bounded length.
    const std::string description = creditsReplyExcerpt(valueOf("error_description").value_or(error));
    answer(fd, {400, "Bad Request", vornText("Connection declined", "Bağlantı reddedildi", language), description,
                errorAccent});
    throw VornCreditsError::signInFailed(description);
  }
  // A code of nothing but whitespace was trimmed to empty above and ends here too; the loop keeps
  // waiting for another request.
  if (code.empty()) {
    answer(fd, {400, "Bad Request", vornText("Missing authorization code", "Yetkilendirme kodu eksik", language),
                vornText("You can close this tab and try connecting again.",
                         "Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz.", language),
                missingCodeAccent});
    return Handling::waitOn;
  }
  hit.code = code;
  // From here the hit owns the socket, and the emptied `connection` closes nothing on return.
  hit.clientFD = std::move(connection);
  return Handling::hit;
}

}  // namespace

// The steps depend on each other: the port is known only after bind, and getsockname reads it
// back. Every failure throws, and socketFD then closes the socket.
VornLoopbackListener bindEphemeralLoopback() {
  // Non-blocking, because a connection that poll reported can be gone before accept4 runs; the
  // call then returns EAGAIN instead of blocking past the deadline.
  UniqueDescriptor socketFD(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socketFD.get() < 0) {
    failToListen("Could not open local loopback socket.", "Yerel bağlantı soketi açılamadı.");
  }
  const int one = 1;
  ::setsockopt(socketFD.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Bound to the loopback address, so only programs on this machine can reach the port.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Zero lets the kernel choose a free port.
  address.sin_port = 0;
  if (::bind(socketFD.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    failToListen("Could not bind loopback callback port.", "Yerel geri çağrı portu bağlanamadı.");
  }
  if (::listen(socketFD.get(), 8) != 0) {
    failToListen("Could not listen on loopback callback port.", "Yerel geri çağrı portu dinlenemedi.");
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(socketFD.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0 || ntohs(bound.sin_port) == 0) {
    failToListen("Could not determine assigned loopback port.", "Atanan yerel port okunamadı.");
  }
  VornLoopbackListener listener;
  listener.port = ntohs(bound.sin_port);
  listener.fd = std::move(socketFD);
  return listener;
}

// Gathers bytes until a line break, the size cap, the deadline, a poll or read failure, or the
// peer's end of sending. Each of these leads to the parsing below, so a line cut short still
// counts when it holds two words: "GET /cb" followed by a close gives "/cb".
RequestRead readRequestTarget(int fd, Clock::time_point deadline, const VornLoopbackCancelSignal* cancelSignal,
                              size_t maximumBytes) {
  std::string buffer;
  while (buffer.size() < maximumBytes) {
    const int64_t left = millisecondsUntil(deadline);
    if (left <= 0) {
      break;
    }
    // The second entry is for the cancel pipe. poll is told of it only when a read end exists;
    // otherwise count stays 1.
    pollfd watched[2] = {{fd, POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 1;
    if (cancelSignal != nullptr && (watched[1].fd = cancelSignal->readDescriptor()) >= 0) {
      count = 2;
    }
    // The cap keeps the value within int and brings the loop round at least once a minute, which
    // is how the flag is noticed when there is no pipe.
    const int ready = ::poll(watched, count, static_cast<int>(std::min<int64_t>(left, 60000)));
    if (ready < 0 && errno != EINTR) {
      break;
    }
    // Checked after a time-out or an interrupted poll as well, and before reading, so a
    // cancellation wins over data that arrived with it.
    if (cancelSignal != nullptr && (cancelSignal->isCancelled() || (count == 2 && watched[1].revents != 0))) {
      return {RequestRead::Outcome::cancelled, {}};
    }
    // Any event is enough, not just POLLIN: after a hang-up or an error, recv below reports what
    // happened.
    if (ready <= 0 || watched[0].revents == 0) {
      continue;
    }
    char chunk[4096];
    // Never reads past the cap: with 8000 of 8192 bytes held, at most 192 are taken. MSG_DONTWAIT
    // is needed because accepted sockets are in blocking mode.
    const ssize_t got =
        ::recv(fd, chunk, std::min(sizeof chunk, maximumBytes - buffer.size()), MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    buffer.append(chunk, static_cast<size_t>(got));
    // The whole buffer is tested, headers included. When a chunk ends inside a multi-byte
    // character, the loop reads on for the rest of it.
    if (buffer.find("\r\n") != std::string::npos && unicode::isValidUtf8(buffer)) {
      break;
    }
  }
  if (!unicode::isValidUtf8(buffer)) {
    return {};
  }
  // Without a line break find gives npos, and substr then takes the whole buffer.
  const std::string_view line = std::string_view(buffer).substr(0, buffer.find("\r\n"));
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = std::min(line.find(' ', start), line.size());
    // Runs of spaces make no empty pieces, so "GET  /cb HTTP/1.1" with two spaces still has "/cb"
    // as its second piece.
    if (end > start) {
      pieces.push_back(line.substr(start, end - start));
    }
    start = end + 1;
  }
  if (pieces.size() < 2) {
    return {};
  }
  // Copied into a string, because the pieces are views into the local buffer. The method in
  // pieces[0] is not examined.
  return {RequestRead::Outcome::target, std::string(pieces[1])};
}

void writeRawResponse(int fd, std::string_view text) {
  while (!text.empty()) {
    // With MSG_NOSIGNAL a browser that has gone away causes an error here; a plain send would
    // raise SIGPIPE, which ends the process by default.
    const ssize_t written = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // This also takes in a send that ran into the SO_SNDTIMEO set by setTimeouts.
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// Works in one pass over the source, so the ampersand that an escape brings in is not escaped
// again. Single quotes stay as they are, so the result suits text between tags and double-quoted
// attributes, not single-quoted ones.
std::string htmlEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char character : text) {
    switch (character) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped.push_back(character);
    }
  }
  return escaped;
}

// Title and message are escaped, while reason and accent go in as given; handleConnection passes
// fixed text for both.
std::string resultPage(int status, std::string_view reason, std::string_view title, std::string_view message,
                       std::string_view accent) {
  const std::string escapedTitle = htmlEscape(title);
  const std::string escapedMessage = htmlEscape(message);
  std::string body;
  body += "<!doctype html>\n";
  body += "<html lang=\"en\">\n";
  body += "<head><meta charset=\"utf-8\"><title>" + escapedTitle + "</title></head>\n";
  body +=
      "<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
      "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n";
  body +=
      "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
      "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">\n";
  body += "<h2 style=\"color:" + std::string(accent) + ";margin:0 0 12px 0\">" + escapedTitle + "</h2>\n";
  body += "<p style=\"color:rgba(255,255,255,0.78);margin:0\">" + escapedMessage + "</p>\n";
  body += "</div>\n";
  body += "</body>\n";
  body += "</html>";
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  response += "Content-Type: text/html; charset=utf-8\r\n";
  // The length counts bytes, not characters: "ç" counts as 2 in UTF-8. The body must therefore be
  // complete before the headers are written.
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  response += "Connection: close\r\n";
  response += "\r\n";
  response += body;
  return response;
}

void writeResultPage(int fd, int status, std::string_view reason, std::string_view title, std::string_view message,
                     std::string_view accent) {
  writeRawResponse(fd, resultPage(status, reason, title, message, accent));
}

VornLoopbackCallbackHit blockingAcceptLoop(int listenFD, std::string_view expectedState, double timeoutSeconds,
                                           VornLoopbackCancelSignal& cancelSignal, VornLoopbackLimits limits) {
  // Waits beyond a day are cut to a day, so the deadline never overflows.
  const double seconds = std::isnan(timeoutSeconds) ? 0.0 : std::clamp(timeoutSeconds, 0.0, 86400.0);
  const auto asked = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
  const auto deadline = Clock::now() + std::max(asked, limits.minimumWait);
  const VornLanguage language = VornLanguage::current();

  // A signal cancelled before the call ends it here, without waiting. The flag is never cleared,
  // so each sign-in needs a fresh signal.
  if (cancelSignal.isCancelled()) {
    throw VornCreditsError::signInCancelled();
  }
  for (;;) {
    const int64_t left = millisecondsUntil(deadline);
    if (left <= 0) {
      throw VornCreditsError::signInTimedOut();
    }
    // Asked for anew in each round, since closePipe may have set it to -1 in the meantime.
    const int pipeFD = cancelSignal.readDescriptor();
    pollfd watched[2] = {{listenFD, POLLIN, 0}, {pipeFD, POLLIN, 0}};
    const nfds_t count = pipeFD >= 0 ? 2 : 1;
    // The lower bound of 100 ms means a time-out can be reported slightly late: with 5 ms left,
    // poll may wait 100. The upper bound makes the loop look at the flag every minute even without
    // a pipe.
    const int ready = ::poll(watched, count, static_cast<int>(std::clamp<int64_t>(left, 100, 60000)));
    if (ready < 0) {
      if (errno != EINTR) {
        throw VornCreditsError::signInFailed("Loopback poll error (" + std::to_string(errno) + ").");
      }
    } else {
      // Any event on the pipe counts as a cancellation, a hang-up included.
      if (cancelSignal.isCancelled() || (count == 2 && watched[1].revents != 0)) {
        throw VornCreditsError::signInCancelled();
      }
      if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
        UniqueDescriptor connection(::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.get() < 0) {
          // These errors concern a single connection, such as one the browser dropped before it
          // was accepted, or an interrupted call; the loop waits on.
          if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
            throw VornCreditsError::signInFailed("Loopback accept error (" + std::to_string(errno) + ").");
          }
        } else {
          VornLoopbackCallbackHit hit;
          if (handleConnection(std::move(connection), expectedState, deadline, cancelSignal, limits, language,
                               hit) == Handling::hit) {
            return hit;
          }
        }
      }
    }
    // Catches a cancellation that came while a connection was being handled or that interrupted
    // poll, before the next wait begins.
    if (cancelSignal.isCancelled()) {
      throw VornCreditsError::signInCancelled();
    }
  }
}

VornLoopbackCallbackHit awaitCallback(int listenFD, std::string_view expectedState, double timeoutSeconds,
                                      VornLoopbackCancelSignal& cancelSignal, std::stop_token stop,
                                      VornLoopbackLimits limits) {
  // Runs at once when a stop was requested before.
  const std::stop_callback onStop(stop, [&cancelSignal] { cancelSignal.signalCancel(); });
  return blockingAcceptLoop(listenFD, expectedState, timeoutSeconds, cancelSignal, limits);
}

}  // namespace vorn::VornLoopbackHTTP
