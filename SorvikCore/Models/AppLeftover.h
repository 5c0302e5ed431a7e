#pragma once
// What an application leaves behind: the twelve places a leftover can lie,
// one leftover file or folder, and an application bundle with its leftovers.
// Plain values; a leftover's identity is the standardised path of its URL.

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/Date.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

using vorn::Date;

enum class AppLeftoverCategory {
  applicationSupport,
  caches,
  preferences,
  logs,
  containers,
  groupContainers,
  savedState,
  httpStorages,
  webKit,
  launchAgents,
  applicationScripts,
  cookies,
};

// Every category, in table order.
const std::array<AppLeftoverCategory, 12>& allAppLeftoverCategories();

std::string_view rawValue(AppLeftoverCategory category);
// Exact and case-sensitive; nothing for any other text.
std::optional<AppLeftoverCategory> appLeftoverCategoryFromRawValue(std::string_view raw);
std::string displayName(AppLeftoverCategory category, vorn::VornLanguage language);

// Who else uses a leftover's place: another installed application (by its
// name, else its identifier) or a package of the system. Such a place is
// listed for the user to review and never selected for removal by itself.
struct LeftoverSharing {
  enum class Owner { application, package };
  Owner owner = Owner::application;
  std::string name;

  friend bool operator==(const LeftoverSharing&, const LeftoverSharing&) = default;
};

// "Also used by <name>" (an application) or "Also used by the system
// package <name>", in `language`.
std::string sharingNote(const LeftoverSharing& sharing, vorn::VornLanguage language);

struct AppLeftoverItem {
  // `id` is the standardised path of `url`.
  AppLeftoverItem(std::string url, AppLeftoverCategory category, int64_t sizeBytes,
                  std::optional<Date> modificationDate);

  std::string id;
  std::string url;  // as passed in
  AppLeftoverCategory category;
  // What removing the place alone frees (RemovalFigure::freedAlone of
  // `blocks`).
  int64_t sizeBytes = 0;
  std::optional<Date> modificationDate;
  // Set when another application or a package uses the place too.
  std::optional<LeftoverSharing> sharedWith{};
  // What the place holds as its removal counts it, so that an uninstall of
  // several places is figured as one removal; `sizeBytes` of its own when
  // made without a measurement.
  PlaceBlocks blocks = PlaceBlocks::ofOwnBytes(sizeBytes);

  // Takes the place's measurement: `blocks`, and `sizeBytes` from it.
  void setBlocks(PlaceBlocks measured);

  friend bool operator==(const AppLeftoverItem&, const AppLeftoverItem&) = default;
};

struct AppBundleReport {
  std::string appURL;  // the bundle's path
  std::string appName;
  std::string bundleIdentifier;
  // What removing the application alone frees (RemovalFigure::freedAlone
  // of `appBlocks`).
  int64_t appSizeBytes = 0;
  std::vector<AppLeftoverItem> leftovers;
  // The ids of the leftovers that start the application (its desktop
  // entries): an uninstall takes them along, a reset keeps them, as it
  // keeps the application.
  std::vector<std::string> desktopEntryIDs;
  // The icon its desktop entry names (a theme name or an image file);
  // empty for none.
  std::string icon{};
  // The places the scan could not read, in path order, each once: a
  // leftover folder it could not list (its leftovers are missing), and a
  // leftover or the application measured only in part (counted short).
  std::vector<UnreadablePlace> unreadablePlaces{};
  // What the application holds as its removal counts it; `appSizeBytes` of
  // its own when made without a measurement.
  PlaceBlocks appBlocks = PlaceBlocks::ofOwnBytes(appSizeBytes);

  // What removing every leftover together frees (0 for none).
  int64_t totalLeftoverBytes() const;
  // What removing the application and the leftovers whose ids `take`
  // accepts frees together: an uninstall's or a reset's figure.
  template <typename Take>
  int64_t freedByRemoving(bool withApplication, Take&& take) const {
    RemovalTally removal;
    if (withApplication) {
      removal.add(appBlocks);
    }
    for (const AppLeftoverItem& leftover : leftovers) {
      if (take(leftover)) {
        removal.add(leftover.blocks);
      }
    }
    return removal.bytes();
  }
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::AppLeftoverItem> {
  size_t operator()(const sorvik::AppLeftoverItem& item) const noexcept;
};
