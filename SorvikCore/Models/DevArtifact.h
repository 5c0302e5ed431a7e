#pragma once
// The fourteen kinds of developer artefacts with their labels, and one
// reclaimable artefact folder as the detector reports it. Plain values:
// safe to hand from a worker to the main thread. A kind's identity, JSON form
// and raw value are its case name.

#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvik {

using vorn::Date;

enum class DevArtifactKind {
  nodeModules,
  rustTarget,
  swiftBuild,
  xcodeDerivedData,
  xcodeDeviceSupport,
  xcodeArchives,
  xcodeSimulatorCaches,
  pythonVenv,
  gradleCache,
  pods,
  nextBuild,
  composerVendor,
  homebrewCache,
  packageManagerCaches,
};

// Every kind, in table order.
const std::array<DevArtifactKind, 14>& allDevArtifactKinds();

std::string_view rawValue(DevArtifactKind kind);
// Exact and case-sensitive; nothing for any other text.
std::optional<DevArtifactKind> devArtifactKindFromRawValue(std::string_view raw);

// The ecosystem's label as reports and exports name it: one text in every
// language.
std::string_view ecosystemName(DevArtifactKind kind);
// The same as the interface shows it: where the label is a description
// rather than a product's name (package caches, archives, simulators), in
// `language`.
std::string ecosystemDisplayName(DevArtifactKind kind, vorn::VornLanguage language);
// A label shown with the kind; the detector's matching rules are its own.
std::string_view folderPattern(DevArtifactKind kind);
std::string_view symbolName(DevArtifactKind kind);
uint32_t accentHex(DevArtifactKind kind);  // 0xRRGGBB
std::string displayName(DevArtifactKind kind, vorn::VornLanguage language);

// Thrown when decoding a JSON value that is not the raw value of a kind.
struct DevArtifactKindDecodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DevArtifactItem {
  // `id` is the standardised path of `url`; a negative age is stored as 0.
  DevArtifactItem(DevArtifactKind kind, std::string url, std::string projectName,
                  int64_t reclaimableBytes, int64_t fileCount, std::optional<Date> lastModified,
                  int64_t daysSinceModified);

  std::string id;
  DevArtifactKind kind;
  std::string url;  // the artefact folder's path as passed in
  std::string projectName;
  // What removing the folder alone frees (RemovalFigure::freedAlone of
  // `blocks`).
  int64_t reclaimableBytes = 0;
  int64_t fileCount = 0;
  std::optional<Date> lastModified;
  int64_t daysSinceModified = 0;
  // What the folder holds as its removal counts it, so that a sweep of
  // several folders is figured as one removal (RemovalTally);
  // `reclaimableBytes` of its own when made without a measurement.
  PlaceBlocks blocks;

  // Takes the folder's measurement: `blocks`, and `reclaimableBytes` from it.
  void setBlocks(PlaceBlocks measured);

  friend bool operator==(const DevArtifactItem&, const DevArtifactItem&) = default;
};

}  // namespace sorvik

template <>
struct nlohmann::adl_serializer<sorvik::DevArtifactKind> {
  // Throws DevArtifactKindDecodingError for anything but a kind's raw value.
  static sorvik::DevArtifactKind from_json(const nlohmann::json& json);
  static void to_json(nlohmann::json& json, sorvik::DevArtifactKind kind);
};

template <>
struct std::hash<sorvik::DevArtifactItem> {
  size_t operator()(const sorvik::DevArtifactItem& item) const noexcept;
};
