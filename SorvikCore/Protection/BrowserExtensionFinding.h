#pragma once
// One installed browser extension with the permissions it asks for that
// give it power over the user's browsing, and the severity they add up to.
// Its `id` is browser name, ":", extension identifier, ":", version. A plain
// value.

#include "SorvikCore/Protection/ThreatSeverity.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct BrowserExtensionFinding {
  // Standardises `url` and derives `id`.
  BrowserExtensionFinding(std::string browserName, std::string extensionName, std::string extensionID,
                          std::string version, std::string_view url, std::vector<std::string> riskyPermissions,
                          ThreatSeverity severity);

  std::string id;
  std::string browserName;    // "Google Chrome"
  std::string extensionName;  // from the manifest, localised where it names a message
  std::string extensionID;
  std::string version;
  std::string url;                            // the extension's own folder (or package file), standardised
  std::vector<std::string> riskyPermissions;  // sorted ascending
  ThreatSeverity severity;

  friend bool operator==(const BrowserExtensionFinding&, const BrowserExtensionFinding&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::BrowserExtensionFinding> {
  size_t operator()(const sorvik::BrowserExtensionFinding& finding) const noexcept;
};
