#pragma once
// One catalogued application and one orphaned leftover, as the applications
// list, the smart-care run and the health score receive them, and what a
// search for orphans returns. Plain immutable values; an item's identity is
// its standardised path.

#include "SorvikCore/Models/AppLeftover.h"
#include "SorvikCore/Uninstaller/AppBinaryArchitecture.h"
#include "SorvikCore/Uninstaller/ApplicationIdentity.h"
#include "VornKit/Utilities/Date.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

using vorn::Date;

struct InstalledAppInfo {
  // Standardises `url`, sets `id` to it and clamps both byte counts to at
  // least 0.
  InstalledAppInfo(std::string url, std::string name, std::string bundleIdentifier, std::string version,
                   AppBinaryArchitecture architecture, int64_t nonNativeSliceBytes, int64_t appSizeBytes,
                   std::optional<Date> lastUsedDate, bool isRunning, bool isUserFolderApp,
                   InstalledAppKind kind = InstalledAppKind::appBundle, bool lastUseHiddenByNoatime = false,
                   std::string icon = {});

  std::string id;
  std::string url;  // the application's folder (or file) path
  std::string name;
  std::string bundleIdentifier;
  std::string version;  // "—" when none is known
  AppBinaryArchitecture architecture;
  int64_t nonNativeSliceBytes;
  int64_t appSizeBytes;
  // The last use; where that is unknown, the newest change inside the
  // application (see `lastUseHiddenByNoatime`).
  std::optional<Date> lastUsedDate;
  bool isRunning;
  bool isUserFolderApp;  // lies inside the user's home folder
  InstalledAppKind kind;
  // The file system holding the application is mounted "noatime": it keeps
  // no access times, so `lastUsedDate` is the newest change instead.
  bool lastUseHiddenByNoatime;
  // The icon its desktop entry names (ApplicationIcon); empty for none.
  std::string icon;

  // Whole calendar days from `lastUsedDate` to `now` (local time), never
  // below 0; nothing without a date.
  std::optional<int64_t> daysSinceLastUsed(Date now = std::chrono::system_clock::now()) const;
  // 90 days or more without use; false without a date.
  bool isUnusedOver90Days(Date now = std::chrono::system_clock::now()) const;

  friend bool operator==(const InstalledAppInfo&, const InstalledAppInfo&) = default;
};

struct OrphanedLeftoverItem {
  // Standardises `url`, sets `id` to it and clamps the size to at least 0.
  OrphanedLeftoverItem(std::string name, AppLeftoverCategory category, std::string url, int64_t sizeBytes,
                       std::optional<Date> modificationDate);

  std::string id;
  // The file name as listed; for what a program that is gone left (its
  // desktop entry and its data), the name its entry gives it.
  std::string name;
  AppLeftoverCategory category;
  std::string url;
  int64_t sizeBytes;
  std::optional<Date> modificationDate;

  friend bool operator==(const OrphanedLeftoverItem&, const OrphanedLeftoverItem&) = default;
};

// What one search for orphaned leftovers returns: the items, largest first,
// and the places it could not read, in path order, each once: an orphan
// folder it could not list (its orphans are missing) and an item measured
// only in part (counted short, or left out under the smallest size).
struct OrphanedLeftoverScanResult {
  std::vector<OrphanedLeftoverItem> items;
  std::vector<UnreadablePlace> unreadablePlaces{};

  friend bool operator==(const OrphanedLeftoverScanResult&, const OrphanedLeftoverScanResult&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::InstalledAppInfo> {
  size_t operator()(const sorvik::InstalledAppInfo& app) const noexcept;
};

template <>
struct std::hash<sorvik::OrphanedLeftoverItem> {
  size_t operator()(const sorvik::OrphanedLeftoverItem& item) const noexcept;
};
