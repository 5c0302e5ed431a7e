/*
 * Builds two home folders on a real file system whose disk figures are easy to get wrong: hard
 * links, sparse files, unreadable folders and identical files in one, copies by reference in the
 * other. Each constructor does its whole layout at once, writing through the small helpers and
 * keeping the paths in public strings, so that a test can name a file without spelling its path
 * again. Order matters: a file exists before it is linked or cloned, and a folder is filled before
 * its permissions are taken away. The second home stops at the first copy it cannot make and
 * leaves the reason in its error string.
 */
#include "SorvikWorkspace/support/HostileHome.h"

#include "VornKit/Vision/SyntheticImages.h"
#include "support/FileFixtures.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace sorvik::testing {
namespace {

// Makes the parent folders first, because an output stream does not create them. A file already
// there is replaced.
void write(const std::filesystem::path& file, const std::string& contents) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

// Adds a second name for the same inode, so both names share one set of blocks, and removing one
// frees nothing while the other stands. The existing name must be there, the added one must not,
// and both must lie on one file system; otherwise create_hard_link throws.
void link(const std::string& existing, const std::string& added) {
  std::filesystem::create_directories(std::filesystem::path(added).parent_path());
  std::filesystem::create_hard_link(existing, added);
}

// Gives `file` the modification time `seconds` since 1970.
void setModified(const std::string& file, int64_t seconds) {
  // The first entry is the access time and the second the modification time; both get the same
  // second.
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Makes `copy` a copy by reference of `original` (the file system shares
// their data); false where it cannot.
bool cloneFile(const std::string& original, const std::string& copy) {
  std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
  const int from = ::open(original.c_str(), O_RDONLY | O_CLOEXEC);
  const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // FICLONE makes the whole target share the source's blocks. File systems without that support
  // refuse it, which is how a caller learns that such a home cannot be laid out here.
  const bool cloned = from >= 0 && to >= 0 && ::ioctl(to, FICLONE, from) == 0;
  if (from >= 0) {
    ::close(from);
  }
  if (to >= 0) {
    ::fsync(to);
    ::close(to);
  }
  return cloned;
}

}  // namespace

HostileHome::HostileHome(const std::filesystem::path& homeFolder) : home(homeFolder) {
  clip = path("Media/clip.bin");
  clipTwin = path("Media/clip-twin.bin");
  write(clip, randomBytes(300'000, 1));
  link(clip, clipTwin);
  // Large enough for Large & Old (its blocks taken without writing them).
  film = path("Films/film.mkv");
  filmTwin = path("Archive/film-backup.mkv");
  // No write has made Films yet, so it is made before the file is allocated in it.
  std::filesystem::create_directories(path("Films"));
  makeAllocatedFile(film, 60'000'000);
  link(film, filmTwin);

  emptyDisk = path("Disks/empty.img");
  emptyDiskCopy = path("Disks/empty-copy.img");
  // Both files are 1 GiB long. The flag holds only when each call returned 0, so a test can tell
  // whether this file system really leaves such files without blocks.
  sparseHasNoBlocks = makeSparseFile(emptyDisk, int64_t{1} << 30) == 0 &&
                      makeSparseFile(emptyDiskCopy, int64_t{1} << 30) == 0;
  partlyWritten = path("Disks/partly.img");
  makeSparseFile(partlyWritten, 4'000'000);
  {
    // Opening for reading and writing keeps the present contents; opening for writing alone would
    // cut the file to nothing and lose its length. Only the first 100,000 of the 4,000,000 bytes
    // are written, and the rest stays a hole. The inner scope closes the stream, so the bytes are
    // handed over before the layout goes on.
    std::fstream file(partlyWritten, std::ios::in | std::ios::out | std::ios::binary);
    const std::string head = randomBytes(100'000, 2);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
  }

  report = path("Documents/report.pdf");
  reportCopy = path("Backup/report (copy).pdf");
  const std::string reportBytes = randomBytes(200'000, 3);
  write(report, reportBytes);
  write(reportCopy, reportBytes);
  // Six pairs of 5,000 to 5,500 bytes, seeded 10 to 15. As each pair has a size of its own, a note
  // can match its partner but none of the other notes.
  for (int pair = 0; pair < 6; ++pair) {
    const std::string bytes = randomBytes(5'000 + static_cast<size_t>(pair) * 100, 10 + static_cast<uint32_t>(pair));
    smallCopies.push_back(path("Notes/note-" + std::to_string(pair) + ".txt"));
    smallCopies.push_back(path("Notes/old/note-" + std::to_string(pair) + ".txt"));
    // Both paths were just added, so the second last is this pair's first file.
    write(smallCopies[smallCopies.size() - 2], bytes);
    write(smallCopies.back(), bytes);
  }

  crowdedFolder = path("Crowd");
  // Makes f100.dat to f139.dat, from 4,000 up to 43,000 bytes in steps of 1,000. With 16 files
  // kept, the kept ones are f124.dat (28,000 bytes) to f139.dat. Starting at 100 gives the names
  // equal length, so order by name is also order by size.
  for (int index = 0; index < crowdSize; ++index) {
    write(path("Crowd/f" + std::to_string(100 + index) + ".dat"),
          randomBytes(4'000 + static_cast<size_t>(index) * 1'000, 100 + static_cast<uint32_t>(index)));
  }

  // Filled first and locked last: with mode 0 an ordinary user could no longer create files in it.
  // The locked cache and the locked program folder follow the same order.
  lockedFolder = path("Locked");
  const std::string pair = randomBytes(50'000, 4);
  write(path("Locked/secret.bin"), pair);
  write(path("Locked/secret-copy.bin"), pair);
  // A large file no other user's scan can list.
  makeAllocatedFile(path("Locked/movie.mkv"), 60'000'000);
  ::chmod(lockedFolder.c_str(), 0);
  lockedCache = path(".cache/locked-cache");
  write(path(".cache/locked-cache/data.bin"), randomBytes(30'000, 20));
  ::chmod(lockedCache.c_str(), 0);

  cache = path(".cache/app-cache");
  // Removing this cache frees the 60,000 bytes of blob.bin, but not the 40,000 of shared.bin,
  // which its name in Documents keeps.
  write(path(".cache/app-cache/blob.bin"), randomBytes(60'000, 6));
  write(path(".cache/app-cache/shared.bin"), randomBytes(40'000, 7));
  link(path(".cache/app-cache/shared.bin"), path("Documents/shared.bin"));

  packages = path("Projects/web/node_modules");
  write(path("Projects/web/package.json"), "{}");
  write(path("Projects/web/node_modules/lib/index.js"), randomBytes(30'000, 8));
  makeSparseFile(path("Projects/web/node_modules/lib/blob.wasm"), 10'000'000);
  write(path("Projects/web/src/linked.js"), randomBytes(12'000, 9));
  // The sources keep these 12,000 bytes when the packages are removed.
  link(path("Projects/web/src/linked.js"), path("Projects/web/node_modules/lib/linked.js"));

  program = path("opt/tools-x");
  programLauncher = path("opt/tools-x/eclipse");
  // The script leaves with status 0 before the shell gets to the random bytes, which are there
  // only to give the file some size.
  write(programLauncher, "#!/bin/sh\nexit 0\n" + randomBytes(20'000, 10));
  ::chmod(programLauncher.c_str(), 0755);
  write(path("opt/tools-x/.eclipseproduct"), "name=Tools\n");
  write(path("opt/tools-x/plugins/core.jar"), randomBytes(80'000, 11));
  write(path("opt/tools-x/features/feature.xml"), "<feature/>");
  write(path("opt/tools-x/configuration/config.ini"), "a=b\n");
  makeSparseFile(path("opt/tools-x/plugins/index.bin"), 5'000'000);
  lockedProgramFolder = path("opt/tools-x/dropins");
  write(path("opt/tools-x/dropins/extra.jar"), randomBytes(40'000, 21));
  ::chmod(lockedProgramFolder.c_str(), 0);
  write(path("Downloads/shared.jar"), randomBytes(25'000, 12));
  link(path("Downloads/shared.jar"), path("opt/tools-x/plugins/shared.jar"));
  // The Exec line is what ties this menu entry to the unpacked folder, as the displayed name
  // differs from the folder's.
  write(path(".local/share/applications/tools-x.desktop"),
        "[Desktop Entry]\nType=Application\nName=Tools\nExec=" + programLauncher + "\n");

  photos = path("Pictures");
  const vorn::VornImage beach = vorn::testing::syntheticPhoto(640, 480, 41);
  write(path("Pictures/beach.jpg"), beach.encodedJpeg(90));
  write(path("Pictures/beach-smaller.jpg"), beach.scaledToFit(320).encodedJpeg(80));
  write(path("Pictures/harbour.jpg"), vorn::testing::syntheticPhoto(640, 480, 42).encodedJpeg(90));
  photoTwin = path("Pictures/Album/harbour-again.jpg");
  link(path("Pictures/harbour.jpg"), photoTwin);

  sharedCacheA = path(".cache/appB");
  sharedCacheB = path(".cache/appC");
  write(path(".cache/appB/blob.bin"), randomBytes(70'000, 22));
  link(path(".cache/appB/blob.bin"), path(".cache/appC/blob.bin"));
  sharedPackagesA = path("Projects/api/node_modules");
  sharedPackagesB = path("Projects/app/node_modules");
  write(path("Projects/api/package.json"), "{}");
  write(path("Projects/app/package.json"), "{}");
  // Removing the packages of app alone frees these 24,000 bytes, those of api alone none, and both
  // together 114,000.
  write(path("Projects/app/node_modules/dep/index.js"), randomBytes(24'000, 23));
  write(path("Projects/api/node_modules/dep/shared.js"), randomBytes(90'000, 24));
  link(path("Projects/api/node_modules/dep/shared.js"), path("Projects/app/node_modules/dep/shared.js"));
  ghostA = path(".var/app/org.gone.Atlas");
  ghostB = path(".var/app/org.gone.Beacon");
  // Removing Atlas alone frees 500,000 bytes, Beacon alone none, and both together 2,500,000.
  write(path(".var/app/org.gone.Atlas/data/own.db"), randomBytes(500'000, 25));
  write(path(".var/app/org.gone.Atlas/data/shared.db"), randomBytes(2'000'000, 26));
  link(path(".var/app/org.gone.Atlas/data/shared.db"), path(".var/app/org.gone.Beacon/data/shared.db"));
  historyA = path(".bash_history");
  historyB = path(".zsh_history");
  write(historyA, randomBytes(20'000, 27));
  link(historyA, historyB);

  ghostData = path(".var/app/org.gone.Radio");
  write(path(".var/app/org.gone.Radio/data/stations.db"), randomBytes(100'000, 13));

  trashFiles = path(".local/share/Trash/files");
  // A Trash entry is two files: the content under files and a record of the same name plus
  // .trashinfo under info. The original path is only text in the record; nothing is created there.
  const auto trash = [&](const std::string& name, const std::string& bytes, const std::string& original) {
    write(path(".local/share/Trash/files/" + name), bytes);
    write(path(".local/share/Trash/info/" + name + ".trashinfo"),
          "[Trash Info]\nPath=" + original + "\nDeletionDate=2026-01-02T03:04:05\n");
  };
  // A copy of a file still in the home, and an identical pair.
  trash("report.pdf", reportBytes, path("Old/report.pdf"));
  trash("beach.jpg", beach.encodedJpeg(90), path("Old/beach.jpg"));
  const std::string junk = randomBytes(30'000, 5);
  trash("junk-a.bin", junk, path("Old/junk-a.bin"));
  trash("junk-b.bin", junk, path("Old/junk-b.bin"));
  // Two entries of one file: emptying either alone frees only its record.
  trashTwinA = path(".local/share/Trash/files/twin-a.bin");
  trashTwinB = path(".local/share/Trash/files/twin-b.bin");
  trash("twin-a.bin", randomBytes(60'000, 28), path("Old/twin-a.bin"));
  link(trashTwinA, trashTwinB);
  // Written by hand because the helper would write new bytes, while this entry's content has to be
  // a link to the first twin.
  write(path(".local/share/Trash/info/twin-b.bin.trashinfo"),
        "[Trash Info]\nPath=" + path("Old/twin-b.bin") + "\nDeletionDate=2026-01-02T03:04:05\n");
  // One file of three names: a cache's, a Trash entry's and one in
  // Documents. The cache's row counts the Trash's name as gone; with the
  // Trash's row beside it that name is the same one, not a further one, and
  // the name in Documents keeps the file.
  threefoldCache = path(".cache/appZ");
  // Removing this cache alone frees these 50,000 bytes. The 90,000 of threefold.bin stay even if
  // the Trash entry goes too.
  write(path(".cache/appZ/own.bin"), randomBytes(50'000, 32));
  trash("threefold.bin", randomBytes(90'000, 31), path("Old/threefold.bin"));
  link(path(".local/share/Trash/files/threefold.bin"), path(".cache/appZ/threefold.bin"));
  link(path(".local/share/Trash/files/threefold.bin"), path("Documents/threefold.bin"));

  const std::string trioBytes = randomBytes(200'000, 33);
  for (const char* name : {"Trio/a.bin", "Trio/b.bin", "Trio/c.bin"}) {
    trio.push_back(path(name));
    write(trio.back(), trioBytes);
    // The path is already in the list, so the size runs 1, 2, 3 and the times end in 1000, 2000
    // and 3000: a.bin is the oldest.
    setModified(trio.back(), 1'700'000'000 + static_cast<int64_t>(trio.size()) * 1000);
  }
  trioLink = path("Elsewhere/a-link.bin");
  // A new link leaves the modification time alone, so a.bin stays the oldest. Keeping it frees
  // 400,000 bytes; keeping b.bin frees only 200,000, since this link holds the content of a.bin.
  link(trio.front(), trioLink);
}

ReflinkHome::ReflinkHome(const std::filesystem::path& homeFolder) : home(homeFolder) {
  const auto clone = [&](const std::string& original, const std::string& copy) {
    if (!cloneFile(original, copy)) {
      error = "no copy by reference of " + original + ": " + std::strerror(errno);
      return false;
    }
    return true;
  };
  pair = path("Films/pair.mkv");
  pairCopy = path("Films/pair-copy.mkv");
  lone = path("Documents/lone.mkv");
  loneCopy = path("Films/lone-copy.mkv");
  loneSecondCopy = path("Films/lone-second-copy.mkv");
  // The allocated amount is compared with the wanted one, so a disk too full for the two files
  // ends the layout here.
  if (makeAllocatedFile(pair, largeBytes) < largeBytes || makeAllocatedFile(lone, largeBytes) < largeBytes) {
    error = "cannot allocate the large files";
    return;
  }
  if (!clone(pair, pairCopy) || !clone(lone, loneCopy) || !clone(lone, loneSecondCopy)) {
    return;
  }
  paper = path("Documents/paper.pdf");
  write(paper, randomBytes(1'500'000, 40));
  trashFiles = path(".local/share/Trash/files");
  trashedPaper = path(".local/share/Trash/files/paper.pdf");
  shredCopy = path("Shred/paper-copy.pdf");
  if (!clone(paper, trashedPaper) || !clone(paper, shredCopy)) {
    return;
  }
  {
    // A part of the Trash's copy rewritten: that part is its own.
    std::fstream file(trashedPaper, std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites the first 262,144 bytes in place. The file system gives that part new blocks,
    // while the other 1,237,856 bytes stay shared with the paper. The clone therefore has to come
    // first.
    const std::string part = randomBytes(262'144, 41);
    file.write(part.data(), static_cast<std::streamsize>(part.size()));
  }
  write(path(".local/share/Trash/info/paper.pdf.trashinfo"),
        "[Trash Info]\nPath=" + path("Old/paper.pdf") + "\nDeletionDate=2026-01-02T03:04:05\n");

  const std::string raw = randomBytes(1'000'000, 42);
  raws = {path("Pictures/raw/a.raw"), path("Pictures/raw/a-copy.raw"), path("Backup/a.raw")};
  write(raws[0], raw);
  if (!clone(raws[0], raws[1])) {
    return;
  }
  // Written as plain bytes, not cloned: the same content with blocks of its own. Removing it frees
  // 1,000,000 bytes, whereas removing the clone frees none while its original stays.
  write(raws[2], raw);
  for (size_t index = 0; index < raws.size(); ++index) {
    setModified(raws[index], 1'700'000'000 + static_cast<int64_t>(index) * 1000);
  }

  packages = path("Projects/rf/node_modules");
  write(path("Projects/rf/package.json"), "{}");
  write(path("Projects/rf/node_modules/dep/blob.bin"), randomBytes(2'000'000, 43));
  if (!clone(path("Projects/rf/node_modules/dep/blob.bin"), path("Projects/rf/node_modules/dep/blob-copy.bin"))) {
    return;
  }

  photos = path("Photos");
  const vorn::VornImage shot = vorn::testing::syntheticPhoto(640, 480, 44);
  write(path("Photos/shot.jpg"), shot.encodedJpeg(90));
  write(path("Photos/shot-smaller.jpg"), shot.scaledToFit(320).encodedJpeg(80));
  if (!clone(path("Photos/shot.jpg"), path("Photos/shot-copy.jpg"))) {
    return;
  }
  ::sync();
  // Set last, after the sync has pushed the data to disk, so an early return leaves it false.
  made = true;
}

std::vector<std::filesystem::path> ReflinkHome::ownFolders() const {
  return {home / ".local/share/Velmora", home / ".config/Velmora", home / ".cache/Velmora"};
}

// The test bed keeps its settings and its log under the first two kinds of folder, so they change
// while a test runs.
std::vector<std::filesystem::path> HostileHome::ownFolders() const {
  return {home / ".local/share/Velmora", home / ".config/Velmora", home / ".cache/Velmora"};
}

}  // namespace sorvik::testing
