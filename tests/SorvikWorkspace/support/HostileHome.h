#pragma once
// A small home made to catch wrong figures, laid out in a test bed's home:
// a file of two names in one folder and one of two names across folders (a
// large one among them), sparse files (no blocks at all, and partly
// written), folders the user cannot read under every engine's roots (one
// holding an identical pair and a large file, a cache, a folder of an
// unpacked application), a crowded folder of more files than the size tree
// keeps a folder, copies in the Trash of files still in the home, identical
// files in the Trash and two entries of the Trash that are one file, pairs
// of identical files, a photo of two names, and a file shared by two rows
// of one view in every view that lists rows (caches, developer artefacts,
// orphans, shell histories). Every figure the application shows of it is
// checked against DiskOracle.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sorvik::testing {

struct HostileHome {
  // Lays the home out under `home` (a test bed's), its Trash in
  // `home`/.local/share/Trash.
  explicit HostileHome(const std::filesystem::path& home);

  std::string path(const std::string& relative) const { return (home / relative).native(); }
  // The application's own folders, which it writes while it runs: left out
  // of the comparisons.
  std::vector<std::filesystem::path> ownFolders() const;

  std::filesystem::path home;
  // Names of one file: two in Media, and a large one in Films and Archive.
  std::string clip, clipTwin;
  std::string film, filmTwin;
  // Sparse: two identical files of no blocks, one partly written.
  std::string emptyDisk, emptyDiskCopy, partlyWritten;
  // Identical pairs, one across folders and one of small files.
  std::string report, reportCopy;
  std::vector<std::string> smallCopies;  // pairs: [0] and [1], [2] and [3], ...
  std::string crowdedFolder;  // more files than the tree keeps
  std::string lockedFolder;   // unreadable for the user the test acts as
  // Unreadable too: a cache among the junk's caches, and a folder inside the
  // unpacked application.
  std::string lockedCache, lockedProgramFolder;
  std::string trashFiles;     // the home Trash's files
  // A cache whose one file has another name in Documents, a project's
  // packages holding a sparse file and a file named in its sources too, an
  // application unpacked in a folder not named after it (with a sparse file
  // and a file it shares with Downloads), the data of a Flatpak that is
  // gone.
  std::string cache, packages, program, programLauncher, ghostData;
  // Photos: one, a smaller copy of it (a similar pair) and another, which
  // has a second name in an album; a copy of the first lies in the Trash.
  std::string photos;
  std::string photoTwin;
  // Pairs of rows of one view holding the two names of one file: neither
  // row frees it alone, both together do. Two caches (the second holding
  // nothing else), the package folders of two projects, the data of two
  // gone Flatpaks (the first with a file of its own), two shell histories,
  // and two entries of the Trash.
  std::string sharedCacheA, sharedCacheB;
  std::string sharedPackagesA, sharedPackagesB;
  std::string ghostA, ghostB;
  std::string historyA, historyB;
  std::string trashTwinA, trashTwinB;
  // A cache holding a name of a file whose other names lie in a Trash entry
  // and in Documents.
  std::string threefoldCache;
  // Three copies of one content, the oldest a name of a file whose other
  // name lies elsewhere: keeping it (the default keep) frees the other two,
  // keeping either other frees one.
  std::vector<std::string> trio;  // oldest first
  std::string trioLink;
  // The folders the oracle finds unreadable when the test acts as another
  // user, in the oracle's order.
  std::vector<std::string> lockedFolders() const { return {lockedCache, lockedFolder, lockedProgramFolder}; }
  bool sparseHasNoBlocks = false;
  // The folder's crowd: files the tree keeps are the largest.
  static constexpr int crowdSize = 40;
  static constexpr int keptPerFolder = 16;
};

// A home laid out on a file system that makes copies by reference (btrfs):
// files and copies of them sharing their data in every view that lists
// rows. Made only where the copies could be made (`made`).
struct ReflinkHome {
  explicit ReflinkHome(const std::filesystem::path& home);

  std::string path(const std::string& relative) const { return (home / relative).native(); }
  std::vector<std::filesystem::path> ownFolders() const;

  std::filesystem::path home;
  bool made = false;
  std::string error;  // why not, when not
  // Large & Old: a file and its copy in one folder; a file with two copies
  // in another folder.
  std::string pair, pairCopy;
  std::string lone, loneCopy, loneSecondCopy;
  // A document, a copy of it in the Trash with a part of its own, and a
  // copy to shred.
  std::string paper, trashedPaper, shredCopy;
  std::string trashFiles;
  // Duplicates: a file, its copy by reference and a copy of its own, oldest
  // first.
  std::vector<std::string> raws;
  // A project's packages holding a file and its copy by reference.
  std::string packages;
  // Photos: one, its copy by reference and a smaller one.
  std::string photos;
  static constexpr int64_t largeBytes = 55'000'000;
};

}  // namespace sorvik::testing
