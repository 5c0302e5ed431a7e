#pragma once
// Where the chat providers are reached unless the configuration says
// otherwise: the local Ollama server, the public OpenAI-compatible API and the
// credits gateway's chat path (appended to the gateway's base address).

#include <string_view>

namespace vorn::aiEndpoints {

inline constexpr std::string_view ollamaChatURL = "http://127.0.0.1:11434/api/chat";
inline constexpr std::string_view openAIChatURL = "https://api.openai.com/v1/chat/completions";
inline constexpr std::string_view creditsChatPath = "/v1/ai/chat/completions";

}  // namespace vorn::aiEndpoints
