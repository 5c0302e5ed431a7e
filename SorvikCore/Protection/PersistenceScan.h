#pragma once
// The threat part of a protection scan: reads every launch item of the
// given folders (launchd property lists, systemd units and autostart
// entries, told apart by their ".plist", ".service" and ".desktop" names),
// the user's crontab and the shell start-up files, applies the persistence
// rules to each, adds the indicator rule over the entries of the data
// folders, keeps one finding per id and orders them most severe first, then
// by title as a file browser orders names. Unreadable or malformed files are
// skipped; a folder that cannot be listed and a file that cannot be read are
// noted with the reason (UnreadablePlaceNotes), when the caller asks. Reads
// only; runs on the calling thread.

#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/Protection/PersistenceRules.h"
#include "SorvikCore/Protection/ThreatFinding.h"
#include "VornKit/Localization/VornLanguage.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvik::PersistenceScan {

struct DataFolder {
  std::string path;
  std::string shownName;  // how a finding's text names it
};

struct Sources {
  std::string homeDirectory;
  std::vector<std::string> launchItemFolders;  // the user's first
  std::optional<std::string> crontabFile;
  // When the crontab file cannot be read (the spool is closed to its own
  // user), ask `crontab -l` for it.
  bool crontabThroughTool = false;
  std::vector<std::string> shellStartupFiles;
  std::vector<DataFolder> dataFolders;
};

// The places it could not read are added to `unreadable` when given.
std::vector<ThreatFinding> scan(const Sources& sources, const PersistenceRules::SignatureInspection& inspect,
                                const PersistenceRules::SignatureExemption& isExempt,
                                std::vector<UnreadablePlace>* unreadable = nullptr);

// Most severe first, then by title in the order of a file browser; stable.
void sortFindings(std::vector<ThreatFinding>& findings);

}  // namespace sorvik::PersistenceScan
