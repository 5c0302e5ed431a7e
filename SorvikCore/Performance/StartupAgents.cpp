// The startup list: reading launchd property lists, systemd units and XDG
// autostart entries into StartupAgentItem values, the service managers'
// records of what is disabled, and the switch for the user's own items.

#include "SorvikCore/Performance/LaunchItemDefinition.h"
#include "SorvikCore/Performance/PerformanceAndMaintenanceService.h"
#include "SorvikCore/Performance/StartupItemSwitchError.h"
#include "SorvikCore/Performance/SystemdUnitDefinition.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/Platform/UserEntryFolder.h"
#include "VornKit/System/VornProcessError.h"
#include "VornKit/System/VornProcessTimeLimit.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/TextLines.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <system_error>

namespace sorvik {
namespace {

// A startup file is a small text; anything larger is not one.
constexpr size_t largestStartupFile = 1 << 20;

// Decides by name alone. Only the property list extension ignores case; the other two are matched
// exactly.
bool hasFormatExtension(std::string_view name, StartupItemFormat format) {
  switch (format) {
    case StartupItemFormat::launchdPropertyList:
      return vorn::ascii::lowercased(name).ends_with(".plist");
    case StartupItemFormat::systemdUnit:
      // The length test rejects a file called just ".service", which has no unit name before the
      // extension.
      return name.ends_with(".service") && name.size() > std::string_view(".service").size();
    case StartupItemFormat::autostartEntry:
      return name.ends_with(".desktop") && name.size() > std::string_view(".desktop").size();
  }
  return false;
}

// Cuts at the last dot, so "org.example.Tool.desktop" becomes "org.example.Tool". A name without a
// dot, or whose one dot comes first, is kept whole.
std::string withoutExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// Uses lstat, so a link counts as present even when its target is gone. Any failure, a refused one
// included, counts as absent.
bool isPresent(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// What the scan needs besides the files themselves, read once per scan.
struct ScanContext {
  // In these three maps true means disabled. A missing name means that the manager gave no usable
  // answer about it.
  std::map<std::string, bool> launchdDisabled;
  std::map<std::string, bool> userUnitsDisabled;
  std::map<std::string, bool> systemUnitsDisabled;
  // Full paths, compared with an item's standardised path to tell the system's own files from
  // added ones.
  std::set<std::string> packageConffiles;
  // The folder whose entries replace system entries of the same name; empty when the locations
  // list none.
  std::optional<std::string> userAutostartFolder;
};

// What the three formats have in common once read. The scan adds path, scope and signature to make
// a StartupAgentItem.
struct ItemFields {
  std::string label;
  std::string executablePath;
  bool runAtLoad = false;
  bool keepAlive = false;
  bool isDisabled = false;
  bool isAppleSystem = false;
};

// Whether an autostart entry is started in a session of one of `desktops`.
bool startsInDesktop(std::string_view contents, const std::vector<std::string>& desktops) {
  const auto listed = [&](std::string_view key) {
    const std::optional<std::string> value = vorn::DesktopEntry::value(contents, key);
    return value ? vorn::DesktopEntry::listItems(*value) : std::vector<std::string>{};
  };
  // True when at least one current desktop is in the list, compared with case. With no current
  // desktop it is false for every list.
  const auto names = [&](const std::vector<std::string>& list) {
    return std::any_of(desktops.begin(), desktops.end(), [&](const std::string& desktop) {
      return std::find(list.begin(), list.end(), desktop) != list.end();
    });
  };
  // The key's presence counts, not just its items: an entry with an empty OnlyShowIn starts
  // nowhere. For the desktops "ubuntu" and "GNOME", "OnlyShowIn=GNOME;KDE;" passes through GNOME.
  if (vorn::DesktopEntry::value(contents, "OnlyShowIn") && !names(listed("OnlyShowIn"))) {
    return false;
  }
  // A missing NotShowIn gives an empty list, which excludes nothing.
  return !names(listed("NotShowIn"));
}

using ProgramResolver = std::function<std::string(std::string)>;

// The one reader of the three that can give nothing: a property list that does not parse yields no
// item.
std::optional<ItemFields> launchdItemFields(const std::string& name, std::string_view contents,
                                            const ScanContext& context) {
  const std::optional<LaunchItemDefinition> definition = LaunchItemDefinition::parse(contents);
  if (!definition) {
    return std::nullopt;
  }
  ItemFields fields;
  // The label has to be settled before the lookup below, since launchd's record is keyed by it. A
  // list without one goes by its file name.
  fields.label = definition->label.value_or(withoutExtension(name));
  fields.executablePath = definition->executablePath;
  fields.runAtLoad = definition->runAtLoad;
  fields.keepAlive = definition->keepAlive;
  // launchd's record wins over the file.
  const auto recorded = context.launchdDisabled.find(fields.label);
  // A recorded false also counts: it makes the item enabled even when the file says disabled.
  fields.isDisabled = recorded != context.launchdDisabled.end() ? recorded->second : definition->disabled;
  fields.isAppleSystem = fields.label.starts_with("com.apple.");
  return fields;
}

// Reads one unit file. The label is the full file name with ".service", which is the key systemctl
// uses in its listing and the name it takes in commands.
ItemFields systemdItemFields(const std::string& name, const std::string& path, std::string_view contents,
                             StartupItemScope scope, const ScanContext& context, const ProgramResolver& resolve) {
  const SystemdUnitDefinition definition = SystemdUnitDefinition::parse(contents);
  ItemFields fields;
  fields.label = name;
  fields.executablePath = resolve(definition.executablePath);
  // Having an install target stands for starting at login or boot.
  fields.runAtLoad = definition.hasInstallTarget;
  fields.keepAlive = definition.restarts;
  // Units in the global agent folders belong to each user's own manager, so only the daemon scope
  // looks in the system manager's record.
  const auto& states =
      scope == StartupItemScope::globalLaunchDaemon ? context.systemUnitsDisabled : context.userUnitsDisabled;
  const auto recorded = states.find(name);
  // A unit without a record counts as enabled, as all of them do when systemctl is missing or
  // gives no answer.
  fields.isDisabled = recorded != states.end() && recorded->second;
  // The user's own folder is excluded first, so an item there stays switchable whatever the
  // package list says.
  fields.isAppleSystem = scope != StartupItemScope::userLaunchAgent && context.packageConffiles.contains(path);
  return fields;
}

// Reads one autostart entry. No service manager keeps a record of these, so the disabled state
// comes from the entry's keys, the current desktops and the user's folder.
ItemFields autostartItemFields(const std::string& name, const std::string& path, std::string_view contents,
                               StartupItemScope scope, const ScanContext& context, const ProgramResolver& resolve,
                               const std::vector<std::string>& desktops) {
  const auto value = [&](std::string_view key) { return vorn::DesktopEntry::value(contents, key); };
  const bool systemFolder = scope != StartupItemScope::userLaunchAgent;
  ItemFields fields;
  fields.label = withoutExtension(name);
  const std::optional<std::string> exec = value("Exec");
  // Escapes are undone before the program is taken from the command line. An entry without Exec
  // gives an empty path, which the scan reports as a missing binary.
  fields.executablePath =
      resolve(exec ? vorn::DesktopEntry::execProgram(vorn::DesktopEntry::unescaped(*exec)) : std::string());
  fields.runAtLoad = true;
  // An entry of the user's own with the same name replaces a system one.
  const bool replacedByUser = systemFolder && context.userAutostartFolder &&
                              isPresent(vorn::appendingPathComponent(*context.userAutostartFolder, name));
  // Any one of four causes disables the entry. A missing key compares unequal to both texts, so an
  // entry with neither key is not disabled by them.
  fields.isDisabled = value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false" ||
                      !startsInDesktop(contents, desktops) || replacedByUser;
  fields.isAppleSystem = systemFolder && context.packageConffiles.contains(path);
  return fields;
}

// "Could not disable startup agent 'x': " and its Turkish, before the reason.
vorn::VornBilingualText switchFailure(const StartupAgentItem& item, bool enabled) {
  // Both texts are built from the same label and stop after the colon, so each caller can append
  // its reason in both languages.
  const std::string& label = item.label;
  return {(enabled ? "Could not enable startup agent '" : "Could not disable startup agent '") + label + "': ",
          "'" + label + "' başlangıç ajanı " + (enabled ? "etkinleştirilemedi: " : "devre dışı bırakılamadı: ")};
}

// Switches an autostart entry through its "Hidden" key (switching on also
// clears GNOME's "X-GNOME-Autostart-enabled=false"), read and written
// through its folder opened once: a link that took the entry's place since
// it was listed is read only where it leads to a desktop entry everyone may
// read, and is replaced by an entry of its own, read by no one who could
// not reach what it led to (vorn::FileReach), which (an application's menu
// entry, say) stays as it was. The user's own entry keeps its mode and ACL.
// Throws StartupItemSwitchError with the reason when it cannot be done.
void switchAutostartEntry(const StartupAgentItem& item, bool enabled) {
  const std::filesystem::path entry(item.plistURL);
  const std::string name = entry.filename().string();
  // Prepared up front because three different failures below begin with it.
  const vorn::VornBilingualText failure = switchFailure(item, enabled);
  std::optional<vorn::VornBilingualText> refusal;
  std::error_code error;
  // The parent folder is opened once, and both the read and the write go through it by bare name,
  // so they act in the same folder even if its path is changed meanwhile.
  const std::optional<vorn::UserEntryFolder> folder = vorn::UserEntryFolder::open(
      entry.parent_path(), {"the autostart entry", "otomatik başlatma kaydı"}, false, refusal, error);
  if (!folder) {
    const std::string where = entry.parent_path().string();
    // A refusal reported by open is preferred, as it carries its own explanation; otherwise the
    // system's error text is used.
    throw StartupItemSwitchError(
        failure + refusal.value_or(vorn::VornBilingualText("the folder " + where + " could not be opened (" +
                                                               error.message() + ").",
                                                           "klasör " + where + " açılamadı (" + error.message() +
                                                               ").")));
  }
  // The size limit is 1 << 20, or 1048576 bytes, the same as in the scan.
  const vorn::UserEntryFolder::Reading read = folder->read(name, largestStartupFile);
  if (!read.contents) {
    throw StartupItemSwitchError(failure + read.refusal);
  }
  // Hidden is written in both directions, so switching on leaves an explicit "false". The edit is
  // made on a copy in memory, and nothing reaches the disk before the write below.
  std::string changed = vorn::DesktopEntry::settingValue(*read.contents, "Hidden", enabled ? "false" : "true");
  // Only an existing "false" is turned round; an entry without the key does not gain one. Without
  // this step an entry with Hidden=false could still be listed as disabled.
  if (enabled && vorn::DesktopEntry::value(changed, "X-GNOME-Autostart-enabled") == "false") {
    changed = vorn::DesktopEntry::settingValue(changed, "X-GNOME-Autostart-enabled", "true");
  }
  // The assignment is intended: a non-zero error code enters the branch. The reach found while
  // reading is passed on so that the new file can be limited by it.
  if ((error = folder->write(name, changed, read.reach))) {
    const std::string where = entry.string();
    throw StartupItemSwitchError(failure + vorn::VornBilingualText("its entry " + where + " could not be written (" +
                                                                       error.message() + ").",
                                                                   "kaydı " + where + " yazılamadı (" +
                                                                       error.message() + ")."));
  }
}

}  // namespace

// Maps each quoted label to whether it is disabled. For the line '"com.example.agent" => disabled'
// the key loses its quotes and the result is com.example.agent with true. If a label occurs twice,
// the later line wins.
std::map<std::string, bool> PerformanceAndMaintenanceService::parseLaunchctlDisabledOutput(std::string_view output) {
  std::map<std::string, bool> labels;
  constexpr std::string_view arrow = " => ";
  const auto isBlank = [](char character) { return character == ' ' || character == '\t'; };
  for (std::string_view line : vorn::text::nonEmptyLines(output)) {
    while (!line.empty() && isBlank(line.front())) {
      line.remove_prefix(1);
    }
    while (!line.empty() && isBlank(line.back())) {
      line.remove_suffix(1);
    }
    // Skips the heading and the braces around the list, which do not begin with a quote.
    if (!line.starts_with('"')) {
      continue;
    }
    const size_t at = line.find(arrow);
    if (at == std::string_view::npos) {
      continue;
    }
    std::string_view key = line.substr(0, at);
    while (!key.empty() && (key.front() == '"' || key.front() == ' ')) {
      key.remove_prefix(1);
    }
    while (!key.empty() && (key.back() == '"' || key.back() == ' ')) {
      key.remove_suffix(1);
    }
    std::string_view value = line.substr(at + arrow.size());
    // Only the front needs trimming, since the end of the line was trimmed above.
    while (!value.empty() && isBlank(value.front())) {
      value.remove_prefix(1);
    }
    const std::string lowered = vorn::unicode::lowercased(value);
    // Two spellings are accepted. As the list answers whether a label is disabled, "true" means
    // the same as "disabled". Any other value leaves the label out.
    if (lowered == "disabled" || lowered == "true") {
      labels[std::string(key)] = true;
    } else if (lowered == "enabled" || lowered == "false") {
      labels[std::string(key)] = false;
    }
  }
  return labels;
}

std::map<std::string, bool> PerformanceAndMaintenanceService::parseSystemctlUnitFileStates(std::string_view output) {
  // The transparent std::less<> lets a string_view be looked up without building a string first.
  static const std::set<std::string, std::less<>> disabledStates{"disabled", "masked", "masked-runtime"};
  static const std::set<std::string, std::less<>> enabledStates{
      "enabled", "enabled-runtime", "static",          "indirect", "generated",
      "transient", "alias",         "linked",          "linked-runtime"};
  std::map<std::string, bool> units;
  for (const std::string_view line : vorn::text::nonEmptyLines(output)) {
    std::vector<std::string_view> words;
    size_t start = 0;
    // Splits the line at runs of blanks. In "a.service masked" the first word spans 0 to 9 and the
    // second 10 to 16; trailing blanks end the loop through npos.
    while (start < line.size()) {
      const size_t begin = line.find_first_not_of(" \t", start);
      if (begin == std::string_view::npos) {
        break;
      }
      const size_t end = std::min(line.find_first_of(" \t", begin), line.size());
      words.push_back(line.substr(begin, end - begin));
      start = end;
    }
    // A line with a name but no state says nothing. Words after the second, such as the vendor
    // preset, are ignored: "cups.service disabled enabled" is disabled.
    if (words.size() < 2) {
      continue;
    }
    if (disabledStates.contains(words[1])) {
      units[std::string(words[0])] = true;
    } else if (enabledStates.contains(words[1])) {
      // Recorded as false so that the unit is known to be not disabled; a state in neither set
      // leaves the unit out of the map.
      units[std::string(words[0])] = false;
    }
  }
  return units;
}

// Having no launchctl, no result and a failed run all give the same empty map, and the scan then
// falls back on each file's own disabled value.
std::map<std::string, bool> PerformanceAndMaintenanceService::readDisabledLaunchctlLabels() const {
  const std::optional<std::filesystem::path> launchctl = environment_.locateTool("launchctl");
  if (!launchctl) {
    return {};
  }
  try {
    const auto result = vorn::VornProcessRunner::runWithin(
        *launchctl, {"print-disabled", "gui/" + std::to_string(environment_.userID)}, environment_.queryTimeLimit);
    // An empty result, as opposed to empty output, has nothing to parse.
    return result ? parseLaunchctlDisabledOutput(result->stdoutString()) : std::map<std::string, bool>{};
  } catch (const std::system_error&) {
    return {};
  }
}

std::map<std::string, bool> PerformanceAndMaintenanceService::readSystemdUnitStates(bool systemScope) const {
  const std::optional<std::filesystem::path> systemctl = environment_.locateTool("systemctl");
  if (!systemctl) {
    return {};
  }
  // --no-legend drops the header and the closing count, so the parser gets unit lines alone;
  // --no-pager keeps the output from waiting for a reader.
  std::vector<std::string> arguments{"list-unit-files", "--type=service", "--no-legend", "--no-pager"};
  if (!systemScope) {
    // With --user the question goes to the user's own manager; without it systemctl addresses the
    // system's.
    arguments.insert(arguments.begin(), "--user");
  }
  try {
    const auto result = vorn::VornProcessRunner::runWithin(*systemctl, arguments, environment_.queryTimeLimit);
    return result ? parseSystemctlUnitFileStates(result->stdoutString()) : std::map<std::string, bool>{};
  } catch (const std::system_error&) {
    // The startup list must not fail because a manager cannot be asked, so a system error becomes
    // an empty record.
    return {};
  }
}

// Works in four stages: choose the folders, read the shared records, turn each file into an item,
// sort. Files of the same name in two folders give two items, since an item is identified by its
// path.
std::vector<StartupAgentItem> PerformanceAndMaintenanceService::scanStartupAgents(bool includeGlobal) const {
  std::vector<StartupItemFolder> folders;
  for (const StartupItemFolder& folder : environment_.startupLocations.folders) {
    // Absent folders are dropped here, which also spares the queries below when no folder of their
    // kind remains.
    if ((includeGlobal || folder.scope == StartupItemScope::userLaunchAgent) && isPresent(folder.path)) {
      folders.push_back(folder);
    }
  }
  const auto anyFolder = [&](auto predicate) { return std::any_of(folders.begin(), folders.end(), predicate); };

  // The service managers' records are read once, and only where a folder of
  // their kind is there to be read.
  ScanContext context;
  if (anyFolder([](const auto& folder) { return folder.format == StartupItemFormat::launchdPropertyList; })) {
    context.launchdDisabled = readDisabledLaunchctlLabels();
  }
  if (anyFolder([](const auto& folder) {
        // Both the user's own units and the units installed for all users run under the user
        // manager, so one query serves both.
        return folder.format == StartupItemFormat::systemdUnit && folder.scope != StartupItemScope::globalLaunchDaemon;
      })) {
    context.userUnitsDisabled = readSystemdUnitStates(false);
  }
  if (anyFolder([](const auto& folder) {
        return folder.format == StartupItemFormat::systemdUnit && folder.scope == StartupItemScope::globalLaunchDaemon;
      })) {
    context.systemUnitsDisabled = readSystemdUnitStates(true);
  }
  // The callback may be unset, and calling an empty std::function would throw. The user's own
  // items do not use this list, so it is skipped when there are no global folders.
  if (anyFolder([](const auto& folder) { return folder.scope != StartupItemScope::userLaunchAgent; }) &&
      environment_.packageConffiles) {
    context.packageConffiles = environment_.packageConffiles();
  }
  // Searches the environment's full list rather than the filtered one; a folder that does not
  // exist simply replaces nothing. The first match is used.
  for (const StartupItemFolder& folder : environment_.startupLocations.folders) {
    if (folder.scope == StartupItemScope::userLaunchAgent && folder.format == StartupItemFormat::autostartEntry) {
      context.userAutostartFolder = folder.path;
      break;
    }
  }

  // A program named without a folder is found the way the session finds it.
  const ProgramResolver resolvedProgram = [this](std::string program) {
    // "/usr/bin/foo" is kept as it is, while "foo" is looked up. An empty name is left alone, so
    // that it is later reported as a missing binary.
    if (!program.empty() && program.find('/') == std::string::npos) {
      if (const auto located = environment_.locateTool(program)) {
        return located->string();
      }
    }
    // A bare name that was not located is kept, so the item still shows what it tries to start.
    return program;
  };

  std::vector<StartupAgentItem> items;
  for (const StartupItemFolder& folder : folders) {
    int64_t skipped = 0;
    for (const BulkDirectoryEntry& entry : BulkDirectoryReader::readEntries(folder.path, std::nullopt, skipped)) {
      // The extension must fit the folder's own format: a ".desktop" file in a systemd folder is
      // passed over.
      if (!entry.isRegularFile || !hasFormatExtension(entry.name, folder.format)) {
        continue;
      }
      // The same standardised form is used for the package lookup and becomes the item's id.
      const std::string path = vorn::standardizedPath(entry.url);
      std::error_code error;
      const std::optional<std::string> contents = vorn::readWholeFile(path, error, largestStartupFile);
      // A file that cannot be read costs its own item and not the whole scan.
      if (!contents) {
        continue;
      }
      std::optional<ItemFields> read;
      switch (folder.format) {
        case StartupItemFormat::launchdPropertyList:
          read = launchdItemFields(entry.name, *contents, context);
          break;
        case StartupItemFormat::systemdUnit:
          read = systemdItemFields(entry.name, path, *contents, folder.scope, context, resolvedProgram);
          break;
        case StartupItemFormat::autostartEntry:
          read = autostartItemFields(entry.name, path, *contents, folder.scope, context, resolvedProgram,
                                     environment_.currentDesktops);
          break;
      }
      // Empty only for a property list that did not parse; the two other readers give fields for
      // any text.
      if (!read) {
        continue;
      }
      ItemFields& fields = *read;
      // No program means nothing to inspect. This has to run before the path is moved into the
      // item below.
      CodeSignatureStatus signature = fields.executablePath.empty()
                                          ? CodeSignatureStatus::missingBinary()
                                          : environment_.inspectSignature(fields.executablePath);
      items.emplace_back(std::move(fields.label), path, std::move(fields.executablePath), folder.scope,
                         fields.runAtLoad, fields.keepAlive, fields.isDisabled, std::move(signature),
                         fields.isAppleSystem);
    }
  }

  // The stable sort leaves items that tie on all three keys in the order in which they were read.
  std::stable_sort(items.begin(), items.end(), [](const StartupAgentItem& left, const StartupAgentItem& right) {
    if (left.scope != right.scope) {
      // The comparison is between raw names, not enumerator numbers, which is what puts the global
      // scopes ahead of the user's own.
      return rawValue(left.scope) < rawValue(right.scope);
    }
    if (left.isDisabled != right.isDisabled) {
      // True when the left item is the enabled one, so enabled items come first within a scope.
      return !left.isDisabled;
    }
    return vorn::unicode::localizedStandardLess(left.label, right.label);
  });
  return items;
}

void PerformanceAndMaintenanceService::setUserAgentEnabled(const StartupAgentItem& item, bool enabled) const {
  // Checked before any tool is looked up, so a refused item changes nothing.
  if (!item.canToggleInUserSession()) {
    throw vorn::VornProcessError::nonZeroExit(
        1, vorn::vornText("Only your own startup items (systemd user units and autostart entries) can be switched "
                          "without administrator rights.",
                          "Yalnızca size ait başlangıç öğeleri (systemd kullanıcı birimleri ve otomatik başlatma "
                          "kayıtları) yönetici yetkisi olmadan değiştirilebilir."));
  }
  // An item does not store its format, so the extension of its file name selects the way to switch
  // it. A name with none of the three extensions does nothing.
  const std::string_view name = vorn::lastPathComponent(item.plistURL);
  // Runs one command and ignores how it went: the caller audits again.
  const auto runIgnoringOutcome = [&](const std::filesystem::path& tool, const std::vector<std::string>& arguments) {
    // Only system errors are absorbed; an exception of another type still reaches the caller.
    try {
      vorn::VornProcessRunner::runWithin(tool, arguments, environment_.queryTimeLimit);
    } catch (const std::system_error&) {
    }
  };

  if (hasFormatExtension(name, StartupItemFormat::systemdUnit)) {
    const std::optional<std::filesystem::path> systemctl = environment_.locateTool("systemctl");
    // Returns without an error: as with a failed command, the caller notices from the next audit
    // that the state is unchanged.
    if (!systemctl) {
      return;
    }
    // "--" ends the options: the unit's name comes from a file name.
    const std::string unit(name);
    // enable and disable decide about later logins and leave a running service as it is, which is
    // why the second command follows.
    runIgnoringOutcome(*systemctl, {"--user", enabled ? "enable" : "disable", "--", unit});
    runIgnoringOutcome(*systemctl, {"--user", enabled ? "start" : "stop", "--", unit});
  } else if (hasFormatExtension(name, StartupItemFormat::autostartEntry)) {
    // Unlike the two tool branches, this one reports its failure by throwing
    // StartupItemSwitchError. It edits the entry alone and neither starts nor stops the program.
    switchAutostartEntry(item, enabled);
  } else if (hasFormatExtension(name, StartupItemFormat::launchdPropertyList)) {
    const std::optional<std::filesystem::path> launchctl = environment_.locateTool("launchctl");
    if (!launchctl) {
      return;
    }
    // For user 501 the domain is "gui/501" and the job is addressed as
    // "gui/501/com.example.agent".
    const std::string domain = "gui/" + std::to_string(environment_.userID);
    // Enabling has to come before bootstrap, because launchd refuses to load a job that is still
    // marked disabled.
    runIgnoringOutcome(*launchctl, {enabled ? "enable" : "disable", domain + "/" + item.label});
    // Loads or unloads the job in the current session; here the job is given by its domain and its
    // property list file instead of its label.
    runIgnoringOutcome(*launchctl, {enabled ? "bootstrap" : "bootout", domain, item.plistURL});
  }
}

}  // namespace sorvik
