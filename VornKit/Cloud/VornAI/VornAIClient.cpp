/*
 * Sends a system and a user prompt to the configured provider and gives the answer back whole or
 * piece by piece. Both ways start in buildRequest, which checks the address and settles the token
 * before anything is sent. complete blocks its caller, completeInBackground runs it on a detached
 * thread, and completeStreaming runs produce on one, where StreamReader feeds the decoder and
 * writes its pieces to the channel. Both ways turn error statuses into exceptions through
 * parseHTTPError and report balances through notifyBillingUpdate. The detached threads share one
 * process-wide counter, which waitForBackgroundWork waits on.
 */
#include "VornKit/Cloud/VornAI/VornAIClient.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn {
namespace {

// The threads of background calls and streams, counted so that a host can
// wait for the last of them before the process ends.
class BackgroundWork {
 public:
  static BackgroundWork& shared() {
    // Never destroyed: a thread ending during exit may still reach it.
    static auto* work = new BackgroundWork;
    return *work;
  }

  // Runs `job` on a detached thread. The job, and everything it owns, is
  // gone before the thread counts itself out.
  template <typename Job>
  void start(Job job) {
    {
      // Counted before the thread exists, so a wait begun right after start returns cannot miss
      // the new job.
      const std::lock_guard lock(mutex_);
      ++running_;
    }
    std::thread([this, owned = std::make_unique<Job>(std::move(job))]() mutable {
      {
        // The move leaves the captured pointer null, and the inner scope destroys the job before
        // the lock is taken. Nothing of the job is then left for the thread's own clean-up after
        // the count has dropped.
        const std::unique_ptr<Job> running = std::move(owned);
        (*running)();
      }
      const std::lock_guard lock(mutex_);
      if (--running_ == 0) ended_.notify_all();
    }).detach();
  }

  void wait() {
    std::unique_lock lock(mutex_);
    // Returns at once when nothing runs; jobs started during the wait prolong it. A job must not
    // call this itself, because its own count would keep it waiting forever.
    ended_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  size_t running_ = 0;
};

constexpr size_t httpErrorTextLimit = 300;

bool isSuccess(int status) { return status >= 200 && status <= 299; }

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char character) {
    // Without the cast, the UTF-8 bytes from 0x80 up would be negative where char is signed, and
    // would pass for control characters.
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
  });
}

// A caller's key trimmed; nothing when absent or blank.
std::optional<std::string> givenKey(const std::optional<std::string>& apiKey) {
  if (!apiKey) {
    return std::nullopt;
  }
  const auto trimmed = unicode::trimmingWhitespace(*apiKey);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  // The key ends up in a header line, where a line break would begin another header. The test
  // comes after the trimming, so only characters that stay in the key count.
  if (hasControlCharacter(trimmed)) {
    throw VornAIClientError::invalidAPIKey();
  }
  return std::string(trimmed);
}

const std::string* stringValue(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// The order of the candidates is their priority. An empty string counts as found, so callers that
// need text must test for that. The result is a copy and outlives the JSON.
std::optional<std::string> firstString(std::initializer_list<const std::string*> candidates) {
  for (const std::string* candidate : candidates) {
    if (candidate != nullptr) {
      return *candidate;
    }
  }
  return std::nullopt;
}

// Reads a streamed answer: an error body up to its cap, or the pieces.
class StreamReader final : public VornHttpStreamReceiver, public VornAIStreamDecoder::Sink {
 public:
  // The reader only refers to the channel, so the channel must outlive it; the job started in
  // completeStreaming holds it during produce.
  StreamReader(VornAITextStream::Channel& channel, VornAIStreamDecoder::Dialect dialect, bool readsBilling)
      : channel_(channel), stop_(channel.stopToken()), readsBilling_(readsBilling), decoder(dialect, readsBilling) {}

  bool receiveHead(const VornHttpResponse& head) override {
    status = head.status;
    if (status == 0) {
      return false;
    }
    // Header values go in before any body bytes, so values in later events can replace them one at
    // a time.
    if (readsBilling_ && isSuccess(status)) {
      decoder.setBilling(VornAIClient::extractBillingBalance(&head, nullptr));
    }
    return true;
  }

  bool receiveBody(std::string_view bytes) override {
    if (!isSuccess(status)) {
      // The body never grows past the cap, so this subtraction cannot wrap. With 100 bytes of
      // room, a read of 250 adds its first 100 and the result below is false.
      const size_t room = VornAIClient::maximumStreamErrorBytes - errorBody.size();
      errorBody.append(bytes.substr(0, room));
      return errorBody.size() < VornAIClient::maximumStreamErrorBytes;
    }
    return decoder.feed(bytes, *this);
  }

  // The decoder asks before each line, so a stop takes effect even in the middle of a large read.
  bool shouldContinue() override { return !stop_.stop_requested(); }
  void piece(std::string text) override { channel_.yield(std::move(text)); }

  int status = 0;
  std::string errorBody;

 private:
  VornAITextStream::Channel& channel_;
  std::stop_token stop_;
  bool readsBilling_;

 public:
  VornAIStreamDecoder decoder;
};

}  // namespace

VornAIClient::VornAIClient(std::shared_ptr<VornHttpSession> session,
                           std::shared_ptr<VornCreditsAccountManager> accountManager, BillingUpdate onBillingUpdate,
                           Limits limits)
    : session_(std::move(session)),
      accountManager_(std::move(accountManager)),
      onBillingUpdate_(std::move(onBillingUpdate)),
      limits_(limits) {}

VornHttpRequest VornAIClient::buildRequest(std::string_view systemPrompt, std::string_view userPrompt,
                                           const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                           bool stream) const {
  const auto endpoint = webAddress::parse(config.endpointURL);
  if (!endpoint || (endpoint->scheme != "http" && endpoint->scheme != "https")) {
    throw VornAIClientError::invalidEndpoint();
  }

  std::optional<std::string> token;
  switch (config.provider) {
    // A key given for this provider is ignored: the token stays absent and no Authorization header
    // is sent.
    case VornAIProvider::ollamaLocal:
      break;
    case VornAIProvider::openAI:
      token = givenKey(apiKey);
      break;
    case VornAIProvider::velmoraCredits:
      token = givenKey(apiKey);
      // A key from the caller wins; the saved token is only the fallback.
      if (!token && accountManager_) {
        // The saved token belongs to its gateway and goes nowhere else.
        const auto& override = accountManager_->gatewayURLOverride();
        const auto gateway = VornCreditsAccountManager::resolvedGatewayURL(
            override ? std::optional<std::string_view>(*override) : std::nullopt);
        const auto gatewayOrigin = webAddress::origin(gateway);
        // The first test matters: two addresses that both lack an origin would compare as equal,
        // and the token would be attached.
        if (gatewayOrigin && gatewayOrigin == webAddress::origin(config.endpointURL)) {
          token = accountManager_->savedToken();
        }
      }
      break;
  }
  if (config.provider != VornAIProvider::ollamaLocal) {
    if (!token) {
      throw VornAIClientError::missingAPIKey();
    }
    // A token may travel over plain http only to a loopback host, where it does not leave the
    // machine.
    if (endpoint->scheme != "https" && !webAddress::isLoopbackHost(endpoint->host)) {
      throw VornAIClientError::insecureEndpoint();
    }
  }

  VornHttpRequest request;
  request.method = "POST";
  request.url = config.endpointURL;
  request.timeout = stream ? limits_.streamTotal : limits_.wholeTotal;
  request.idleTimeout = stream ? limits_.streamIdle : limits_.wholeIdle;
  request.headers.emplace_back("Content-Type", "application/json");
  if (stream && config.provider != VornAIProvider::ollamaLocal) {
    request.headers.emplace_back("Accept", "text/event-stream");
  }
  if (token) {
    request.headers.emplace_back("Authorization", "Bearer " + *token);
  }
  if (config.provider == VornAIProvider::velmoraCredits) {
    request.headers.emplace_back("X-Velmora-App", VornCreditsAccountManager::currentAppHeader());
  }

  nlohmann::json body{{"model", config.model},
                      {"messages", nlohmann::json::array({{{"role", "system"}, {"content", std::string(systemPrompt)}},
                                                          {{"role", "user"}, {"content", std::string(userPrompt)}}})}};
  // Ollama streams unless told otherwise, so it gets an explicit false for a whole answer. For the
  // other providers the field is left out.
  if (stream) {
    body["stream"] = true;
  } else if (config.provider == VornAIProvider::ollamaLocal) {
    body["stream"] = false;
  }
  // dump throws when a string is not valid UTF-8, so the prompts and the model name must be. In
  // produce that exception reaches the reader of the stream.
  request.body = body.dump();
  return request;
}

std::string VornAIClient::complete(std::string_view systemPrompt, std::string_view userPrompt,
                                   const VornAIConfig& config, const std::optional<std::string>& apiKey,
                                   std::stop_token stop) const {
  const VornHttpRequest request = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
  const VornHttpResponse response = session_->send(request, std::move(stop));
  if (response.status == 0) {
    throw VornAIClientError::emptyResponse();
  }
  if (!isSuccess(response.status)) {
    throw parseHTTPError(response.status, response.body);
  }
  const nlohmann::json parsed = vorn::json::decode(response.body).value_or(nullptr);
  // A body that is not an object is kept as null rather than refused here, so a balance in the
  // headers is still reported before the empty response is thrown.
  const nlohmann::json* object = parsed.is_object() ? &parsed : nullptr;
  if (config.provider == VornAIProvider::velmoraCredits) {
    const auto balance = extractBillingBalance(&response, object);
    if (balance.hasValue()) {
      notifyBillingUpdate(balance);
    }
  }
  if (object == nullptr) {
    throw VornAIClientError::emptyResponse();
  }
  auto text = aiChatWire::nonStreamingContent(*object);
  if (!text) {
    throw VornAIClientError::emptyResponse();
  }
  return std::move(*text);
}

void VornAIClient::completeInBackground(std::string systemPrompt, std::string userPrompt, VornAIConfig config,
                                        std::optional<std::string> apiKey, Completion done,
                                        std::stop_token stop) const {
  // The job owns copies of the client and the arguments, so the caller may drop its own client
  // right after this call.
  BackgroundWork::shared().start([client = *this, systemPrompt = std::move(systemPrompt),
                                  userPrompt = std::move(userPrompt), config = std::move(config),
                                  apiKey = std::move(apiKey), done = std::move(done), stop = std::move(stop)] {
    std::string answer;
    std::exception_ptr error;
    try {
      answer = client.complete(systemPrompt, userPrompt, config, apiKey, stop);
    } catch (...) {
      error = std::current_exception();
    }
    // On failure the answer is empty and the error set; on success the error is null. The callback
    // runs on the background thread and outside the try block, so it must not throw: an exception
    // leaving the thread ends the process.
    if (done) done(std::move(answer), std::move(error));
  });
}

void VornAIClient::waitForBackgroundWork() { BackgroundWork::shared().wait(); }

VornAITextStream VornAIClient::completeStreaming(std::string systemPrompt, std::string userPrompt, VornAIConfig config,
                                                 std::optional<std::string> apiKey,
                                                 std::function<void()> onReady) const {
  // The job holds its own reference to the channel, so the producer can still write to it after
  // the caller has dropped the stream.
  auto channel = std::make_shared<VornAITextStream::Channel>(std::move(onReady));
  VornAITextStream stream(channel);
  // Nobody joins the producer: dropping the stream stops it, and it ends on
  // its own without making anyone wait.
  BackgroundWork::shared().start([client = *this, channel, systemPrompt = std::move(systemPrompt),
                                  userPrompt = std::move(userPrompt), config = std::move(config),
                                  apiKey = std::move(apiKey)] {
    // No try block is needed around this call, since produce catches what goes wrong and passes it
    // to the channel.
    client.produce(systemPrompt, userPrompt, config, apiKey, *channel);
  });
  return stream;
}

void VornAIClient::produce(const std::string& systemPrompt, const std::string& userPrompt, const VornAIConfig& config,
                           const std::optional<std::string>& apiKey, VornAITextStream::Channel& channel) const {
  const std::stop_token stop = channel.stopToken();
  try {
    // Building the request inside the try block sends a bad address or a missing key to the reader
    // of the stream; completeStreaming itself does not throw for them.
    const VornHttpRequest request = buildRequest(systemPrompt, userPrompt, config, apiKey, true);
    const bool credits = config.provider == VornAIProvider::velmoraCredits;
    const auto dialect = config.provider == VornAIProvider::ollamaLocal
                             ? VornAIStreamDecoder::Dialect::jsonLines
                             : VornAIStreamDecoder::Dialect::serverSentEvents;
    StreamReader reader(channel, dialect, credits);
    session_->stream(request, reader, stop);
    // The stop is tested before the status, because a stopped request may have no status yet and
    // would otherwise look like an empty response.
    if (stop.stop_requested()) {
      channel.finish();
      return;
    }
    if (reader.status == 0) {
      throw VornAIClientError::emptyResponse();
    }
    if (!isSuccess(reader.status)) {
      // A body cut at the cap keeps its text: only a sequence split by the
      // cut is dropped.
      throw parseHTTPError(reader.status, aiChatWire::withoutCutSequence(reader.errorBody));
    }
    // Reads a last line without a line break. This has to come before the piece count is tested,
    // as that line may hold the only text.
    reader.decoder.finish(reader);
    if (stop.stop_requested()) {
      channel.finish();
      return;
    }
    // Without a piece and without the end marker nothing was answered.
    if (!reader.decoder.sawEndMarker() && reader.decoder.pieceCount() == 0) {
      throw VornAIClientError::emptyResponse();
    }
    // The balance is reported once, after the whole body has been read and before the channel
    // ends, so listeners are told before the reader sees the end.
    if (credits && reader.decoder.billing().hasValue()) {
      notifyBillingUpdate(reader.decoder.billing());
    }
    channel.finish();
  } catch (...) {
    // After a stop, an exception is treated as a plain end, since nobody waits for the answer any
    // more.
    if (stop.stop_requested()) {
      channel.finish();
    } else {
      channel.fail(std::current_exception());
    }
  }
}

void VornAIClient::notifyBillingUpdate(const VornAIBillingBalance& balance) const {
  // A callback given to the client takes the place of the shared store; the two are not both told.
  if (onBillingUpdate_) {
    onBillingUpdate_(balance.availableUSD, balance.creditsAvailable);
    return;
  }
  if (const auto store = VornCreditsAccountStore::shared()) {
    store->postLiveBillingBalance(balance.availableUSD, balance.creditsAvailable);
  }
}

VornAIClientError VornAIClient::parseHTTPError(int statusCode, std::string_view data) {
  // Invalid UTF-8 makes the whole text empty. That is why produce first drops a character split by
  // the cap: otherwise one cut character would lose the entire error text.
  const std::string bodyText =
      unicode::isValidUtf8(data) ? std::string(unicode::trimmingWhitespace(data)) : std::string();
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::optional<std::string> app;
  const nlohmann::json parsed = vorn::json::decode(data).value_or(nullptr);
  if (parsed.is_object()) {
    const auto found = parsed.find("error");
    // Stands in when "error" is not an object, so the lookups below need no branch. It is a named
    // value because `error` only refers to it and must not outlive it.
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& error = found != parsed.end() && found->is_object() ? *found : empty;
    // "error" may be the code itself or an object holding it: {"error":"x"} gives "x", and
    // {"error":{"code":"a","type":"b"}} gives "a".
    code = firstString({stringValue(parsed, "error"), stringValue(error, "code"), stringValue(error, "type"),
                        stringValue(parsed, "code")});
    message = firstString({stringValue(parsed, "message"), stringValue(error, "message")});
    app = firstString({stringValue(parsed, "app"), stringValue(error, "app")});
  }
  if (statusCode == 402) {
    const std::string_view marker = "app_budget_exceeded";
    // The marker is also searched for in the raw text, so it is found in a body that is not JSON
    // or that holds it under another key.
    if ((code && unicode::lowercased(*code) == marker) ||
        unicode::lowercased(bodyText).find(marker) != std::string::npos) {
      return VornAIClientError::appBudgetExceeded(std::move(app), std::move(message));
    }
    return VornAIClientError::insufficientCredits(std::move(message));
  }
  // Message, then code, then the raw body. The empty tests are needed because firstString accepts
  // empty strings: {"message":"","error":"not_found"} gives "not_found".
  std::string text = message && !message->empty() ? *message : code && !code->empty() ? *code : bodyText;
  return VornAIClientError::httpError(statusCode, std::string(unicode::graphemePrefix(text, httpErrorTextLimit)));
}

}  // namespace vorn
