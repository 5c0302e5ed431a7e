/*
 * Turns folders into named clusters that can be ticked and scanned separately. One path resolves a
 * fixed table of well-known folders against a home directory and keeps the folders found there.
 * The other lists one folder's visible subfolders in name order and cuts that list into
 * consecutive batches. Both paths fill in the same cluster fields, with ids that differ by prefix,
 * and both tick one particular cluster at the start. Nothing here measures or scans contents; the
 * disk is touched only to test for existence and to read one folder level.
 */
#include "SorvikCore/Scanner/ScanClusterPlanner.h"

#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/FastBulkDiskScanner.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>

namespace sorvik::ScanClusterPlanner {
namespace {

// A folder of a smart cluster: one of the user's XDG folders (wherever
// user-dirs.dirs puts it), or a plain name below the home.
struct SmartFolder {
  // When set, it decides the path and `name` stays null; when empty, `name` must be set, because
  // the path is built from it.
  std::optional<vorn::XdgUserDirectory> userDirectory;
  const char* name = nullptr;  // below the home, where there is no user folder
};

// One row gives at most one cluster. The order of `folders` becomes the cluster's scan order, and
// `tableId` ends up in its id, so changing it changes the id.
struct SmartRow {
  const char* tableId;
  const char* titleEn;
  const char* titleTr;
  std::vector<SmartFolder> folders;
  const char* symbol;
  uint32_t accent;
};

// Built once, on the first call; the order of the rows is the order of the resulting clusters.
const std::vector<SmartRow>& smartRows() {
  using vorn::XdgUserDirectory;
  const auto user = [](XdgUserDirectory kind) { return SmartFolder{kind}; };
  const auto named = [](const char* name) { return SmartFolder{std::nullopt, name}; };
  // Videos is this system's movie folder; a Movies folder brought along
  // from another system is scanned beside it.
  static const std::vector<SmartRow> rows{
      {"downloads_desktop", "Downloads & Desktop", "İndirilenler ve Masaüstü",
       {user(XdgUserDirectory::downloads), user(XdgUserDirectory::desktop)}, "arrow.down.circle.fill", 0x47E6C1},
      {"documents", "Documents", "Belgeler", {user(XdgUserDirectory::documents)}, "doc.text.fill", 0x38BDF8},
      {"media", "Photos, Movies & Music", "Fotoğraf, Video ve Müzik",
       {user(XdgUserDirectory::pictures), user(XdgUserDirectory::videos), named("Movies"),
        user(XdgUserDirectory::music)},
       "photo.stack.fill", 0xF472B6},
      {"developer", "Developer & Projects", "Geliştirici ve Projeler",
       {named("develop"), named("Developer"), named("Projects"), named("Code"), named("Sites")}, "hammer.fill",
       0xFBBF24},
  };
  return rows;
}

constexpr std::array<uint32_t, 6> subfolderPalette{0x47E6C1, 0x38BDF8, 0xA78BFA, 0xFBBF24, 0xF472B6, 0x34D399};

// Follows links, so a link counts by its target and a dangling one is absent, as is any path that
// cannot be examined.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Stops at the shorter of `count` and the list, so a caller may ask for more names than there are.
std::string joinedNames(const std::vector<std::string>& paths, size_t count) {
  std::string text;
  for (size_t index = 0; index < count && index < paths.size(); ++index) {
    if (index > 0) {
      text += ", ";
    }
    text += vorn::lastPathComponent(paths[index]);
  }
  return text;
}

// Takes a whole grapheme rather than a byte, so a name starting with a letter such as "İ" is not
// cut in the middle of its encoding.
std::string rangeLetter(const std::string& path) {
  return vorn::unicode::uppercased(vorn::unicode::firstGrapheme(vorn::lastPathComponent(path)));
}

}  // namespace

// A row with no existing folder gives no cluster, so the result may be empty, or have nothing
// ticked when the first row drops out.
std::vector<ScanCluster> smartSystemClusters(vorn::VornLanguage language, const std::string& homeDirectory) {
  std::vector<ScanCluster> clusters;
  for (const SmartRow& row : smartRows()) {
    std::vector<std::string> kept;
    for (const SmartFolder& folder : row.folders) {
      std::string path = folder.userDirectory
                             ? vorn::userDirectory(*folder.userDirectory, homeDirectory).native()
                             : vorn::standardizedPath(vorn::appendingPathComponent(homeDirectory, folder.name));
      // Two user folders may be set to the same path; if pictures and videos both name one folder,
      // it is listed once.
      if (exists(path) && std::find(kept.begin(), kept.end(), path) == kept.end()) {
        kept.push_back(std::move(path));
      }
    }
    if (kept.empty()) {
      continue;
    }
    ScanCluster cluster;
    cluster.id = std::string("smart:") + row.tableId;
    cluster.title = vorn::vornText(row.titleEn, row.titleTr, language);
    cluster.subtitle = joinedNames(kept, kept.size());
    // Moved only now, because the subtitle above is still read from `kept`.
    cluster.urls = std::move(kept);
    cluster.symbolName = row.symbol;
    cluster.accentHex = row.accent;
    // The view makes this compare characters; two plain `const char*` would compare addresses.
    cluster.isSelected = std::string_view(row.tableId) == "downloads_desktop";
    clusters.push_back(std::move(cluster));
  }
  return clusters;
}

std::vector<ScanCluster> smartSystemClusters(vorn::VornLanguage language) {
  return smartSystemClusters(language, vorn::homeDirectory().native());
}

// Returns paths, not names, and drops the count of skipped entries, so a caller cannot tell a
// partial listing from a full one.
std::vector<std::string> listTopLevelSubfolders(const std::string& folder) {
  BulkReadBuffer buffer(65'536);
  int64_t ignoredSkips = 0;
  // Split the folder the scan will walk: a root that is a link is followed.
  std::vector<RawBulkEntry> entries = BulkDirectoryReader::readRawEntries(
      FastBulkDiskScanner::resolvedRootPath(folder), buffer, std::nullopt, ignoredSkips);
  // Links and mount points go too, which keeps the batches to real folders of this volume.
  std::erase_if(entries, [](const RawBulkEntry& entry) {
    return !entry.isDirectory || entry.isSymbolicLink || entry.isMountPointOrFirmlink ||
           entry.name.empty() || entry.name.front() == '.';
  });
  std::stable_sort(entries.begin(), entries.end(), [](const RawBulkEntry& left, const RawBulkEntry& right) {
    return vorn::unicode::localizedStandardLess(left.name, right.name);
  });
  std::vector<std::string> paths;
  paths.reserve(entries.size());
  for (RawBulkEntry& entry : entries) {
    paths.push_back(std::move(entry.path));
  }
  return paths;
}

// With 12 subfolders and 5 per cluster the batches hold 5, 5 and 2. Files lying directly in
// `folder` belong to no cluster.
std::vector<ScanCluster> buildSubfolderClusters(const std::string& folder, int foldersPerCluster,
                                                vorn::VornLanguage language) {
  const std::vector<std::string> folders = listTopLevelSubfolders(folder);
  // At least 1, since a step of zero would keep the loop below from advancing.
  const size_t batchSize = static_cast<size_t>(std::max(1, foldersPerCluster));
  const std::string root = vorn::standardizedPath(folder);
  std::vector<ScanCluster> clusters;
  for (size_t start = 0, number = 1; start < folders.size(); start += batchSize, ++number) {
    const size_t count = std::min(batchSize, folders.size() - start);
    const std::vector<std::string> batch(folders.begin() + static_cast<ptrdiff_t>(start),
                                         folders.begin() + static_cast<ptrdiff_t>(start + count));
    // The batch has at least one folder, as `start` is below the size, so front and back exist.
    const std::string first = rangeLetter(batch.front());
    const std::string last = rangeLetter(batch.back());
    // A batch from "Apps" to "Docs" shows A–D; one from "Apps" to "Archive" shows just A.
    const std::string range = first == last ? first : first + "\u2013" + last;
    const std::string numberText = std::to_string(number);
    const std::string countText = std::to_string(count);

    ScanCluster cluster;
    // The number is a position, so another batch size can put different folders behind the same
    // id.
    cluster.id = "sub:" + root + ":" + numberText;
    cluster.title = vorn::vornText("Cluster " + numberText + " (" + range + ") \u00B7 " + countText + " " +
                                       vorn::englishNoun(static_cast<int64_t>(count), "folder", "folders"),
                                   "Küme " + numberText + " (" + range + ") \u00B7 " + countText + " klasör",
                                   language);
    cluster.subtitle = joinedNames(batch, 4);
    // Four names are shown, so 7 folders end in " +3".
    if (count >= 5) {
      cluster.subtitle += " +" + std::to_string(count - 4);
    }
    cluster.urls = batch;
    cluster.symbolName = "square.stack.3d.up.fill";
    // Numbers start at 1, hence the subtraction; the seventh cluster takes the first colour again.
    cluster.accentHex = subfolderPalette[(number - 1) % subfolderPalette.size()];
    cluster.isSelected = number == 1;
    clusters.push_back(std::move(cluster));
  }
  return clusters;
}

}  // namespace sorvik::ScanClusterPlanner
