#pragma once
// The extension part of a protection scan: every extension installed in a
// browser profile, with the requested permissions that give it broad power
// over the user's browsing (all sites, cookies, debugging, native programs
// and the like) and the severity they add up to. Chromium-family profiles
// keep one folder per extension with a version folder and its
// "manifest.json"; Firefox keeps its add-ons in the profile's
// "extensions.json", whose recorded paths are believed only inside the
// profile: an add-on that would lie outside it, links resolved, is left
// out. Every other extension is reported, also those without risky
// permissions; unreadable or malformed files are skipped, and a folder that
// cannot be listed or a manifest or registry that cannot be read is noted
// with the reason (UnreadablePlaceNotes) when the caller asks. Reads only;
// runs on the calling thread.

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Protection/BrowserExtensionFinding.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

enum class ExtensionStoreKind { chromium, firefox };

struct BrowserExtensionRoot {
  std::string browserName;
  std::string folder;  // Chromium: the profile's "Extensions" folder; Firefox: the profile folder
  ExtensionStoreKind store = ExtensionStoreKind::chromium;

  friend bool operator==(const BrowserExtensionRoot&, const BrowserExtensionRoot&) = default;
};

namespace BrowserExtensionAudit {

// The 12 permissions that count as risky.
const std::set<std::string>& riskyExtensionPermissions();

// The distinct risky ones among `requested`, sorted in plain character order.
std::vector<std::string> riskyPermissions(const std::vector<std::string>& requested);

// `high` for debugging, native messaging, or cookies with all sites over
// http or https (not "*://*/*"); else `medium` for two or more, `low` for
// one, `info` for none.
ThreatSeverity severity(const std::vector<std::string>& riskyPermissions);

// The message a manifest name "__MSG_<key>__" stands for, from the "en",
// "en_US" or "tr" locale of the version folder; letter case of the key is
// ignored when no exact key exists.
std::optional<std::string> resolveLocalizedExtensionName(std::string_view key, const std::string& extensionDir);

// All roots in order, then sorted: higher severity first, then by name as a
// file browser orders names (the browser takes no part).
std::vector<BrowserExtensionFinding> scan(const std::vector<BrowserExtensionRoot>& roots,
                                          std::vector<UnreadablePlace>* unreadable = nullptr);

}  // namespace BrowserExtensionAudit
}  // namespace sorvik
