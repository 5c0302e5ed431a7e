#pragma once
// Which name of a file of several names (hard links) carries its blocks in
// a scan's size tree. A scan meets the names on many threads in no fixed
// order, so it charges no name while it walks; once every name is met, each
// file goes to one of them by a rule that depends on the names alone: the
// first in byte order of those that lie outside every Trash (a name in a
// Trash is gone from the user's view), or the first of all when every name
// lies in one. The same tree gives the same figures every time, at any
// number of threads, and the file counts once, as disk-usage tools count it.
//
// A folder measured whole (a build or package folder) knows the files of
// several names inside it, not their names: it stands for them with its
// own path, in the order of the names below it.

#include "SorvikCore/Models/DiskTreeBuilder.h"
#include "SorvikCore/Models/DiskTreeFollow.h"
#include "SorvikCore/Models/LinkedFileNames.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvik {

// The files of several names a walk met inside one folder measured whole.
struct SummarisedLinks {
  std::string folder;
  std::vector<BulkDirectoryReader::LinkedFileName> files;
};

struct LinkedFileCharges {
  // Every name met, the files by device and inode, each file's names in the
  // rule's order (those outside every Trash first, each group in byte
  // order), the charged one marked (none where a folder measured whole
  // carries the file); null when none.
  std::shared_ptr<const LinkedFileNames> linkedFiles;
  // The blocks of each file, at the name (or the folder) that carries them.
  std::vector<SizeCharge> charges;
  int64_t chargedBytes = 0;
};

// `names`: every name the walk met of a file of several names (`counted`
// is ignored); `summarised`: those inside folders measured whole.
LinkedFileCharges chargeLinkedFiles(std::vector<MetLinkedName> names, const std::vector<SummarisedLinks>& summarised,
                                    const TrashPathRule& liesInTrash);

}  // namespace sorvik
