#pragma once
// What the disk maps lay out for a folder beyond one sector or tile per
// listed child, and what they say about it: one rule for the sunburst, the
// treemap and the texts of the panel around them.
// - What a folder holds beyond its listed children (the files a crowded
//   folder does not list, everything of a folder summarised whole) is one
//   part of its own, drawn like a child and never opened.
// - A child the scan could not read that holds nothing it could measure is
//   laid out with a small stand-in size, so that it stays on the map,
//   marked, instead of vanishing.
// Stateless; any thread (the texts read no widget).

#include "SorvikCore/Models/DiskNode.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::DiskMapParts {

// A folder's totals less those of its listed children: the files it holds
// without listing them and their bytes. Zeros when it lists every file (or
// the figures say nothing sensible: no file or no byte left over).
struct Unlisted {
  int64_t bytes = 0;      // effective bytes
  int64_t fileCount = 0;  // files
};
Unlisted unlisted(const DiskNodeRecord& folder);

// A folder that lists no child but holds files: summarised whole by the scan.
bool isSummarised(const DiskNode& folder);

// The id of the part standing for `folderId`'s unlisted contents. No path
// or cluster id looks like it.
std::string unlistedPartId(std::string_view folderId);
bool isUnlistedPart(std::string_view id);
// That part as a node without children, at the folder's path, with the
// unlisted sizes and file count: a folder when the folder was summarised
// whole, a file for a crowded folder's unlisted files. Nothing when the
// folder holds no unlisted bytes.
std::optional<DiskNode> unlistedPart(const DiskNode& folder);

// Whether a child is laid out with the stand-in size: it could not be read
// and holds nothing measured.
bool takesStandIn(const DiskNodeRecord& child);
// The stand-in size of each of `count` such children beside others whose
// sizes add up to `sizedTotal`: 1.5 % of that total each and 12 % of it at
// most together, at least 1 byte (among children without any size they
// share the folder evenly).
int64_t standInBytes(int64_t sizedTotal, int64_t count);

// The folder's children as the treemap lays them out: every child (those
// taking the stand-in size as copies holding it, with the same id, path and
// mark), then the unlisted part.
std::vector<DiskNode> treemapChildren(const DiskNode& folder);

// A folder the scan could not read that holds nothing read: no child, no file.
bool couldNotBeReadAtAll(const DiskNode& node);

// Texts in `language`.
// The name a map shows for a node: its own, or for the unlisted part
// "49,936 smaller files", or what a summarised folder holds.
std::string label(const DiskNode& node, vorn::VornLanguage language);
// "Could not be read" for a node that could not be read at all, else
// "Could not be read completely".
std::string unreadableText(const DiskNode& node, vorn::VornLanguage language);
// What a summarised folder holds: "Build folder: 225 files (1.2 MB),
// summarised" for a folder of a kind the scan summarises as a build
// folder, "Summarised: 225 files (1.2 MB)" otherwise.
std::string summarisedText(const DiskNode& folder, vorn::VornLanguage language);
// What the largest-items list says of a folder without listed children:
// that it could not be read, what it holds summarised, or that it is empty.
std::string childlessFolderText(const DiskNode& folder, vorn::VornLanguage language);

}  // namespace sorvik::DiskMapParts
