/*
 * Keeps one constant table with a row of labels, symbol and accent for each artefact kind and
 * answers the lookups from it, by enum value for the labels and by a scan for the raw text. The
 * JSON conversions go through the same raw text, so what is written reads back as the same kind.
 * It also builds an item for a found folder, takes its block measurement and hashes it.
 */
#include "SorvikCore/Models/DevArtifact.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sorvik {
namespace {

struct KindRow {
  DevArtifactKind kind;
  std::string_view raw;
  std::string_view ecosystem;
  std::string_view pattern;
  std::string_view symbol;
  uint32_t accent;
  std::string_view english;
  std::string_view turkish;
  // The ecosystem's label in Turkish, where it is not a product's name.
  std::string_view turkishEcosystem = {};
};

// Each row must stand at its enum value, since row() indexes by it and does not look at `kind`:
// rustTarget is 1 and reads the second row. A row left out would still compile, with the last
// place filled by empty texts.
constexpr std::array<KindRow, 14> kindTable{{
    {DevArtifactKind::nodeModules, "nodeModules", "Node.js", "node_modules", "shippingbox.fill", 0x47E6C1,
     "Node Modules", "Node Modülleri"},
    {DevArtifactKind::rustTarget, "rustTarget", "Rust", "target", "gearshape.2.fill", 0xFF9F5A,
     "Rust Build Target", "Rust Derleme Hedefi"},
    {DevArtifactKind::swiftBuild, "swiftBuild", "SwiftPM", ".build", "swift", 0xFF6B6B, "SwiftPM .build",
     "SwiftPM .build"},
    {DevArtifactKind::xcodeDerivedData, "xcodeDerivedData", "Xcode", "DerivedData", "hammer.fill", 0x5CC4FF,
     "Xcode DerivedData", "Xcode DerivedData"},
    {DevArtifactKind::xcodeDeviceSupport, "xcodeDeviceSupport", "Xcode iOS", "iOS DeviceSupport", "iphone.gen3",
     0x38BDF8, "iOS DeviceSupport", "iOS DeviceSupport"},
    {DevArtifactKind::xcodeArchives, "xcodeArchives", "Xcode Archives", "Archives", "doc.zipper", 0x60A5FA,
     "Xcode Archives", "Xcode Arşivleri", "Xcode Arşivleri"},
    {DevArtifactKind::xcodeSimulatorCaches, "xcodeSimulatorCaches", "Xcode Simulators", "CoreSimulator/Caches",
     "apps.iphone", 0x818CF8, "Simulator Caches", "Simülatör Önbelleği", "Xcode Simülatörleri"},
    {DevArtifactKind::pythonVenv, "pythonVenv", "Python", ".venv", "terminal.fill", 0xFFD166,
     "Python Virtual Env", "Python Sanal Ortamı"},
    {DevArtifactKind::gradleCache, "gradleCache", "Gradle", ".gradle", "cube.box.fill", 0x38D9A9, "Gradle Cache",
     "Gradle Önbelleği"},
    {DevArtifactKind::pods, "pods", "CocoaPods", "Pods", "tray.full.fill", 0xFF75A0, "CocoaPods", "CocoaPods"},
    {DevArtifactKind::nextBuild, "nextBuild", "Next.js", ".next", "sparkles", 0xC4B5FD, "Next.js .next",
     "Next.js .next"},
    {DevArtifactKind::composerVendor, "composerVendor", "PHP Composer", "vendor", "archivebox.fill", 0xA78BFA,
     "Composer Vendor", "Composer Vendor"},
    {DevArtifactKind::homebrewCache, "homebrewCache", "Homebrew", "Homebrew Cache", "mug.fill", 0xFBBF24,
     "Homebrew Cache", "Homebrew Önbelleği"},
    {DevArtifactKind::packageManagerCaches, "packageManagerCaches", "Package Caches", "npm / pnpm / Cargo",
     "externaldrive.badge.timemachine", 0x2DD4BF, "Package Caches (npm/pnpm/Cargo)",
     "Paket Önbellekleri (npm/pnpm/Cargo)", "Paket Önbellekleri"},
}};

// Not checked: the value must be one of the enum's own.
const KindRow& row(DevArtifactKind kind) { return kindTable[static_cast<size_t>(kind)]; }

}  // namespace

const std::array<DevArtifactKind, 14>& allDevArtifactKinds() {
  static const std::array<DevArtifactKind, 14> kinds = [] {
    // Filled once, on the first call, from the table itself, so a list of kinds need not be kept
    // in step by hand.
    std::array<DevArtifactKind, 14> all{};
    std::transform(kindTable.begin(), kindTable.end(), all.begin(), [](const KindRow& r) { return r.kind; });
    return all;
  }();
  return kinds;
}

std::string_view rawValue(DevArtifactKind kind) { return row(kind).raw; }

std::optional<DevArtifactKind> devArtifactKindFromRawValue(std::string_view raw) {
  for (const KindRow& candidate : kindTable) {
    if (candidate.raw == raw) {
      return candidate.kind;
    }
  }
  return std::nullopt;
}

std::string_view ecosystemName(DevArtifactKind kind) { return row(kind).ecosystem; }
std::string_view folderPattern(DevArtifactKind kind) { return row(kind).pattern; }
std::string_view symbolName(DevArtifactKind kind) { return row(kind).symbol; }
uint32_t accentHex(DevArtifactKind kind) { return row(kind).accent; }

std::string ecosystemDisplayName(DevArtifactKind kind, vorn::VornLanguage language) {
  const KindRow& kindRow = row(kind);
  // Three rows carry a Turkish label. The others, such as "Rust", are returned as they are,
  // whatever the language.
  return kindRow.turkishEcosystem.empty() ? std::string(kindRow.ecosystem)
                                          : vorn::vornText(kindRow.ecosystem, kindRow.turkishEcosystem, language);
}

std::string displayName(DevArtifactKind kind, vorn::VornLanguage language) {
  return vorn::vornText(row(kind).english, row(kind).turkish, language);
}

// `id` is declared before `url` and so is initialised first, while the parameter still holds its
// text; the other order would standardise a moved-from string. The names on the right are the
// parameters, so `blocks` starts from the size passed in.
DevArtifactItem::DevArtifactItem(DevArtifactKind kind, std::string url, std::string projectName,
                                 int64_t reclaimableBytes, int64_t fileCount,
                                 std::optional<Date> lastModified, int64_t daysSinceModified)
    : id(vorn::standardizedPath(url)),
      kind(kind),
      url(std::move(url)),
      projectName(std::move(projectName)),
      reclaimableBytes(reclaimableBytes),
      fileCount(fileCount),
      lastModified(lastModified),
      daysSinceModified(std::max<int64_t>(daysSinceModified, 0)),
      blocks(PlaceBlocks::ofOwnBytes(reclaimableBytes)) {}

void DevArtifactItem::setBlocks(PlaceBlocks measured) {
  blocks = std::move(measured);
  // Read from the member, as `measured` was moved from above; the size given at construction is
  // replaced.
  reclaimableBytes = RemovalFigure::freedAlone(blocks);
}

}  // namespace sorvik

sorvik::DevArtifactKind nlohmann::adl_serializer<sorvik::DevArtifactKind>::from_json(const nlohmann::json& json) {
  // get_ref throws the library's own error on another type, so the type is asked first and a
  // number or null reaches the throw below.
  if (json.is_string()) {
    if (auto kind = sorvik::devArtifactKindFromRawValue(json.get_ref<const std::string&>())) {
      return *kind;
    }
  }
  // Replacing bytes that are not UTF-8 keeps dump from throwing its own error in place of this
  // one.
  throw sorvik::DevArtifactKindDecodingError("not a developer artefact kind: " + json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void nlohmann::adl_serializer<sorvik::DevArtifactKind>::to_json(nlohmann::json& json, sorvik::DevArtifactKind kind) {
  json = std::string(sorvik::rawValue(kind));
}

size_t std::hash<sorvik::DevArtifactItem>::operator()(const sorvik::DevArtifactItem& item) const noexcept {
  sorvik::ValueHasher hasher;
  // `blocks` takes part in equality but not here. Equal items still hash alike; items that differ
  // only in their blocks collide and are told apart by ==.
  hasher.combine(item.id, item.kind, item.url, item.projectName, item.reclaimableBytes, item.fileCount,
                 item.lastModified, item.daysSinceModified);
  return hasher.value();
}
