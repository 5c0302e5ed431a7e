#pragma once
// Sends one system prompt and one user prompt to the provider a VornAIConfig
// names and returns the answer, whole (complete) or piece by piece
// (completeStreaming). Ollama is spoken in its own chat dialect, the OpenAI-
// compatible endpoints and the credits gateway in the chat-completions
// dialect; the gateway's payment refusals become the credit errors and the
// live balance it reports is passed on.
//
// Keys and tokens: a caller's key goes to the endpoint the caller chose; the
// saved credit token only to the origin (scheme, host, port) of the gateway
// it was saved for. Either travels only over https, or plain http to this
// machine, and never with a control character in it. Nothing is logged.
//
// The client keeps nothing between calls and may be used from many threads
// at once. complete() blocks its calling thread; a GUI uses
// completeInBackground() or completeStreaming(), which return at once and
// work on a thread of their own.

#include "VornKit/Cloud/VornAI/VornAIChatWire.h"
#include "VornKit/Cloud/VornAI/VornAIClientError.h"
#include "VornKit/Cloud/VornAI/VornAIConfig.h"
#include "VornKit/Cloud/VornAI/VornAITextStream.h"
#include "VornKit/Cloud/VornHttpSession.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vorn {

class VornCreditsAccountManager;

// The time limits of a chat request. Idle: the longest wait for the next
// byte; total: the whole exchange.
struct VornAIClientLimits {
  std::chrono::milliseconds wholeIdle{std::chrono::seconds(90)};
  std::chrono::milliseconds wholeTotal{std::chrono::minutes(10)};
  std::chrono::milliseconds streamIdle{std::chrono::seconds(180)};
  std::chrono::milliseconds streamTotal{std::chrono::minutes(30)};
};

class VornAIClient {
 public:
  // Runs on the calling or producing thread; the client waits for it.
  using BillingUpdate = std::function<void(std::optional<double> availableUSD, std::optional<double> creditsAvailable)>;

  using Limits = VornAIClientLimits;

  // Without `onBillingUpdate`, balances go to the shared credits account
  // store (on its own thread), when one is installed.
  VornAIClient(std::shared_ptr<VornHttpSession> session, std::shared_ptr<VornCreditsAccountManager> accountManager,
               BillingUpdate onBillingUpdate = {}, Limits limits = {});

  // The answer text. Throws VornAIClientError, VornHttpTransferError (a
  // transport failure, a time limit, or `stop`), or the JSON library's error
  // when a prompt is no valid UTF-8.
  std::string complete(std::string_view systemPrompt, std::string_view userPrompt, const VornAIConfig& config,
                       const std::optional<std::string>& apiKey, std::stop_token stop = {}) const;

  // complete() on a thread of its own; `done` runs there with the answer, or
  // with the error and an empty answer. Nobody waits for that thread.
  using Completion = std::function<void(std::string answer, std::exception_ptr error)>;
  void completeInBackground(std::string systemPrompt, std::string userPrompt, VornAIConfig config,
                            std::optional<std::string> apiKey, Completion done, std::stop_token stop = {}) const;

  // The pieces of the answer. The stream ends with the errors complete()
  // throws, except that a stop ends it normally. `onReady` runs on the
  // producing thread whenever the stream has something new.
  VornAITextStream completeStreaming(std::string systemPrompt, std::string userPrompt, VornAIConfig config,
                                     std::optional<std::string> apiKey, std::function<void()> onReady = {}) const;

  // Waits until every thread started by completeInBackground() or
  // completeStreaming() has ended, in any client. Nothing else waits for
  // them, so a host calls this before it leaves main(): a thread that is
  // still winding down must not meet the process's static objects being
  // destroyed. Streams that are still read keep their threads alive: cancel
  // them first.
  static void waitForBackgroundWork();

  // The error for an answer outside 200-299.
  static VornAIClientError parseHTTPError(int statusCode, std::string_view data);
  // The balance of an answer: the object's "velmora_billing" first, then the
  // response's headers.
  static VornAIBillingBalance extractBillingBalance(const VornHttpResponse* http, const nlohmann::json* jsonObject) {
    return aiChatWire::billingBalance(http, jsonObject);
  }

  // The longest error body read from a stream.
  static constexpr size_t maximumStreamErrorBytes = 8192;

 private:
  VornHttpRequest buildRequest(std::string_view systemPrompt, std::string_view userPrompt, const VornAIConfig& config,
                               const std::optional<std::string>& apiKey, bool stream) const;
  void notifyBillingUpdate(const VornAIBillingBalance& balance) const;
  void produce(const std::string& systemPrompt, const std::string& userPrompt, const VornAIConfig& config,
               const std::optional<std::string>& apiKey, VornAITextStream::Channel& channel) const;

  std::shared_ptr<VornHttpSession> session_;
  std::shared_ptr<VornCreditsAccountManager> accountManager_;
  BillingUpdate onBillingUpdate_;
  Limits limits_;
};

}  // namespace vorn
