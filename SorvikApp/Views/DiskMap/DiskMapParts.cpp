#include "SorvikApp/Views/DiskMap/DiskMapParts.h"

#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/SquarifiedTreemapLayout.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sorvik::DiskMapParts {
namespace {

// A path begins with "/" and a cluster root's id with "cluster:".
constexpr std::string_view unlistedPrefix = "unlisted-part:";

}  // namespace

// A folder of 10 files and 1,000 bytes whose children hold 7 files and 900 bytes gives 3 files and
// 100 bytes. The two results are either both positive or both zero, so unlistedPart() needs to
// test only the bytes.
Unlisted unlisted(const DiskNodeRecord& folder) {
  if (!folder.isDirectory()) {
    return {};
  }
  ByteCountTotal listedBytes;
  ByteCountTotal listedFiles;
  for (uint32_t index = 0; index < folder.childCount(); ++index) {
    listedBytes.add(folder.children[index].effectiveSize());
    listedFiles.add(folder.children[index].fileCount);
  }
  const int64_t files = saturatingSubtract(folder.fileCount, listedFiles.value());
  const int64_t bytes = saturatingSubtract(folder.effectiveSize(), listedBytes.value());
  // Bytes no file accounts for are no part of their own.
  if (files <= 0 || bytes <= 0) {
    return {};
  }
  return {bytes, files};
}

bool isSummarised(const DiskNode& folder) {
  return folder.isDirectory() && folder.childCount() == 0 && folder.fileCount() > 0;
}

std::string unlistedPartId(std::string_view folderId) {
  std::string id(unlistedPrefix);
  id += folderId;
  return id;
}

bool isUnlistedPart(std::string_view id) { return id.starts_with(unlistedPrefix); }

// The directory flag tells the two kinds of part apart later: label() words a directory as a
// summarised folder and anything else as a number of smaller files.
std::optional<DiskNode> unlistedPart(const DiskNode& folder) {
  const Unlisted rest = unlisted(folder.record());
  if (rest.bytes <= 0) {
    return std::nullopt;
  }
  // The folder's name goes with it: a summarised folder's part is told by it.
  return DiskNode(unlistedPartId(folder.id()), std::string(folder.name()), folder.path(), isSummarised(folder),
                  rest.bytes, rest.bytes, rest.fileCount);
}

bool takesStandIn(const DiskNodeRecord& child) {
  return child.has(DiskNodeRecord::unreadable) && child.effectiveSize() <= 0;
}

// The two limits meet at 8 children: beside 1,000,000 sized bytes, 3 children get 15,000 each,
// while 20 get 6,000 each because they share the 12 %.
int64_t standInBytes(int64_t sizedTotal, int64_t count) {
  if (count <= 0) {
    return 0;
  }
  if (sizedTotal <= 0) {
    return 1;
  }
  const double total = static_cast<double>(sizedTotal);
  const double each = std::min(total * 0.015, total * 0.12 / static_cast<double>(count));
  // A small total can round to zero (10 bytes give 0.15), which would leave the child without a
  // size after all.
  return std::max<int64_t>(1, static_cast<int64_t>(std::llround(each)));
}

std::vector<DiskNode> treemapChildren(const DiskNode& folder) {
  std::vector<DiskNode> children = folder.children().toVector();
  const DiskNodeRecord& record = folder.record();
  ByteCountTotal sized;
  int64_t standIns = 0;
  for (uint32_t index = 0; index < record.childCount(); ++index) {
    if (takesStandIn(record.children[index])) {
      ++standIns;
    } else {
      sized.add(record.children[index].effectiveSize());
    }
  }
  std::optional<DiskNode> rest = unlistedPart(folder);
  if (rest) {
    sized.add(rest->effectiveSize());
  }
  if (standIns > 0) {
    const int64_t standIn = standInBytes(sized.value(), standIns);
    for (DiskNode& child : children) {
      if (takesStandIn(child.record())) {
        child = DiskNode(std::string(child.id()), std::string(child.name()), child.path(), child.isDirectory(),
                         standIn, standIn, child.fileCount(), child.children().toVector(), child.modificationDate(),
                         true);
      }
    }
  }
  if (rest) {
    children.push_back(*std::move(rest));
  }
  return children;
}

std::string label(const DiskNode& node, vorn::VornLanguage language) {
  if (node.id() == SquarifiedTreemapLayout::otherTileId) {
    // The layout names the tile of what it leaves out "+N more items".
    const std::string_view name = node.name();
    // The search starts after the plus sign: for "+12 more items" it gives 3, so characters 1 and
    // 2 are read as the count. A name that does not fit this form is returned unchanged.
    const size_t digits = name.find_first_not_of("0123456789", 1);
    if (name.starts_with('+') && digits != 1 && digits != std::string::npos) {
      int64_t hidden = 0;
      std::from_chars(name.data() + 1, name.data() + digits, hidden);
      const std::string count = vorn::vornGroupedCount(hidden, language);
      return vorn::vornText("+" + count + (hidden == 1 ? " more item" : " more items"), "+" + count + " öğe daha",
                            language);
    }
    return std::string(name);
  }
  if (!isUnlistedPart(node.id())) {
    return vorn::unicode::oneLineText(node.name());
  }
  if (node.isDirectory()) {
    return summarisedText(node, language);
  }
  const std::string count = vorn::vornGroupedCount(node.fileCount(), language);
  return vorn::vornText(node.fileCount() == 1 ? "1 smaller file" : count + " smaller files",
                        count + " küçük dosya", language);
}

bool couldNotBeReadAtAll(const DiskNode& node) {
  return node.isUnreadable() && node.childCount() == 0 && node.fileCount() == 0;
}

std::string unreadableText(const DiskNode& node, vorn::VornLanguage language) {
  if (couldNotBeReadAtAll(node)) {
    return vorn::vornText("Could not be read", "Okunamadı", language);
  }
  return vorn::vornText("Could not be read completely", "Tamamı okunamadı", language);
}

std::string summarisedText(const DiskNode& folder, vorn::VornLanguage language) {
  const std::string files = DiskMapTexts::fileCount(folder.fileCount(), language);
  const std::string size = vorn::VornByteFormatter::format(folder.effectiveSize(), language);
  // A folder without listed children was summarised: by the scan's
  // build-folder rule when its name is one of those (the marker beside
  // "target", "Pods" or "vendor" was there, or it would have been walked).
  if (FastBulkDiskScanner::isCompactOpaqueFolder(folder.name(), true, true, true)) {
    return vorn::vornText("Build folder: " + files + " (" + size + "), summarised",
                          "Derleme klasörü: " + files + " (" + size + "), özetlendi", language);
  }
  return vorn::vornText("Summarised: " + files + " (" + size + ")", "Özetlendi: " + files + " (" + size + ")",
                        language);
}

// Both statements can apply: a summarised folder that is also unreadable gets them joined by a
// dot, the second as "Could not be read completely" because it has files. "Empty folder" is left
// for when neither applies.
std::string childlessFolderText(const DiskNode& folder, vorn::VornLanguage language) {
  std::string text = isSummarised(folder) ? summarisedText(folder, language) : std::string();
  if (folder.isUnreadable()) {
    text += (text.empty() ? "" : " · ") + unreadableText(folder, language);
  }
  return text.empty() ? vorn::vornText("Empty folder", "Boş klasör", language) : text;
}

}  // namespace sorvik::DiskMapParts
