/*
 * Table-driven checks of the functions that decide what the AI settings card says: balance texts,
 * provider tiles, the configuration a provider choice yields, key trimming, and the symbols and
 * tones of notes. They compare plain values in English and Turkish and make no widget or store.
 * Texts that contain the portal's host are built from portalHost(), so a change of host does not
 * break them.
 */
#include "VornKit/Cloud/VornAI/VornAIEndpoints.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAISettingsPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPresenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorn {
namespace {

namespace presenter = VornAISettingsPresenter;

// The card writes the balance as the wallet does: the wallet's functions,
// on the card's cases.
TEST(VornAISettingsPresenterTest, CreditsAndDollarTexts) {
  struct ProfileCase {
    int64_t available;
    int64_t unit;
    const char* english;
    const char* turkish;
    const char* dollars;
  };
  // Credits are the micros divided by the unit and rounded: 12,345,678 / 1000 = 12,345.678,
  // written "12,346 cr". Dollars divide by 1,000,000 whatever the unit is: 12.345678 gives "≈
  // $12.35". A negative balance shows as 0 in both, and a negative unit counts as 1, just as a
  // unit of 0 does.
  const ProfileCase profiles[] = {
      {12'345'678, 1000, "12,346 cr", "12.346 kr", "≈ $12.35"},
      {-5'000'000, 1000, "0 cr", "0 kr", "≈ $0.00"},
      {5, 0, "5 cr", "5 kr", "≈ $0.00"},  // a unit of 0 divides by 1
      {7, -3, "7 cr", "7 kr", "≈ $0.00"},
      {2'500'000, 1000, "2,500 cr", "2.500 kr", "≈ $2.50"},

  };
  for (const ProfileCase& each : profiles) {
    VornCreditAccountProfile profile;
    profile.availableMicros = each.available;
    profile.creditUnitMicros = each.unit;
    EXPECT_EQ(creditsWallet::balanceText(profile, VornLanguage::en), each.english) << each.available;
    EXPECT_EQ(creditsWallet::balanceText(profile, VornLanguage::tr), each.turkish) << each.available;
    EXPECT_EQ(creditsWallet::dollarText(profile), each.dollars) << each.available;
  }
}

TEST(VornAISettingsPresenterTest, ProviderTilesAndChoices) {
  const auto english = presenter::providerTiles(VornLanguage::en);
  const auto turkish = presenter::providerTiles(VornLanguage::tr);
  // Fatal checks, because the loop below indexes both lists from 0 to 2.
  ASSERT_EQ(english.size(), 3U);
  ASSERT_EQ(turkish.size(), 3U);
  struct Tile {
    VornAIProvider provider;
    const char* englishTitle;
    const char* turkishTitle;
    const char* englishSubtitle;
    const char* turkishSubtitle;
    const char* symbol;
  };
  // The last tile keeps pointers into this string, so it has to outlive the table.
  const std::string host(presenter::portalHost());
  const Tile tiles[] = {
      {VornAIProvider::ollamaLocal, "Local Ollama", "Yerel Ollama", "100% Offline", "%100 Çevrimdışı",
       "desktopcomputer"},
      {VornAIProvider::openAI, "OpenAI / BYO Key", "OpenAI / BYO Key", "Your API key", "Kendi anahtarın", "key.fill"},
      {VornAIProvider::velmoraCredits, "Velmora Credits", "Velmora Kredisi", host.c_str(), host.c_str(), "sparkles"},
  };
  for (size_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(english[index].provider, tiles[index].provider);
    EXPECT_EQ(english[index].title, tiles[index].englishTitle);
    EXPECT_EQ(turkish[index].title, tiles[index].turkishTitle);
    EXPECT_EQ(english[index].subtitle, tiles[index].englishSubtitle);
    EXPECT_EQ(turkish[index].subtitle, tiles[index].turkishSubtitle);
    EXPECT_EQ(english[index].symbolName, tiles[index].symbol);
  }

  struct Choice {
    VornAIProvider provider;
    size_t discovered;
    const char* model;
    VornAIModelFilterCategory category;
  };
  // The count of discovered local models matters for the local provider alone: with 0 the filter
  // goes to local, with 1 to installed, while OpenAI with 3 still goes to cloud.
  const Choice choices[] = {
      {VornAIProvider::openAI, 3, "gpt-4o-mini", VornAIModelFilterCategory::cloud},
      {VornAIProvider::velmoraCredits, 0, "velmora-auto", VornAIModelFilterCategory::velmora},
      {VornAIProvider::ollamaLocal, 0, "llama3.2", VornAIModelFilterCategory::local},
      {VornAIProvider::ollamaLocal, 1, "llama3.2", VornAIModelFilterCategory::installed},
  };
  for (const Choice& each : choices) {
    const VornAIProviderChoice choice = presenter::selectProvider(each.provider, each.discovered);
    EXPECT_EQ(choice.config.provider, each.provider);
    EXPECT_EQ(choice.config.model, each.model);
    EXPECT_EQ(choice.config.endpointURL, aiProvider::defaultEndpoint(each.provider));
    EXPECT_EQ(choice.category, each.category) << aiProvider::rawValue(each.provider) << " " << each.discovered;
  }
  // The loop compares against defaultEndpoint, which selectProvider may itself use; this ties the
  // local endpoint to the named constant as well.
  EXPECT_EQ(presenter::selectProvider(VornAIProvider::ollamaLocal, 0).config.endpointURL, aiEndpoints::ollamaChatURL);
}

TEST(VornAISettingsPresenterTest, KeyFieldAndCreditsNote) {
  struct KeyCase {
    const char* typed;
    std::optional<std::string> saved;
  };
  // Blanks are cut at both ends and kept inside: "  sk-abc \n" gives "sk-abc", and "sk a b" stays
  // whole. When nothing remains the result is nullopt, so a caller can tell that there is no key
  // to save.
  const KeyCase keys[] = {{"  sk-abc \n", "sk-abc"}, {"\t\n  ", std::nullopt}, {"", std::nullopt},
                          {"sk a b", "sk a b"}};
  for (const KeyCase& each : keys) {
    EXPECT_EQ(presenter::keyToSave(each.typed), each.saved) << "'" << each.typed << "'";
  }
  EXPECT_EQ(presenter::apiKeyPlaceholder(false, VornLanguage::tr), "sk-…");
  EXPECT_EQ(presenter::apiKeyPlaceholder(true, VornLanguage::tr),
            "Keychain'de kayıtlı — değiştirmek için yeni anahtar girin…");
  EXPECT_EQ(presenter::keySavedFeedback(VornLanguage::tr), "API anahtarı kaydedildi.");
  EXPECT_EQ(presenter::keyRemovedFeedback(VornLanguage::en), "API key removed.");

  const std::string host(presenter::portalHost());
  const VornCreditsProviderNote signedIn = presenter::creditsProviderNote(true, VornLanguage::en);
  EXPECT_EQ(signedIn.symbolName, "checkmark.seal.fill");
  EXPECT_EQ(signedIn.tone, VornChipTone::success);
  EXPECT_EQ(signedIn.text, "Automatically authenticated with your shared " + host + " session token.");
  const VornCreditsProviderNote signedOut = presenter::creditsProviderNote(false, VornLanguage::tr);
  EXPECT_EQ(signedOut.symbolName, "info.circle");
  EXPECT_EQ(signedOut.tone, VornChipTone::accent);
  EXPECT_EQ(signedOut.text, "Yukarıdan " + host + " hesabınızı bağlayın — ayrıca API anahtarı gerekmez.");

  // Covers the four health states, so swapping two tones fails here and not just in the card,
  // where the dot is merely checked against the muted colour.
  EXPECT_EQ(presenter::healthTone(VornCreditsHealthStatus::disconnected), VornChipTone::textMuted);
  EXPECT_EQ(presenter::healthTone(VornCreditsHealthStatus::healthy), VornChipTone::success);
  EXPECT_EQ(presenter::healthTone(VornCreditsHealthStatus::warning), VornChipTone::warning);
  EXPECT_EQ(presenter::healthTone(VornCreditsHealthStatus::critical), VornChipTone::danger);
  EXPECT_EQ(presenter::creditsTitle(VornLanguage::tr), host + " Ortak Kredi & Uygulama Bütçesi");
}

}  // namespace
}  // namespace vorn
