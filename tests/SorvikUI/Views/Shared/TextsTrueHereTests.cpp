// The texts the panels show say what happens on this system: none names a
// facility it does not have (purgeable space, wired memory, cloud copies
// among the junk, property-list files, Application Support, sandbox
// containers, application bundles), in English or in Turkish.

#include "SorvikApp/Views/Applications/ApplicationsPresenter.h"
#include "SorvikApp/Views/Junk/SystemJunkPresenter.h"
#include "SorvikApp/Views/Performance/PerformancePresenter.h"
#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"
#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Performance/MemoryTelemetrySnapshot.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using vorn::VornLanguage;

struct ShownText {
  const char* where;
  std::function<QString(VornLanguage)> text;
  // What it says instead, in English and in Turkish.
  const char* english;
  const char* turkish;
};

QString q(const std::string& text) { return QString::fromStdString(text); }

std::vector<ShownText> shownTexts() {
  const MemoryTelemetrySnapshot memory(16'000'000'000, 8'000'000'000, 0, 1'000'000'000, 0, 8'000'000'000, 0, 0,
                                       MemoryPressureLevel::nominal, {});
  return {
      {"the Smart Care storage card", [](VornLanguage l) { return SmartCarePresenter::storageTitle(l); },
       "Storage & Free Space", "Depolama & Boş Alan"},
      {"the memory pill of the kernel's share",
       [memory](VornLanguage l) { return PerformancePresenter::memoryPills(memory, l)[1].title; }, "Kernel",
       "Çekirdek"},
      {"the junk header's title", [](VornLanguage l) { return q(SystemJunkPresenter::headerTitle(l)); },
       "System, Browser, AI & Log Junk Cleaner", "Sistem, Tarayıcı, AI ve Log Çöp Temizleyici"},
      {"the junk header's line", [](VornLanguage l) { return q(SystemJunkPresenter::headerSubtitle(l)); },
       "Includes User/Browser/Electron caches, logs, installers, Trash, Ollama/HuggingFace & crash reports",
       "Kullanıcı/Tarayıcı/Electron önbellekleri, loglar, kurucular, Çöp, Ollama/HuggingFace ve çökme raporları "
       "dahil"},
      {"the junk scan's progress line", [](VornLanguage l) { return q(SystemJunkPresenter::scanningText(l)); },
       "Scanning System Caches, Crash Logs, AI Models & Old Installers…",
       "Sistem Önbellekleri, Çökme Logları, AI Modelleri ve Eski Kurucular Taranıyor…"},
      {"the junk panel's first-run title", [](VornLanguage l) { return q(SystemJunkPresenter::emptyTitle(false, l)); },
       "Deep System, Browser, AI & Log Junk Scanner", "Derin Sistem, Tarayıcı, AI ve Log Çöp Tarayıcısı"},
      {"the junk panel's first-run text", [](VornLanguage l) { return q(SystemJunkPresenter::emptyDescription(l)); },
       "Safely scans user app caches, Chromium/Electron shader caches, diagnostic logs and crash reports, leftover "
       ".deb/.rpm/.AppImage installers, the Trash, and Ollama/HuggingFace models.",
       "Kullanıcı uygulama önbellekleri, Chromium/Electron GPU önbellekleri, tanılama ve çökme logları, eski "
       ".deb/.rpm/.AppImage kurucuları, Çöp ve Ollama/HuggingFace modellerini güvenle tarar."},
      {"a leftover in the data folder",
       [](VornLanguage l) { return q(displayName(AppLeftoverCategory::applicationSupport, l)); }, "Application Data",
       "Uygulama Verisi"},
      {"a leftover in a Flatpak sandbox",
       [](VornLanguage l) { return q(displayName(AppLeftoverCategory::containers, l)); }, "Flatpak Sandboxes",
       "Flatpak Korumalı Alanları"},
      {"the inspector's invitation", [](VornLanguage l) { return ApplicationsPresenter::inspectorDropText(l); },
       "Drag & drop an application here (an AppImage file or an installed Flatpak application's folder) to read its "
       "identifier and preview matching leftovers in ~/.config, ~/.cache, ~/.local/share and ~/.var/app.",
       "Kimliğini okumak ve ~/.config, ~/.cache, ~/.local/share ile ~/.var/app içindeki artıklarını önizlemek için "
       "bir uygulamayı (AppImage dosyası ya da kurulu Flatpak uygulamasının klasörü) buraya bırakın."},
  };
}

TEST(TextsTrueHereTest, NoTextNamesAFacilityThisSystemHasNot) {
  const char* const absent[] = {"Purgeable", "Temizlenebilir", "Wired", "cloud", "Cloud", "Bulut", "bulut",
                                "Plist", "plist", "Application Support", "Uygulama Desteği", "Sandbox Containers",
                                "Kapsayıcı", ".app bundle", ".app paketi"};
  for (const ShownText& shown : shownTexts()) {
    SCOPED_TRACE(shown.where);
    const QString english = shown.text(VornLanguage::en);
    const QString turkish = shown.text(VornLanguage::tr);
    EXPECT_EQ(english.toStdString(), shown.english);
    EXPECT_EQ(turkish.toStdString(), shown.turkish);
    for (const char* word : absent) {
      EXPECT_FALSE(english.contains(QString::fromUtf8(word))) << word;
      EXPECT_FALSE(turkish.contains(QString::fromUtf8(word))) << word;
    }
  }
}

}  // namespace
}  // namespace sorvik
