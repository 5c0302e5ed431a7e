/*
 * Compares provider names, endpoints, stored configurations and error messages with literal
 * tables, so a changed text or raw value shows up as a failed row. Raw values link the first two
 * parts: a configuration is stored with its provider's raw value and can be decoded only if that
 * value is known exactly. Defaults come from the provider and fill in only arguments left out when
 * a configuration is made. The endpoint test writes to the standard user defaults, which outlive a
 * single test, and removes its key at the end. The other tests work on values alone and can run in
 * any order.
 */
#include "VornKit/Cloud/VornAI/VornAIClientError.h"
#include "VornKit/Cloud/VornAI/VornAIConfig.h"
#include "VornKit/Cloud/VornAI/VornAIProvider.h"
#include "VornKit/Platform/VornUserDefaults.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;

// Checks the conversions in both directions against one table whose row order is also the expected
// order of allCases().
TEST(AIProviderTest, CasesRawValuesNamesAndModels) {
  struct Row {
    VornAIProvider provider;
    const char* raw;
    const char* english;
    const char* turkish;
    const char* model;
  };
  const Row rows[] = {
      {VornAIProvider::ollamaLocal, "ollamaLocal", "Local Ollama (100% Offline)", "Yerel Ollama (%100 Çevrimdışı)",
       "llama3.2"},
      {VornAIProvider::openAI, "openAI", "OpenAI-Compatible (BYO Key)", "OpenAI Uyumlu (Kendi Anahtarın)",
       "gpt-4o-mini"},
      {VornAIProvider::velmoraCredits, "velmoraCredits", "Velmora Credits (account.velmora.app)",
       "Velmora Kredisi (account.velmora.app)", "velmora-auto"},
  };
  // Has to stop the test on failure, as the loop uses the same index for both lists. It also means
  // that a new provider needs a row here.
  ASSERT_EQ(aiProvider::allCases().size(), std::size(rows));
  for (size_t index = 0; index < std::size(rows); ++index) {
    const Row& row = rows[index];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(aiProvider::allCases()[index], row.provider);
    EXPECT_EQ(aiProvider::rawValue(row.provider), row.raw);
    EXPECT_EQ(aiProvider::fromRawValue(row.raw), row.provider);
    EXPECT_EQ(aiProvider::displayName(row.provider, VornLanguage::en), row.english);
    EXPECT_EQ(aiProvider::displayName(row.provider, VornLanguage::tr), row.turkish);
    EXPECT_EQ(aiProvider::defaultModel(row.provider), row.model);
  }
  // Raw values match only as a whole: a shortened name, different capitals, an empty text and a
  // trailing space are all refused.
  for (const char* other : {"ollama", "OpenAI", "", "velmoraCredits "}) {
    EXPECT_FALSE(aiProvider::fromRawValue(other)) << other;
  }
}

// Calls the same function again after changing the setting or the environment; an address
// remembered from the first call would fail the second comparison.
TEST(AIProviderTest, CreditsEndpointFollowsTheGatewayAddressOnEveryRead) {
  EXPECT_EQ(aiProvider::defaultEndpoint(VornAIProvider::ollamaLocal), "http://127.0.0.1:11434/api/chat");
  EXPECT_EQ(aiProvider::defaultEndpoint(VornAIProvider::openAI), "https://api.openai.com/v1/chat/completions");
  {
    // The environment goes before the stored setting, so it has to be cleared for the stored
    // address to be seen.
    const ScopedEnvironment gateway("VELMORA_API_URL", std::nullopt);
    VornUserDefaults::standard().set("com.velmora.creditsGatewayURL", "https://stored.example/");
    EXPECT_EQ(aiProvider::defaultEndpoint(VornAIProvider::velmoraCredits),
              "https://stored.example/v1/ai/chat/completions");
    VornUserDefaults::standard().set("com.velmora.creditsGatewayURL", "https://changed.example");
    EXPECT_EQ(aiProvider::defaultEndpoint(VornAIProvider::velmoraCredits),
              "https://changed.example/v1/ai/chat/completions");
  }
  {
    // Outer spaces and both closing slashes go, and this address wins although the stored one is
    // still set.
    const ScopedEnvironment gateway("VELMORA_API_URL", " https://env.example// ");
    EXPECT_EQ(aiProvider::defaultEndpoint(VornAIProvider::velmoraCredits),
              "https://env.example/v1/ai/chat/completions");
  }
  // Other code in this process reads the same defaults, so the key is removed to keep the test
  // address from reaching it.
  VornUserDefaults::standard().remove("com.velmora.creditsGatewayURL");
}

TEST(AIConfigTest, MissingValuesTakeTheDefaultsAndGivenOnesStayAsTheyAre) {
  const auto local = VornAIConfig::make(VornAIProvider::ollamaLocal);
  EXPECT_EQ(local.endpointURL, "http://127.0.0.1:11434/api/chat");
  EXPECT_EQ(local.model, "llama3.2");

  // An empty text is a given value and not a missing one, so it does not bring back the default
  // endpoint. The model keeps its outer spaces, as nothing is trimmed here.
  const auto empty = VornAIConfig::make(VornAIProvider::openAI, "", " my-model ");
  EXPECT_EQ(empty.endpointURL, "");
  EXPECT_EQ(empty.model, " my-model ");
}

// Encoding and decoding must agree, since a stored configuration is read back through decode().
TEST(AIConfigTest, CodesAsExactlyThreeKeysAndDecodesOnlyCompleteValues) {
  const VornAIConfig config{VornAIProvider::velmoraCredits, "https://gw.example/v1/ai/chat/completions", "m"};
  const auto encoded = config.encoded();
  EXPECT_EQ(encoded, nlohmann::json::parse(R"({"provider":"velmoraCredits",
      "endpointURL":"https://gw.example/v1/ai/chat/completions","model":"m"})"));
  EXPECT_EQ(VornAIConfig::decode(encoded), config);
  // An unknown key is ignored and empty texts count as complete, so only the presence and the type
  // of the three keys matter.
  EXPECT_EQ(VornAIConfig::decode(nlohmann::json::parse(R"({"provider":"openAI","endpointURL":"","model":"",
      "extra":1})")),
            (VornAIConfig{VornAIProvider::openAI, "", ""}));

  // The rows have one defect each: an unknown provider, a key left out (model, endpoint, then
  // provider), a null, a number in place of text, and a list in place of an object. None is
  // repaired with a default, although make() would supply one for a missing endpoint or model.
  const char* undecodable[] = {
      R"({"provider":"ollama","endpointURL":"http://127.0.0.1:11434/api/chat","model":"llama3.2"})",
      R"({"provider":"ollamaLocal","endpointURL":"http://127.0.0.1:11434/api/chat"})",
      R"({"provider":"ollamaLocal","model":"llama3.2"})",
      R"({"endpointURL":"x","model":"y"})",
      R"({"provider":"ollamaLocal","endpointURL":"x","model":null})",
      R"({"provider":"ollamaLocal","endpointURL":7,"model":"y"})",
      R"(["ollamaLocal","x","y"])",
  };
  for (const char* text : undecodable) {
    // The texts are valid JSON, since parse() would throw otherwise, so the refusal comes from
    // decode() itself.
    EXPECT_FALSE(VornAIConfig::decode(nlohmann::json::parse(text))) << text;
  }
}

TEST(AIClientErrorTest, MessagesInEnglishAndTurkish) {
  struct Row {
    const char* name;
    VornAIClientError error;
    const char* english;
    const char* turkish;
  };
  // Messages from a server are treated in two ways. The HTTP error keeps its text untouched, so "
  // busy " leaves two spaces after the colon. Credit and limit errors trim theirs and add it in
  // brackets, "  balance 0\n" becoming (balance 0), and leave the brackets out when nothing but
  // white space remains. A blank application name gives way to a general phrase, so the sentence
  // never starts with a gap.
  const Row rows[] = {
      {"invalid endpoint", VornAIClientError::invalidEndpoint(), "Invalid AI endpoint URL.",
       "Geçersiz AI uç noktası adresi."},
      {"missing key", VornAIClientError::missingAPIKey(),
       "API key or Velmora credit token is required for this provider.",
       "Bu sağlayıcı için API anahtarı veya Velmora kredi jetonu gereklidir."},
      {"empty response", VornAIClientError::emptyResponse(), "Provider returned an empty response.",
       "Sağlayıcı boş yanıt döndürdü."},
      {"http error, message kept as it stands", VornAIClientError::httpError(503, " busy "), "HTTP 503:  busy ",
       "HTTP 503:  busy "},
      {"blank credit message", VornAIClientError::insufficientCredits(" \n\t"),
       "Insufficient Velmora Credits. Top up at account.velmora.app/en/credits or switch to your own API key / "
       "local Ollama.",
       "Velmora Krediniz yetersiz. account.velmora.app/kredi üzerinden kredi yükleyebilir veya kendi API "
       "anahtarınıza / yerel Ollama'ya geçebilirsiniz."},
      {"credit message", VornAIClientError::insufficientCredits("  balance 0\n"),
       "Insufficient Velmora Credits. Top up at account.velmora.app/en/credits or switch to your own API key / "
       "local Ollama. (balance 0)",
       "Velmora Krediniz yetersiz. account.velmora.app/kredi üzerinden kredi yükleyebilir veya kendi API "
       "anahtarınıza / yerel Ollama'ya geçebilirsiniz. (balance 0)"},
      {"blank application name", VornAIClientError::appBudgetExceeded("  ", std::nullopt),
       "This app reached its Velmora credit spending limit. Increase or remove the limit from the Credits menu or "
       "account.velmora.app/en/usage, or switch to your own API key / local Ollama.",
       "Bu uygulama için belirlediğiniz Velmora kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden "
       "veya account.velmora.app/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel "
       "Ollama'ya geçebilirsiniz."},
      {"named application with message", VornAIClientError::appBudgetExceeded(" Sorvik ", " daily cap "),
       "Sorvik reached its Velmora credit spending limit. Increase or remove the limit from the Credits menu or "
       "account.velmora.app/en/usage, or switch to your own API key / local Ollama. (daily cap)",
       "Sorvik için belirlediğiniz Velmora kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya "
       "account.velmora.app/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel "
       "Ollama'ya geçebilirsiniz. (daily cap)"},
      {"insecure endpoint", VornAIClientError::insecureEndpoint(),
       "This AI endpoint must use https to receive a key or credit token.",
       "Bu AI uç noktası anahtar veya kredi jetonu alabilmek için https kullanmalıdır."},
      {"unusable key", VornAIClientError::invalidAPIKey(),
       "The API key or credit token contains characters that cannot be sent.",
       "API anahtarı veya kredi jetonu gönderilemeyen karakterler içeriyor."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.error.localizedDescription(VornLanguage::en), row.english);
    EXPECT_EQ(row.error.localizedDescription(VornLanguage::tr), row.turkish);
    // what() carries the English text whatever language is shown to the user. It returns a
    // character pointer, so the contents are compared and not the addresses.
    EXPECT_STREQ(row.error.what(), row.english);
  }
}

// The pairs differ in one respect at a time, so a part left out of the comparison would make one
// of them equal.
TEST(AIClientErrorTest, EqualityComparesCaseAndPayloads) {
  EXPECT_EQ(VornAIClientError::httpError(500, "x"), VornAIClientError::httpError(500, "x"));
  EXPECT_NE(VornAIClientError::httpError(500, "x"), VornAIClientError::httpError(502, "x"));
  EXPECT_NE(VornAIClientError::appBudgetExceeded("A", "m"), VornAIClientError::appBudgetExceeded("B", "m"));
  // No message and an empty message are different payloads, even though a blank one adds nothing
  // to the displayed text.
  EXPECT_NE(VornAIClientError::insufficientCredits(std::nullopt), VornAIClientError::insufficientCredits(""));
  // Neither of these carries a payload, so the case alone has to tell them apart.
  EXPECT_NE(VornAIClientError::missingAPIKey(), VornAIClientError::emptyResponse());
}

}  // namespace
}  // namespace vorn
