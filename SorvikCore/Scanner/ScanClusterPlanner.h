#pragma once
// Proposes scan clusters: the smart clusters of well-known folders of the
// user's home, and numbered alphabetical batches of one folder's visible
// subfolders. Only checks existence and lists one folder; never measures.
// Stateless; safe from any thread.

#include "SorvikCore/Scanner/ScanCluster.h"
#include "VornKit/Localization/VornLanguage.h"

#include <string>
#include <vector>

namespace sorvik::ScanClusterPlanner {

// Up to four clusters: downloads and desktop (ticked), documents, media,
// developer folders. Downloads, Desktop, Documents, Pictures, Videos and
// Music are the user's XDG folders (vorn::userDirectory: user-dirs.dirs in
// the user's own home, else their default names); a Movies folder joins
// the media beside Videos.
std::vector<ScanCluster> smartSystemClusters(vorn::VornLanguage language, const std::string& homeDirectory);
std::vector<ScanCluster> smartSystemClusters(vorn::VornLanguage language);

// The folder's subfolders split into batches of max(1, foldersPerCluster),
// in the user's order of names; the first batch is ticked.
std::vector<ScanCluster> buildSubfolderClusters(const std::string& folder, int foldersPerCluster,
                                                vorn::VornLanguage language);

// The folder's visible subfolders (no hidden names, links or mount points),
// in the user's order of names.
std::vector<std::string> listTopLevelSubfolders(const std::string& folder);

}  // namespace sorvik::ScanClusterPlanner
