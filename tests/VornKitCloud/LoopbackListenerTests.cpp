/*
 * Tests the loopback listener that receives a sign-in's callback, and the random and hashing
 * helpers behind its values. A LoopRun binds a port and runs the accept loop on a second thread,
 * while the test connects as a browser and compares the whole reply byte for byte. Requests that
 * are no valid callback are answered or dropped and the loop goes on; a verified code, a verified
 * refusal, the deadline or a cancellation ends it. Descriptor counts show that nothing stays open
 * afterwards. The last test takes the kernel's randomness away in a child process and expects the
 * sign-in to fail.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/VornCreditsAccount/VornLoopbackHTTP.h"
#include "VornKit/Cloud/VornCreditsAccount/VornPKCECrypto.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <future>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using sorvik::testing::browserExchange;
using sorvik::testing::browserGet;
using sorvik::testing::connectToLoopback;
using sorvik::testing::openDescriptorCount;
using sorvik::testing::RecordingUrlOpener;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::sendAll;

// The state a callback must repeat exactly for its code or error to be accepted by the loops in
// these tests.
const std::string expectedState = "Zm9yLXRoZS10ZXN0cy1vbmx5";

// One accept loop on its own thread, as a sign-in runs it; stopped and
// joined when the test is done with it.
class LoopRun {
 public:
  // The socket is bound before the thread starts, so `port` is valid as soon as the constructor
  // returns.
  explicit LoopRun(double timeoutSeconds = 60, VornLoopbackLimits limits = {})
      : listener_(VornLoopbackHTTP::bindEphemeralLoopback()) {
    result_ = std::async(std::launch::async, [this, timeoutSeconds, limits] {
      return VornLoopbackHTTP::awaitCallback(listener_.fd.get(), expectedState, timeoutSeconds, signal_,
                                             stop_.get_token(), limits);
    });
  }
  // The running task holds `this`, so a copy or a moved object would leave it using the wrong
  // listener and signal.
  LoopRun(const LoopRun&) = delete;
  LoopRun& operator=(const LoopRun&) = delete;
  // Stops the loop, waits for it and only then closes the pipe, which the loop may be watching
  // until it ends. The future is no longer valid once `outcome` has read it, and waiting on it
  // then would be undefined.
  ~LoopRun() {
    stop_.request_stop();
    if (result_.valid()) result_.wait();
    signal_.closePipe();
  }

  uint16_t port() const { return listener_.port; }
  int listeningDescriptor() const { return listener_.fd.get(); }
  void cancel() { stop_.request_stop(); }
  // The loop's outcome; fails the test instead of hanging when it never ends.
  VornLoopbackCallbackHit outcome() {
    if (result_.wait_for(60s) != std::future_status::ready) {
      ADD_FAILURE() << "the loop did not end";
      stop_.request_stop();
    }
    // Takes the result out of the future and rethrows the loop's error if it ended with one. Call
    // it once for each run, and do not call `hasEnded` after it.
    return result_.get();
  }
  bool hasEnded() const { return result_.wait_for(0s) == std::future_status::ready; }

 private:
  // The order matters: the task uses the three members above `result_`, so they are constructed
  // before it starts.
  VornLoopbackListener listener_;
  VornLoopbackCancelSignal signal_;
  std::stop_source stop_;
  std::future<VornLoopbackCallbackHit> result_;
};

// The error the loop ended with, or nothing when it ended with a callback. That callback is
// dropped here. It uses up the outcome like `outcome` itself.
std::optional<VornCreditsError> loopError(LoopRun& run) {
  try {
    run.outcome();
  } catch (const VornCreditsError& error) {
    return error;
  }
  return std::nullopt;
}

std::string page(int status, std::string_view reason, std::string_view title, std::string_view message,
                 std::string_view accent) {
  return VornLoopbackHTTP::resultPage(status, reason, title, message, accent);
}

const std::string verificationPage =
    page(400, "Bad Request", "Connection verification failed",
         "Security state mismatch. Please close this tab and try again.", "#ff647c");
const std::string missingCodePage = page(400, "Bad Request", "Missing authorization code",
                                         "You can close this tab and try connecting again.", "#ffb84d");
const std::string invalidRequestPage =
    page(400, "Bad Request", "Invalid request", "You can close this tab and try again.", "#ff647c");
// A 204 has no body, so there is neither a content type nor a length.
const std::string noContent = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

// The page is written out in full here because the other tests build their expected pages with the
// function under test. The title appears twice and must be escaped in both places; the message has
// its quotes escaped too.
TEST(LoopbackListenerTest, ResultPagesAreExact) {
  const std::string body =
      "<!doctype html>\n"
      "<html lang=\"en\">\n"
      "<head><meta charset=\"utf-8\"><title>Fish &amp; &lt;Chips&gt;</title></head>\n"
      "<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
      "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n"
      "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;background:rgba(255,255,255,0.06);"
      "border:1px solid rgba(255,255,255,0.14)\">\n"
      "<h2 style=\"color:#3ee6a8;margin:0 0 12px 0\">Fish &amp; &lt;Chips&gt;</h2>\n"
      "<p style=\"color:rgba(255,255,255,0.78);margin:0\">Say &quot;şşş&quot;</p>\n"
      "</div>\n"
      "</body>\n"
      "</html>";
  // Content-Length counts bytes: each "ş" is two.
  EXPECT_EQ(page(200, "OK", "Fish & <Chips>", "Say \"şşş\"", "#3ee6a8"),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST(LoopbackListenerTest, ListensOnLoopbackOnly) {
  const auto listener = VornLoopbackHTTP::bindEphemeralLoopback();
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ASSERT_EQ(::getsockname(listener.fd.get(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
  // The address comes in network byte order while INADDR_LOOPBACK is in host order, hence the
  // conversion. A listener on all interfaces would give 0 here.
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_NE(listener.port, 0);
  EXPECT_EQ(ntohs(bound.sin_port), listener.port);

  // The port is not reachable through the machine's other addresses.
  ifaddrs* interfaces = nullptr;
  ASSERT_EQ(::getifaddrs(&interfaces), 0);
  int tried = 0;
  for (auto* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    // An interface may have no address at all, and those of other families cannot be read as a
    // sockaddr_in.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if ((ntohl(address.sin_addr.s_addr) >> 24) == 127) continue;
    address.sin_port = htons(listener.port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_NE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << entry->ifa_name;
    ::close(fd);
    ++tried;
  }
  ::freeifaddrs(interfaces);
  // On a machine with loopback alone nothing was tried, so the log says that this half of the test
  // proved nothing.
  if (tried == 0) {
    GTEST_LOG_(INFO) << "no other IPv4 address to try";
  }
}

TEST(LoopbackListenerTest, AnswersEveryBrowserRequestUntilAVerifiedCode) {
  // A request that never becomes a readable line is given up after its budget.
  VornLoopbackLimits limits;
  limits.connectionBudget = 300ms;
  // The wait of 600 seconds is far longer than the exchanges take, so the deadline does not end
  // the loop among them.
  LoopRun run(600, limits);
  struct Exchange {
    const char* name;
    std::string request;
    std::string answer;
  };
  const auto get = [](std::string_view target) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  };
  // An empty answer means that the connection is closed without a reply. The state is checked
  // before the code or error is looked at, so a code with a wrong state gets the verification
  // page, while a right state with a blank code gets the missing-code page.
  const Exchange exchanges[] = {
      {"favicon", get("/favicon.ico"), noContent},
      {"robots with a query", get("/robots.txt?x=1"), noContent},
      {"a code without state", get("/?code=abc"), verificationPage},
      {"a code with an empty state", get("/?code=abc&state="), verificationPage},
      {"a code with a wrong state", get("/?code=abc&state=" + expectedState + "x"), verificationPage},
      {"a state differing in one character", get("/callback?code=abc&state=Zm9yLXRoZS10ZXN0cy1vbmx6"),
       verificationPage},
      {"an error without state", get("/?error=access_denied"), verificationPage},
      {"an empty error falls through to the code", get("/?error=&state=" + expectedState), missingCodePage},
      {"a code of spaces", get("/?code=%20%20&state=" + expectedState), missingCodePage},
      {"no query at all", get("/"), missingCodePage},
      {"not a path", get("nonsense"), invalidRequestPage},
      {"a broken escape", get("/?code=%zz&state=" + expectedState), invalidRequestPage},
      {"no request target", "GET\r\n\r\n", ""},
      {"a request line beyond 8 KiB", "GET" + std::string(9000, 'x'), ""},
      {"not UTF-8", "GET /\xff HTTP/1.1\r\n\r\n", ""},
  };
  // The exchanges share one loop, so each one also shows that the loop survived those before it.
  for (const auto& exchange : exchanges) {
    SCOPED_TRACE(exchange.name);
    EXPECT_EQ(browserExchange(run.port(), exchange.request), exchange.answer);
    EXPECT_FALSE(run.hasEnded());
  }

  // The verified callback ends the wait; its connection stays open and
  // unanswered for the receiver. The last of two codes counts, trimmed.
  auto browser = std::async(std::launch::async, [&] {
    // The second code decodes to " second+code " and loses its outer spaces. The request runs on
    // its own thread because its answer is written further down, after the loop has ended.
    return browserGet(run.port(), "/?code=first&state=" + expectedState + "&code=%20second%2Bcode%20");
  });
  auto hit = run.outcome();
  EXPECT_EQ(hit.code, "second+code");
  const std::string final = page(200, "OK", "Done", "All set", "#3ee6a8");
  VornLoopbackHTTP::writeResultPage(hit.clientFD.get(), 200, "OK", "Done", "All set", "#3ee6a8");
  // Closing the connection marks the end of the reply for the browser; while it stays open, a
  // reader that waits for the close does not finish.
  hit.clientFD.reset();
  EXPECT_EQ(browser.get(), final);
}

TEST(LoopbackListenerTest, ADeclinedConnectionEndsTheWait) {
  struct Case {
    const char* name;
    std::string query;
    std::string message;
  };
  // A description replaces the error as soon as it is present, even when empty: the last case
  // expects an empty message and not "access_denied".
  const Case cases[] = {
      {"the error itself", "error=access_denied", "access_denied"},
      {"the description wins", "error=access_denied&error_description=You%20said%20no%20%3Cb%3E", "You said no <b>"},
      {"an empty description", "error=access_denied&error_description=", ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A refusal ends the loop, so each case needs a new one.
    LoopRun run;
    const std::string answer = browserGet(run.port(), "/?" + testCase.query + "&state=" + expectedState);
    EXPECT_EQ(answer, page(400, "Bad Request", "Connection declined", testCase.message, "#ff647c"));
    // The caller gets the decoded text, "<b>" included; escaping belongs to the page alone.
    EXPECT_EQ(loopError(run), VornCreditsError::signInFailed(testCase.message));
  }
}

TEST(LoopbackListenerTest, PagesFollowTheInterfaceLanguage) {
  // Set before the loop's thread starts, so that the thread does not read the environment while it
  // changes.
  ScopedEnvironment language("LANGUAGE", "tr");
  LoopRun run;
  const std::string answer = browserGet(run.port(), "/?code=abc&state=wrong");
  EXPECT_EQ(answer, page(400, "Bad Request", "Bağlantı doğrulanamadı",
                         "Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz.", "#ff647c"));
  // A wrong state does not end the wait, so the loop has to be cancelled before its result can be
  // read.
  run.cancel();
  EXPECT_EQ(loopError(run), VornCreditsError::signInCancelled());
}

TEST(LoopbackListenerTest, CancellationEndsTheWaitAtOnce) {
  {
    // Before the loop starts.
    auto listener = VornLoopbackHTTP::bindEphemeralLoopback();
    VornLoopbackCancelSignal signal;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        {
          try {
            // Runs on the test's own thread: if the earlier stop request were missed, this call
            // would hold the test for the full 600 seconds.
            VornLoopbackHTTP::awaitCallback(listener.fd.get(), expectedState, 600, signal, stop.get_token());
          } catch (const VornCreditsError& error) {
            EXPECT_EQ(error.kind(), VornCreditsError::Kind::signInCancelled);
            throw;
          }
        },
        VornCreditsError);
  }
  {
    // While it waits for a browser, long before the deadline.
    LoopRun run(600);
    // The thread may not have reached its wait yet. The result must be the same either way.
    run.cancel();
    EXPECT_EQ(loopError(run), VornCreditsError::signInCancelled());
  }
  {
    // While a slow browser holds a connection: the read watches the signal too.
    VornLoopbackLimits limits;
    // With the budget and the deadline both at 600 seconds, neither can end the read soon; the
    // cancellation has to.
    limits.connectionBudget = 600s;
    const size_t before = openDescriptorCount();
    LoopRun run(600, limits);
    const int slow = connectToLoopback(run.port());
    // The request line stays unfinished, so the loop keeps reading. The wait below makes sure that
    // the connection was accepted before the cancellation, or this would repeat the case above.
    sendAll(slow, "GET /?code=abc&sta");
    // The listener, the pipe's two ends and our end are open; the accepted
    // connection is the next one.
    while (openDescriptorCount() < before + 5) std::this_thread::yield();
    run.cancel();
    EXPECT_EQ(loopError(run), VornCreditsError::signInCancelled());
    ::close(slow);
  }
  {
    // Without a pipe the flag is seen at the next wake-up.
    auto listener = VornLoopbackHTTP::bindEphemeralLoopback();
    // Stands for a system where no pipe could be made: there is no descriptor to watch, and the
    // loop has to look at the flag itself.
    VornLoopbackCancelSignal signal{VornLoopbackCancelSignal::WithoutPipe{}};
    EXPECT_EQ(signal.readDescriptor(), -1);
    signal.signalCancel();
    EXPECT_THROW(VornLoopbackHTTP::blockingAcceptLoop(listener.fd.get(), expectedState, 600, signal),
                 VornCreditsError);
  }
}

TEST(LoopbackListenerTest, TheDeadlineHoldsAgainstSilentAndSlowBrowsers) {
  {
    // A wait of 0 seconds still lasts the shortest wait.
    const auto started = std::chrono::steady_clock::now();
    // The timeout of 0 is raised to one second, which leaves the time check below a lower bound to
    // test.
    LoopRun run(0);
    EXPECT_EQ(loopError(run), VornCreditsError::signInTimedOut());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
  }
  {
    // A browser that trickles its request cannot hold the loop past the
    // deadline, however long a connection's own budget is.
    VornLoopbackLimits limits;
    limits.connectionBudget = 600s;
    // The deadline of 1 second is shorter than the connection's budget of 600, so a read may last
    // no longer than what is left until the deadline.
    LoopRun run(1, limits);
    const int slow = connectToLoopback(run.port());
    sendAll(slow, "GET /?co");
    EXPECT_EQ(loopError(run), VornCreditsError::signInTimedOut());
    ::close(slow);
  }
  {
    // A connection that sends nothing is closed unanswered when its budget
    // is spent, and the wait goes on.
    VornLoopbackLimits limits;
    limits.connectionBudget = 200ms;
    LoopRun run(600, limits);
    const int silent = connectToLoopback(run.port());
    EXPECT_EQ(sorvik::testing::readUntilClosed(silent), "");
    ::close(silent);
    // The spent budget costs just that connection. The request below then shows that the loop
    // still accepts a callback.
    EXPECT_FALSE(run.hasEnded());
    auto browser = std::async(std::launch::async,
                              [&] { return browserGet(run.port(), "/?code=late&state=" + expectedState); });
    EXPECT_EQ(run.outcome().code, "late");
    browser.get();
  }
}

TEST(LoopbackListenerTest, NoDescriptorOutlivesASignIn) {
  const size_t before = openDescriptorCount();
  {
    // Each block takes one way for a loop to end: cancelled, a verified code, a refusal. The
    // braces matter, because the listener and the pipe are closed when the LoopRun goes, which has
    // to happen before the count.
    LoopRun run(600);
    EXPECT_EQ(browserGet(run.port(), "/favicon.ico"), noContent);
    EXPECT_EQ(browserGet(run.port(), "/?code=abc"), verificationPage);
    run.cancel();
    // Called for its wait; the cancellation error it returns is expected and ignored.
    loopError(run);
  }
  {
    LoopRun run(600);
    auto browser = std::async(std::launch::async,
                              [&] { return browserGet(run.port(), "/?code=abc&state=" + expectedState); });
    run.outcome();  // the hit's connection closes with it
    browser.get();
  }
  {
    LoopRun run(600);
    browserGet(run.port(), "/?error=x&state=" + expectedState);
    loopError(run);
  }
  EXPECT_EQ(openDescriptorCount(), before);
}

TEST(PKCECryptoTest, ValuesHaveTheirLengthsAndAlphabet) {
  struct Case {
    size_t bytes;
    size_t characters;
  };
  // n bytes take 8n/6 characters, rounded up, as there is no padding: 1 byte gives 2, 2 give 3, 16
  // give 22 and 32 give 43. Zero bytes give an empty string.
  for (const auto& testCase : {Case{32, 43}, Case{16, 22}, Case{0, 0}, Case{1, 2}, Case{2, 3}}) {
    SCOPED_TRACE(testCase.bytes);
    const auto value = VornPKCECrypto::randomBase64URL(testCase.bytes);
    EXPECT_EQ(value.size(), testCase.characters);
    EXPECT_EQ(value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
  }
  EXPECT_NE(VornPKCECrypto::randomBase64URL(32), VornPKCECrypto::randomBase64URL(32));
  // RFC 7636, appendix B.
  EXPECT_EQ(VornPKCECrypto::sha256Base64URL("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // RFC 4648's test vectors, in the URL alphabet without padding.
  EXPECT_EQ(VornPKCECrypto::base64URL("foob"), "Zm9vYg");
  EXPECT_EQ(VornPKCECrypto::base64URL("fooba"), "Zm9vYmE");
  // These bytes reach the two characters in which the URL alphabet differs. Their bits split into
  // 111110, 111111 and 1111 filled up with two zeros, which are 62, 63 and 60: "-", "_" and "8".
  EXPECT_EQ(VornPKCECrypto::base64URL("\xfb\xff"), "-_8");
}

// Makes every getrandom call of this process fail, as on a kernel without it.
bool denyGetrandom() {
  // The filter loads the system call's number and compares it with getrandom. On a match it goes
  // on to the next statement, which returns ENOSYS; otherwise it skips that one and allows the
  // call.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without privileges, the kernel accepts a filter only after no-new-privileges is set, so that
  // comes first. Neither can be undone, so call this only in a child process that is about to
  // exit.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(PKCECryptoTest, WithoutKernelRandomnessThereIsNoValue) {
  // This style starts the test program afresh for the child instead of continuing in a forked
  // copy, so the child does not depend on threads or locks of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells which step failed: 3 no filter could be installed, 1 a value came back, 2
  // the error was a different one, 4 the sign-in succeeded, 5 it failed with another error or
  // opened an address. 0 means that both calls failed as expected.
  EXPECT_EXIT(
      {
        if (!denyGetrandom()) ::_exit(3);
        const auto isRandomnessFailure = [](const VornCreditsError& error) {
          // Compares the English text as well as the kind, since other sign-in failures share the
          // kind.
          return error.kind() == VornCreditsError::Kind::signInFailed &&
                 error.errorDescription(VornLanguage::en) ==
                     "This system could not provide secure random numbers for sign-in.";
        };
        try {
          VornPKCECrypto::randomBase64URL(32);
          ::_exit(1);
        } catch (const VornCreditsError& error) {
          if (!isRandomnessFailure(error)) ::_exit(2);
        }
        // The sign-in fails before it listens or opens anything.
        auto opener = std::make_shared<RecordingUrlOpener>();
        VornCreditsAccountManager manager("/nonexistent", std::nullopt, "https://gateway.example",
                                          {VornHttpSession::makeCurl(), opener, {}});
        VornBrowserSignInOptions options;
        options.portalBase = "https://account.velmora.app";
        try {
          manager.startOneClickSignIn(options);
          ::_exit(4);
        } catch (const VornCreditsError& error) {
          ::_exit(isRandomnessFailure(error) && opener->opened().empty() ? 0 : 5);
        }
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn
