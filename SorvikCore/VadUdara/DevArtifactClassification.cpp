/*
 * Turns a folder's name into a rule and the rule into an artefact kind. Some rules give their kind
 * from the name alone; the others need evidence, such as a marker file, a sibling or the parent's
 * name. The disk form probes inside the folder with stat, the tree form asks the node for its
 * children, and both get siblings from the caller's lookup. They share the name table and the
 * unconditional step but each has its own switch, so a change to a conditional rule belongs in
 * both.
 */
#include "SorvikCore/VadUdara/DevArtifactClassification.h"

#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace sorvik::DevArtifactClassification {
namespace {

// The rules' folder names; a name outside this list is no artefact.
enum class Rule {
  nodeModules,
  swiftBuild,
  dotVenv,
  venv,
  gradle,
  next,
  derivedData,
  deviceSupport,
  npmCache,
  target,
  pods,
  vendor,
  homebrew,
};

struct RuleName {
  std::string_view name;
  Rule rule;
};

// The written size must match the entries: a spare slot would hold an empty name, which an empty
// folder name would match, giving the first enumerator.
constexpr std::array<RuleName, 13> ruleNames{{
    {"node_modules", Rule::nodeModules},
    {".build", Rule::swiftBuild},
    {".venv", Rule::dotVenv},
    {"venv", Rule::venv},
    {".gradle", Rule::gradle},
    {".next", Rule::next},
    {"DerivedData", Rule::derivedData},
    {"iOS DeviceSupport", Rule::deviceSupport},
    {"_cacache", Rule::npmCache},
    {"target", Rule::target},
    {"Pods", Rule::pods},
    {"vendor", Rule::vendor},
    {"Homebrew", Rule::homebrew},
}};

std::optional<Rule> ruleFor(std::string_view name) {
  const auto found = std::find_if(ruleNames.begin(), ruleNames.end(),
                                  [&](const RuleName& entry) { return entry.name == name; });
  return found == ruleNames.end() ? std::nullopt : std::optional(found->rule);
}

// Rules that need no condition give their kind at once.
std::optional<DevArtifactKind> unconditionalKind(Rule rule) {
  switch (rule) {
    case Rule::nodeModules:
      return DevArtifactKind::nodeModules;
    case Rule::swiftBuild:
      return DevArtifactKind::swiftBuild;
    case Rule::dotVenv:
      return DevArtifactKind::pythonVenv;
    case Rule::gradle:
      return DevArtifactKind::gradleCache;
    case Rule::next:
      return DevArtifactKind::nextBuild;
    case Rule::derivedData:
      return DevArtifactKind::xcodeDerivedData;
    case Rule::deviceSupport:
      return DevArtifactKind::xcodeDeviceSupport;
    // The six conditional rules land here and are settled by the callers' switches; a new rule
    // with a case in neither place yields no kind.
    default:
      return std::nullopt;
  }
}

// The Homebrew download cache sits in "~/Library/Caches" on the system the
// rules were first written for and in "~/.cache" here.
bool isCachesFolderName(std::string_view name) { return name == "Caches" || name == ".cache"; }

// Any failure of stat counts as absent, so a dangling link or a folder that may not be searched
// reads like a missing marker.
bool existsInside(const std::string& folderPath, std::string_view relative) {
  struct stat status {};
  return ::stat(vorn::appendingPathComponent(folderPath, relative).c_str(), &status) == 0;
}

bool anyExistsInside(const std::string& folderPath, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return existsInside(folderPath, name); });
}

bool hasChild(const DiskNode& node, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return node.hasChildNamed(name); });
}

std::optional<DevArtifactKind> kindWhen(bool holds, DevArtifactKind kind) {
  return holds ? std::optional(kind) : std::nullopt;
}

}  // namespace

// The last test is on the suffix, so a folder named just ".app" is skipped too, while "Foo.APP" is
// not.
bool isSkippedFolderName(std::string_view name) {
  return name == ".git" || name == ".hg" || name == ".svn" || name.ends_with(".app");
}

std::optional<DevArtifactKind> classifyDirectory(std::string_view name, const std::string& folderPath,
                                                 std::string_view parentPath, const SiblingLookup& hasSibling) {
  const std::optional<Rule> rule = ruleFor(name);
  if (!rule) {
    return std::nullopt;
  }
  if (const auto kind = unconditionalKind(*rule)) {
    return kind;
  }
  switch (*rule) {
    case Rule::venv: {
      // Both probes are made; either suffices.
      const bool hasConfig = existsInside(folderPath, "pyvenv.cfg");
      const bool hasActivate = existsInside(folderPath, "bin/activate");
      return kindWhen(hasConfig || hasActivate, DevArtifactKind::pythonVenv);
    }
    case Rule::npmCache:
      // For "/home/u/.npm/_cacache" the parent's last component is ".npm" and the rule holds; a
      // "_cacache" under any other parent is no artefact.
      return kindWhen(vorn::lastPathComponent(parentPath) == ".npm", DevArtifactKind::packageManagerCaches);
    case Rule::target:
      // The sibling answer comes first; when it is true, no marker inside the folder is probed.
      return kindWhen(hasSibling("Cargo.toml") || anyExistsInside(folderPath, {"CACHEDIR.TAG", "debug", "release"}),
                      DevArtifactKind::rustTarget);
    case Rule::pods:
      return kindWhen(hasSibling("Podfile") || anyExistsInside(folderPath, {"Manifest.lock", "Target Support Files"}),
                      DevArtifactKind::pods);
    case Rule::vendor:
      return kindWhen(hasSibling("composer.json"), DevArtifactKind::composerVendor);
    case Rule::homebrew:
      return kindWhen(isCachesFolderName(vorn::lastPathComponent(parentPath)), DevArtifactKind::homebrewCache);
    default:
      return std::nullopt;
  }
}

std::optional<DevArtifactKind> classifyDiskNode(const DiskNode& node, std::string_view parentName,
                                                const SiblingLookup& hasSibling) {
  const std::optional<Rule> rule = ruleFor(node.name());
  if (!rule) {
    return std::nullopt;
  }
  if (const auto kind = unconditionalKind(*rule)) {
    return kind;
  }
  switch (*rule) {
    case Rule::venv:
      // Only direct children can be asked for, so a "bin" entry alone suffices here, where the
      // disk form wants "activate" inside it.
      return kindWhen(hasChild(node, {"pyvenv.cfg", "bin"}), DevArtifactKind::pythonVenv);
    case Rule::npmCache:
      return kindWhen(parentName == ".npm", DevArtifactKind::packageManagerCaches);
    case Rule::target:
      // The lookup that the detector's tree walk passes in falls back to the disk when the
      // parent's child list is incomplete; the node's own children get no such fallback, so a
      // marker dropped from the tree counts as absent.
      return kindWhen(hasSibling("Cargo.toml") || hasChild(node, {"CACHEDIR.TAG", "debug", "release"}),
                      DevArtifactKind::rustTarget);
    case Rule::pods:
      return kindWhen(hasSibling("Podfile") || hasChild(node, {"Manifest.lock", "Target Support Files"}),
                      DevArtifactKind::pods);
    case Rule::vendor:
      return kindWhen(hasSibling("composer.json"), DevArtifactKind::composerVendor);
    case Rule::homebrew:
      return kindWhen(isCachesFolderName(parentName), DevArtifactKind::homebrewCache);
    default:
      return std::nullopt;
  }
}

}  // namespace sorvik::DevArtifactClassification
