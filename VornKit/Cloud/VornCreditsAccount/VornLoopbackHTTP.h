#pragma once
// The browser's way back during sign-in: a listening socket on 127.0.0.1 at
// a port the system picks, a blocking accept loop that answers every browser
// request with a small HTML page until a request carries an authorization
// code with the expected state, and raw HTTP responses.
//
// The loop acts on a "code" or an "error" only when the request's "state"
// equals the expected one (compared in constant time); any other request gets
// its page and the loop waits on. Each connection has one time budget for
// its whole request, and every wait also watches the cancel signal and the
// overall deadline, so a slow or silent peer cannot hold the loop. The loop
// runs on the calling thread and never closes the listening socket or the
// signal's pipe: that is the caller's clean-up.

#include "VornKit/Cloud/VornCreditsAccount/VornLoopbackCancelSignal.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vorn {

struct VornLoopbackListener {
  UniqueDescriptor fd;
  uint16_t port = 0;
};

struct VornLoopbackCallbackHit {
  // Trimmed, never empty.
  std::string code;
  // The browser's connection, open and unanswered: the receiver writes the
  // final page and closes it.
  UniqueDescriptor clientFD;
};

struct VornLoopbackLimits {
  // The shortest wait, however small the time-out asked for.
  std::chrono::milliseconds minimumWait{1000};
  // The time one connection has to deliver its request line.
  std::chrono::milliseconds connectionBudget{5000};
  // The longest request read.
  size_t maximumRequestBytes = 8192;
};

namespace VornLoopbackHTTP {

// Throws VornCreditsError::signInFailed with the reason in the interface
// language.
VornLoopbackListener bindEphemeralLoopback();

struct RequestRead {
  enum class Outcome { target, nothing, cancelled } outcome = Outcome::nothing;
  std::string target;
};
// The request target of the first request line, read within the budget that
// ends at `deadline`; a pending cancellation ends the read at once.
RequestRead readRequestTarget(int fd, std::chrono::steady_clock::time_point deadline,
                              const VornLoopbackCancelSignal* cancelSignal, size_t maximumBytes = 8192);

// Writes all of `text`, continuing after partial writes; a failed write drops
// the rest silently.
void writeRawResponse(int fd, std::string_view text);

std::string htmlEscape(std::string_view text);
// The whole response: status line, headers and the HTML page.
std::string resultPage(int status, std::string_view reason, std::string_view title, std::string_view message,
                       std::string_view accent);
void writeResultPage(int fd, int status, std::string_view reason, std::string_view title, std::string_view message,
                     std::string_view accent);

// Blocks until a callback with a code and the expected state arrives.
// Throws VornCreditsError: signInTimedOut, signInCancelled, or signInFailed
// (a declined connection, a poll or accept failure).
VornLoopbackCallbackHit blockingAcceptLoop(int listenFD, std::string_view expectedState, double timeoutSeconds,
                                           VornLoopbackCancelSignal& cancelSignal, VornLoopbackLimits limits = {});

// blockingAcceptLoop with the caller's stop token: a stop request signals
// the cancel signal, which wakes the loop at once.
VornLoopbackCallbackHit awaitCallback(int listenFD, std::string_view expectedState, double timeoutSeconds,
                                      VornLoopbackCancelSignal& cancelSignal, std::stop_token stop,
                                      VornLoopbackLimits limits = {});

}  // namespace VornLoopbackHTTP
}  // namespace vorn
