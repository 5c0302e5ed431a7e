/*
 * Ties seven small enumerations to fixed texts and back again. Each enumeration has one constexpr
 * table pairing its cases with strings, and the free functions below only forward to that table:
 * one gives the text of a case, one looks a case up by its text, one lists the cases. A value that
 * leaves as text through rawValue comes back through the matching FromRawValue function, which may
 * find nothing. There is no mutable state and no order of calls to keep, but an enumeration, its
 * table and the count in its list function have to change together.
 */
#pragma once
// The choices the feature panels keep in the workspace: the page of the
// Applications and Protection tabs, the filter of the application list, the
// mode of the Duplicates tab, the order of the large-file list, and how the
// disk map and the exact duplicates are drawn. Plain enumerations whose raw
// value and identity are the case name; the panels label them.

#include "SorvikApp/ViewModels/RawValueTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

// A new case needs more than its name here: a row in the matching table, that table's count, and
// the array size returned by the matching list function. No switch runs over these enumerations in
// this header, so the compiler does not point out a case left without a row.
enum class ApplicationsSubMode { installedApps, ghostLeftovers, bundleInspector };
enum class ProtectionSubMode { threatsAndPosture, browserExtensions, privacyTraces };
enum class AppFilterMode { all, unused90d, universal, intel, running };
enum class DuplicateSubMode { exactSHA256, similarPhotos };
enum class LargeFileSortOrder { largest, oldest };
enum class DiskMapVisualStyle { sunburst, treemap };
enum class DuplicateDisplayStyle { tree, groups };

// The number in the type is the number of rows. The rows stand in the order of the enumerators,
// which the list functions below rely on for their promise of declaration order. Each text is
// written out by hand, so renaming an enumerator leaves its string as it was.
inline constexpr RawValueTable<ApplicationsSubMode, 3> applicationsSubModeValues{{{
    {ApplicationsSubMode::installedApps, "installedApps"},
    {ApplicationsSubMode::ghostLeftovers, "ghostLeftovers"},
    {ApplicationsSubMode::bundleInspector, "bundleInspector"},
}}};
inline constexpr RawValueTable<ProtectionSubMode, 3> protectionSubModeValues{{{
    {ProtectionSubMode::threatsAndPosture, "threatsAndPosture"},
    {ProtectionSubMode::browserExtensions, "browserExtensions"},
    {ProtectionSubMode::privacyTraces, "privacyTraces"},
}}};
// The table with the most rows: five cases, so the count is 5 here and again in
// allAppFilterModes().
inline constexpr RawValueTable<AppFilterMode, 5> appFilterModeValues{{{
    {AppFilterMode::all, "all"},
    {AppFilterMode::unused90d, "unused90d"},
    {AppFilterMode::universal, "universal"},
    {AppFilterMode::intel, "intel"},
    {AppFilterMode::running, "running"},
}}};
inline constexpr RawValueTable<DuplicateSubMode, 2> duplicateSubModeValues{{{
    {DuplicateSubMode::exactSHA256, "exactSHA256"},
    {DuplicateSubMode::similarPhotos, "similarPhotos"},
}}};
inline constexpr RawValueTable<LargeFileSortOrder, 2> largeFileSortOrderValues{{{
    {LargeFileSortOrder::largest, "largest"},
    {LargeFileSortOrder::oldest, "oldest"},
}}};
inline constexpr RawValueTable<DiskMapVisualStyle, 2> diskMapVisualStyleValues{{{
    {DiskMapVisualStyle::sunburst, "sunburst"},
    {DiskMapVisualStyle::treemap, "treemap"},
}}};
inline constexpr RawValueTable<DuplicateDisplayStyle, 2> duplicateDisplayStyleValues{{{
    {DuplicateDisplayStyle::tree, "tree"},
    {DuplicateDisplayStyle::groups, "groups"},
}}};

// One overload for each enumeration, chosen by the argument's type, so callers write rawValue(x)
// whichever choice they hold. AppFilterMode::unused90d, for example, gives "unused90d". The result
// is a view of text, not a string of its own.
constexpr std::string_view rawValue(ApplicationsSubMode mode) { return applicationsSubModeValues.rawValue(mode); }
constexpr std::string_view rawValue(ProtectionSubMode mode) { return protectionSubModeValues.rawValue(mode); }
constexpr std::string_view rawValue(AppFilterMode mode) { return appFilterModeValues.rawValue(mode); }
constexpr std::string_view rawValue(DuplicateSubMode mode) { return duplicateSubModeValues.rawValue(mode); }
constexpr std::string_view rawValue(LargeFileSortOrder order) { return largeFileSortOrderValues.rawValue(order); }
constexpr std::string_view rawValue(DiskMapVisualStyle style) { return diskMapVisualStyleValues.rawValue(style); }
constexpr std::string_view rawValue(DuplicateDisplayStyle style) { return duplicateDisplayStyleValues.rawValue(style); }

// Exact and case-sensitive; nothing for any other text.
constexpr std::optional<ApplicationsSubMode> applicationsSubModeFromRawValue(std::string_view raw) {
  return applicationsSubModeValues.fromRawValue(raw);
}
// The way back needs a name for each enumeration, because C++ cannot overload on the return type
// alone and every one of these takes the same string_view.
constexpr std::optional<ProtectionSubMode> protectionSubModeFromRawValue(std::string_view raw) {
  return protectionSubModeValues.fromRawValue(raw);
}
constexpr std::optional<AppFilterMode> appFilterModeFromRawValue(std::string_view raw) {
  // "intel" gives AppFilterMode::intel, while "Intel" gives an empty optional. The caller picks
  // the fallback; none is chosen here.
  return appFilterModeValues.fromRawValue(raw);
}
constexpr std::optional<DuplicateSubMode> duplicateSubModeFromRawValue(std::string_view raw) {
  return duplicateSubModeValues.fromRawValue(raw);
}
constexpr std::optional<LargeFileSortOrder> largeFileSortOrderFromRawValue(std::string_view raw) {
  return largeFileSortOrderValues.fromRawValue(raw);
}
constexpr std::optional<DiskMapVisualStyle> diskMapVisualStyleFromRawValue(std::string_view raw) {
  return diskMapVisualStyleValues.fromRawValue(raw);
}
constexpr std::optional<DuplicateDisplayStyle> duplicateDisplayStyleFromRawValue(std::string_view raw) {
  return duplicateDisplayStyleValues.fromRawValue(raw);
}

// Every case, in declaration order.
constexpr std::array<ApplicationsSubMode, 3> allApplicationsSubModes() { return applicationsSubModeValues.allCases(); }
constexpr std::array<ProtectionSubMode, 3> allProtectionSubModes() { return protectionSubModeValues.allCases(); }
// The size is part of the return type, so a table that grows to six rows no longer matches it
// until this 5 is changed as well.
constexpr std::array<AppFilterMode, 5> allAppFilterModes() { return appFilterModeValues.allCases(); }
constexpr std::array<DuplicateSubMode, 2> allDuplicateSubModes() { return duplicateSubModeValues.allCases(); }
constexpr std::array<LargeFileSortOrder, 2> allLargeFileSortOrders() { return largeFileSortOrderValues.allCases(); }
constexpr std::array<DiskMapVisualStyle, 2> allDiskMapVisualStyles() { return diskMapVisualStyleValues.allCases(); }
constexpr std::array<DuplicateDisplayStyle, 2> allDuplicateDisplayStyles() {
  return duplicateDisplayStyleValues.allCases();
}

}  // namespace sorvik
