#pragma once
// The nine collectors of the system-junk scan. Each looks at the fixed
// locations of a location profile, proposes one candidate per location it
// accepts and claims that location, so that a later collector cannot
// propose it again: the order below decides the category of a location
// that two collectors would both take. Collectors only list folders and
// test for existence; nothing is measured or changed here, and a missing or
// unreadable location contributes nothing. Texts are chosen in the current
// interface language.

#include "SorvikCore/SystemJunk/JunkCandidate.h"
#include "SorvikCore/SystemJunk/JunkLocationProfile.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvik::SystemJunkCollectors {

using Candidates = std::vector<JunkCandidate>;
// Lower-cased identifiers of the running applications.
using RunningSet = std::set<std::string>;

void collectUserCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       const RunningSet& runningBundleIDs);
void collectBrowserAndElectronCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                                     const RunningSet& runningBundleIDs);
void collectLogs(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);
void collectMailAndChatAttachments(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);
void collectInstallers(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);
void collectIOSBackups(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);
void collectTrashItems(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);
void collectAIAndMLCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);
void collectCloudLocalCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen);

// All nine in their order, from an empty claim set.
Candidates collectAll(const JunkLocationProfile& profile, const RunningSet& runningBundleIDs);

// "Device Name" of the backup's Info.plist, with " (iOS <Product Version>)"
// when that is a text; nothing when the file is missing or unreadable, is
// no property list, or names no device.
std::optional<std::string> readIOSBackupDeviceName(const std::string& backupFolder);

}  // namespace sorvik::SystemJunkCollectors
