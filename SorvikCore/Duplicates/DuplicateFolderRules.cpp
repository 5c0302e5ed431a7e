/*
 * Decides from a folder's name alone whether a walk skips it: each switch guards its own test, and
 * the first match settles it.
 */
#include "SorvikCore/Duplicates/DuplicateFolderRules.h"

#include <array>

namespace sorvik {

const std::unordered_set<std::string_view>& DuplicateFolderRules::buildArtifactDirectoryNames() {
  // The views point at string literals, which live as long as the program; a view of a temporary
  // string would dangle.
  static const std::unordered_set<std::string_view> names = {
      "node_modules", "target",        "__pycache__", ".build",       "DerivedData", ".venv",
      "venv",         "Pods",          ".next",       ".nuxt",        ".gradle",     "vendor",
      ".tox",         ".mypy_cache",   ".pytest_cache", ".turbo",     ".parcel-cache"};
  return names;
}

const std::unordered_set<std::string_view>& DuplicateFolderRules::ignoredJunkFilenames() {
  static const std::unordered_set<std::string_view> names = {".DS_Store", "Thumbs.db", "desktop.ini"};
  return names;
}

bool DuplicateFolderRules::excludesFolder(std::string_view name) const {
  if (skipGitDirectories && (name == ".git" || name == ".hg" || name == ".svn")) {
    return true;
  }
  if (skipAppBundles) {
    static constexpr std::array<std::string_view, 4> bundleSuffixes = {".app", ".photoslibrary", ".framework",
                                                                       ".xcarchive"};
    for (const std::string_view suffix : bundleSuffixes) {
      // Only the ending counts: "Notes.app" matches, "Notes.app.old" and "Notes.APP" do not.
      if (name.ends_with(suffix)) {
        return true;
      }
    }
  }
  // Here the whole name must match: "vendor" is excluded, "vendors" is not.
  return skipBuildArtifacts && buildArtifactDirectoryNames().contains(name);
}

}  // namespace sorvik
