#pragma once
// Where the AI services are reached unless the configuration says otherwise:
// the local Ollama and LM Studio servers, the public OpenAI-compatible API,
// the credits gateway's chat path (appended to the gateway's base address)
// and the model catalogue on the maker's web host.

#include <string_view>

namespace vorn::aiEndpoints {

inline constexpr std::string_view ollamaChatURL = "http://127.0.0.1:11434/api/chat";
inline constexpr std::string_view openAIChatURL = "https://api.openai.com/v1/chat/completions";
inline constexpr std::string_view creditsChatPath = "/v1/ai/chat/completions";
inline constexpr std::string_view ollamaBaseURL = "http://127.0.0.1:11434";
inline constexpr std::string_view lmStudioBaseURL = "http://127.0.0.1:1234/v1";
inline constexpr std::string_view modelCatalogURL = "https://velmora.app/api/v1/ai/models.json";

}  // namespace vorn::aiEndpoints
