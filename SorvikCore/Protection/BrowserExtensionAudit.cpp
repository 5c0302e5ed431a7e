/*
 * Finds installed browser extensions and rates each by the permissions it requests. For each
 * profile root, scan picks the Chromium or the Firefox reader, and both append to one list of
 * findings and one of unread places. A reader gathers requested permissions as text, narrows them
 * with riskyPermissions, then hands the narrowed list to severity, which counts its entries.
 * Fields from JSON are type-checked before use, so a wrongly typed one is treated like an absent
 * one. Sorting waits until all roots are read.
 */
#include "SorvikCore/Protection/BrowserExtensionAudit.h"

#include "SorvikCore/Platform/PhysicalItemPath.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace sorvik::BrowserExtensionAudit {
namespace {

using nlohmann::json;

// Passed to readWholeFile as its size limit for manifests, registries and message files alike: 32
// * 1,048,576 = 33,554,432 bytes.
constexpr size_t largestJsonFile = 32 * 1'048'576;

// A file that cannot be read is noted in `unreadable` when given; one that
// is no JSON object is not (it was read).
std::optional<json> readJsonObject(const std::string& path, std::vector<UnreadablePlace>* unreadable = nullptr) {
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFile(path, error, largestJsonFile);
  if (!text) {
    if (unreadable != nullptr) {
      UnreadablePlaceNotes::noteUnreadFile(path, error, *unreadable);
    }
    return std::nullopt;
  }
  std::optional<json> parsed = vorn::json::decode(*text);
  // A top-level array or number is valid JSON but has no keys, so it is turned away here and
  // callers can treat the result as an object.
  if (!parsed || !parsed->is_object()) {
    return std::nullopt;
  }
  return parsed;
}

// The type test comes before get, which throws on a value that is not a string. Callers supply
// their fallback with value_or; a present but empty text counts as a value and does not trigger
// it.
std::optional<std::string> textAt(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// The texts of a list under `key`; nothing unless every element is a text.
void appendTexts(const json& object, const char* key, std::vector<std::string>& into) {
  // All or nothing: ["cookies", 5] adds nothing, not even "cookies". Texts already in `into` stay,
  // so several calls can gather into one list.
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array() ||
      !std::all_of(found->begin(), found->end(), [](const json& element) { return element.is_string(); })) {
    return;
  }
  for (const json& element : *found) {
    into.push_back(element.get<std::string>());
  }
}

// Does not follow a final link, so a dangling link still exists here. False covers every lstat
// failure, a refused folder as well as an absent one; scan asks for the reason separately.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

bool isVisibleFolder(const BulkDirectoryEntry& entry) { return entry.isDirectory && !entry.name.starts_with('.'); }

// Erases every match and puts nothing in its place. The search resumes at the same position
// because the following text has moved there. `from` must not be empty: an empty text matches
// everywhere and the loop would never end.
void replaceAll(std::string& text, std::string_view from) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.erase(at, from.size());
  }
}

void scanChromium(const BrowserExtensionRoot& root, std::vector<BrowserExtensionFinding>& findings,
                  std::vector<UnreadablePlace>& unreadable) {
  for (const BulkDirectoryEntry& extension : UnreadablePlaceNotes::list(root.folder, unreadable)) {
    if (!isVisibleFolder(extension)) {
      continue;
    }
    const std::vector<BulkDirectoryEntry> versions = UnreadablePlaceNotes::list(extension.url, unreadable);
    // The first visible subfolder in listing order stands for the extension, so each extension
    // folder gives at most one finding, and none without such a subfolder.
    const auto versionFolder = std::find_if(versions.begin(), versions.end(), isVisibleFolder);
    if (versionFolder == versions.end()) {
      continue;
    }
    const std::optional<json> manifest =
        readJsonObject(vorn::appendingPathComponent(versionFolder->url, "manifest.json"), &unreadable);
    if (!manifest) {
      continue;
    }
    // The folder name is the fallback both for a manifest without a name and for a "__MSG_" name
    // that no locale resolves, so the raw placeholder is not shown in its place.
    std::string name = textAt(*manifest, "name").value_or(extension.name);
    if (name.starts_with("__MSG_")) {
      name = resolveLocalizedExtensionName(name, versionFolder->url).value_or(extension.name);
    }
    const std::string version = textAt(*manifest, "version").value_or(versionFolder->name);
    std::vector<std::string> requested;
    // Manifest version 2 lists site patterns among the permissions, version 3 under
    // "host_permissions". One shared list lets severity pair "cookies" from one key with
    // "<all_urls>" from the other.
    appendTexts(*manifest, "permissions", requested);
    appendTexts(*manifest, "host_permissions", requested);
    std::vector<std::string> risky = riskyPermissions(requested);
    const ThreatSeverity rated = severity(risky);
    findings.emplace_back(root.browserName, std::move(name), extension.name, version, extension.url,
                          std::move(risky), rated);
  }
}

// Built-in and system add-ons are parts of the browser, not the user's.
bool isUsersAddon(const json& addon) {
  const std::optional<std::string> type = textAt(addon, "type");
  const std::optional<std::string> location = textAt(addon, "location");
  // A missing type also differs from "extension", so such an entry is left out, as are themes and
  // dictionaries.
  if (type != "extension") {
    return false;
  }
  // An entry without a location text is kept; only the four named locations exclude it.
  return !location || (*location != "app-builtin" && *location != "app-system-defaults" &&
                       *location != "app-system-addons" && *location != "temporary");
}

// Whether `location` lies below the profile folder (not the folder itself),
// links resolved on both sides.
bool liesInsideProfile(const std::string& location, const std::string& profile) {
  // Resolving one side only would break the comparison. If /home links to /data/home, a resolved
  // add-on path starts with /data/home and would not lie under an unresolved /home profile.
  const std::string resolvedProfile = vorn::realPathOfExistingPart(profile);
  const std::string resolvedLocation = vorn::realPathOfExistingPart(location);
  return resolvedLocation != resolvedProfile && vorn::pathLiesUnder(resolvedLocation, resolvedProfile);
}

// The id becomes a file name in scanFirefox. With a slash, an id such as "../../other" would lead
// the built path out of the "extensions" folder.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void scanFirefox(const BrowserExtensionRoot& root, std::vector<BrowserExtensionFinding>& findings,
                 std::vector<UnreadablePlace>& unreadable) {
  const std::optional<json> registry =
      readJsonObject(vorn::appendingPathComponent(root.folder, "extensions.json"), &unreadable);
  if (!registry) {
    return;
  }
  const auto addons = registry->find("addons");
  // A registry of another shape yields no findings and no unread note, since the file itself was
  // read.
  if (addons == registry->end() || !addons->is_array()) {
    return;
  }
  for (const json& addon : *addons) {
    if (!addon.is_object() || !isUsersAddon(addon)) {
      continue;
    }
    const std::optional<std::string> id = textAt(addon, "id");
    // The id is needed three times: as the fallback name, in the package file name and as the
    // finding's identifier. An entry without a usable one is skipped.
    if (!id || !isPlainName(*id)) {
      continue;
    }
    std::string name = *id;
    const auto locale = addon.find("defaultLocale");
    if (locale != addon.end() && locale->is_object()) {
      name = textAt(*locale, "name").value_or(*id);
    }
    const std::string version = textAt(addon, "version").value_or("");
    std::vector<std::string> requested;
    const auto permissions = addon.find("userPermissions");
    if (permissions != addon.end() && permissions->is_object()) {
      // Site patterns stand apart from the other permissions here too, and both lists are joined
      // so that severity can judge combinations.
      appendTexts(*permissions, "permissions", requested);
      appendTexts(*permissions, "origins", requested);
    }
    // Where the add-on lies: its recorded path, else its package in the
    // profile. The registry is a file anyone with the user's rights can
    // write: an add-on said to lie outside the profile (a link out of it, or
    // a path to ~/.ssh) is not reported, so that no finding ever names a
    // place the audit was merely told about.
    std::string location = vorn::appendingPathComponent(vorn::appendingPathComponent(root.folder, "extensions"),
                                                        *id + ".xpi");
    // A relative path would depend on the process's working folder, so only an absolute one
    // counts. An existing recorded path replaces the package path even when it lies outside the
    // profile; the entry is then dropped below, not reported at the package path.
    if (const std::optional<std::string> path = textAt(addon, "path"); path && path->starts_with('/') &&
                                                                      exists(*path)) {
      location = *path;
    }
    // A ".." after a link leads where the kernel takes it, not where the text
    // seems to point.
    const std::optional<std::string> reached = physicalItemPath(location, root.folder);
    // The path tested here is the same one stored in the finding, so the reported place is the one
    // that passed.
    if (!reached || !liesInsideProfile(*reached, root.folder)) {
      continue;
    }
    std::vector<std::string> risky = riskyPermissions(requested);
    const ThreatSeverity rated = severity(risky);
    findings.emplace_back(root.browserName, std::move(name), *id, version, *reached, std::move(risky), rated);
  }
}

}  // namespace

const std::set<std::string>& riskyExtensionPermissions() {
  static const std::set<std::string> permissions{
      "<all_urls>", "http://*/*", "https://*/*", "*://*/*", "webRequestBlocking", "debugger",
      "nativeMessaging", "proxy", "cookies", "history", "clipboardRead", "management",
  };
  return permissions;
}

std::vector<std::string> riskyPermissions(const std::vector<std::string>& requested) {
  std::set<std::string> risky;
  for (const std::string& permission : requested) {
    if (riskyExtensionPermissions().contains(permission)) {
      risky.insert(permission);
    }
  }
  return {risky.begin(), risky.end()};
}

ThreatSeverity severity(const std::vector<std::string>& risky) {
  const auto has = [&](std::string_view permission) {
    return std::find(risky.begin(), risky.end(), permission) != risky.end();
  };
  if (has("debugger") || has("nativeMessaging") ||
      (has("cookies") && (has("<all_urls>") || has("http://*/*") || has("https://*/*")))) {
    return ThreatSeverity::high;
  }
  return risky.size() >= 2 ? ThreatSeverity::medium : risky.size() == 1 ? ThreatSeverity::low : ThreatSeverity::info;
}

std::optional<std::string> resolveLocalizedExtensionName(std::string_view key, const std::string& extensionDir) {
  std::string messageKey(key);
  // The longer marker must go first. "__MSG_appName__" becomes "appName__" and then "appName";
  // erasing "__" first would leave "MSG_appName", which the next step could not match.
  replaceAll(messageKey, "__MSG_");
  replaceAll(messageKey, "__");
  const std::string loweredKey = vorn::unicode::lowercased(messageKey);
  // Tried in this order, and the first locale with a message text wins. A missing file, an unknown
  // key or an entry without a message text leads on to the next locale.
  for (const char* locale : {"en", "en_US", "tr"}) {
    // No notes list is passed, so a locale the extension does not ship is not reported as an
    // unread place.
    const std::optional<json> messages = readJsonObject(
        vorn::appendingPathComponent(extensionDir, std::string("_locales/") + locale + "/messages.json"));
    if (!messages) {
      continue;
    }
    const auto messageOf = [](const json& entry) -> std::optional<std::string> {
      return entry.is_object() ? textAt(entry, "message") : std::nullopt;
    };
    if (const auto exact = messages->find(messageKey); exact != messages->end()) {
      if (std::optional<std::string> message = messageOf(*exact)) {
        return message;
      }
    }
    // Also reached when the exact key exists but has no message text. The first key that matches
    // in lower case decides for this locale: if it has no message text either, the search moves to
    // the next locale.
    for (const auto& [candidate, entry] : messages->items()) {
      if (vorn::unicode::lowercased(candidate) == loweredKey) {
        if (std::optional<std::string> message = messageOf(entry)) {
          return message;
        }
        break;
      }
    }
  }
  return std::nullopt;
}

std::vector<BrowserExtensionFinding> scan(const std::vector<BrowserExtensionRoot>& roots,
                                          std::vector<UnreadablePlace>* unreadable) {
  std::vector<BrowserExtensionFinding> findings;
  // Collected locally so that the readers can be given a list even when the caller passes null.
  std::vector<UnreadablePlace> unread;
  for (const BrowserExtensionRoot& root : roots) {
    // A profile that is there but cannot be examined hides its extensions.
    if (!exists(root.folder)) {
      // An absent folder and a refused one both fail the test above; a place is noted only when
      // reasonFor gives a reason.
      if (std::optional<std::string> reason = UnreadablePlaceNotes::reasonFor(root.folder)) {
        unread.push_back({root.folder, std::move(*reason)});
      }
      continue;
    }
    if (root.store == ExtensionStoreKind::chromium) {
      scanChromium(root, findings, unread);
    } else {
      scanFirefox(root, findings, unread);
    }
  }
  if (unreadable != nullptr) {
    unreadable->insert(unreadable->end(), unread.begin(), unread.end());
  }
  // Being stable, the sort keeps findings of equal severity and equally ranked names in root
  // order, then in the order they were read.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const BrowserExtensionFinding& left, const BrowserExtensionFinding& right) {
                     if (left.severity != right.severity) {
                       return isMoreSevere(left.severity, right.severity);
                     }
                     return vorn::unicode::localizedStandardLess(left.extensionName, right.extensionName);
                   });
  return findings;
}

}  // namespace sorvik::BrowserExtensionAudit
