/*
 * Translates lower-case Linux program and cache folder names into the application identifiers the
 * junk rules compare. Several names may share one identifier, and the lookup is a plain scan of a
 * constant table that needs no setup or locking.
 */
#include "SorvikCore/SystemJunk/LinuxProgramAliases.h"

#include <array>
#include <utility>

namespace sorvik::LinuxProgramAliases {
namespace {

// Command names are cut to 15 bytes by the kernel ("telegram-deskto").
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> aliases{{
    {"google-chrome", "com.google.chrome"},
    {"google-chrome-stable", "com.google.chrome"},
    {"chrome", "com.google.chrome"},
    {"google-chrome-beta", "com.google.chrome.beta"},
    {"chromium", "org.chromium.chromium"},
    {"chromium-browser", "org.chromium.chromium"},
    {"brave", "com.brave.browser"},
    {"brave-browser", "com.brave.browser"},
    {"bravesoftware", "com.brave.browser"},
    {"msedge", "com.microsoft.edgemac"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"microsoft-edge-stable", "com.microsoft.edgemac"},
    {"firefox", "org.mozilla.firefox"},
    {"firefox-esr", "org.mozilla.firefox"},
    {"firefox-bin", "org.mozilla.firefox"},
    {"thunderbird", "org.mozilla.thunderbird"},
    {"opera", "com.operasoftware.opera"},
    {"vivaldi", "com.vivaldi.vivaldi"},
    {"vivaldi-bin", "com.vivaldi.vivaldi"},
    {"code", "com.microsoft.vscode"},
    {"code-oss", "com.microsoft.vscode"},
    {"codium", "com.vscodium"},
    {"cursor", "com.todesktop.230313mzl4w4u92"},
    {"slack", "com.tinyspeck.slackmacgap"},
    {"discord", "com.hnc.discord"},
    {"spotify", "com.spotify.client"},
    {"telegram-desktop", "ru.keepcoder.telegram"},
    {"telegram-deskto", "ru.keepcoder.telegram"},
    {"telegramdesktop", "ru.keepcoder.telegram"},
    {"signal-desktop", "org.whispersystems.signal-desktop"},
    {"zoom", "us.zoom.xos"},
    {"teams", "com.microsoft.teams"},
    {"obsidian", "md.obsidian"},
}};

}  // namespace

// Compares whole names byte by byte, so the caller must lower the case first: "msedge" gives
// "com.microsoft.edgemac", while "MSEdge" or "msedge-dev" gives nothing. The view returned points
// at a string literal and stays valid for the life of the program.
std::optional<std::string_view> bundleIdentifier(std::string_view lowercasedName) {
  for (const auto& [name, identifier] : aliases) {
    if (name == lowercasedName) {
      return identifier;
    }
  }
  // An unknown name is an ordinary result; the caller decides whether to go on with the name
  // itself.
  return std::nullopt;
}

}  // namespace sorvik::LinuxProgramAliases
