#pragma once
// The nine collectors of the system-junk scan. Each looks at the fixed
// locations of a location profile, proposes one candidate per location it
// accepts and claims that location, so that a later collector cannot
// propose it again: the order below decides the category of a location
// that two collectors would both take. Collectors only list folders and
// test for existence; nothing is measured or changed here. A missing
// location contributes nothing; one that exists but cannot be examined or
// listed contributes nothing either and is added to the unreadable places
// with the reason. Texts are chosen in the current interface language.

#include "SorvikCore/Models/UnreadablePlace.h"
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
using UnreadablePlaces = std::vector<UnreadablePlace>;

void collectUserCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       const RunningSet& runningBundleIDs, UnreadablePlaces& unreadable);
void collectBrowserAndElectronCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                                     const RunningSet& runningBundleIDs, UnreadablePlaces& unreadable);
void collectLogs(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                 UnreadablePlaces& unreadable);
void collectMailAndChatAttachments(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                                   UnreadablePlaces& unreadable);
void collectInstallers(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       UnreadablePlaces& unreadable);
void collectIOSBackups(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       UnreadablePlaces& unreadable);
void collectTrashItems(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                       UnreadablePlaces& unreadable);
void collectAIAndMLCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                          UnreadablePlaces& unreadable);
void collectCloudLocalCaches(const JunkLocationProfile& profile, Candidates& into, ClaimedJunkPaths& seen,
                             UnreadablePlaces& unreadable);

// All nine in their order, from an empty claim set; what could not be read
// is appended to `unreadable`, in the order met.
Candidates collectAll(const JunkLocationProfile& profile, const RunningSet& runningBundleIDs,
                      UnreadablePlaces& unreadable);
// The same, leaving out what could not be read.
Candidates collectAll(const JunkLocationProfile& profile, const RunningSet& runningBundleIDs);

// "Device Name" of the backup's Info.plist, with " (iOS <Product Version>)"
// when that is a text; nothing when the file is missing or unreadable, is
// no property list, or names no device.
std::optional<std::string> readIOSBackupDeviceName(const std::string& backupFolder);

}  // namespace sorvik::SystemJunkCollectors
