#include "SorvikCore/Safety/SecureFileShredder.h"

#include "SorvikCore/Platform/InodeFlags.h"
#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Platform/PhysicalItemPath.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace sorvik {
namespace {

constexpr int64_t largestBuffer = 262'144;

std::string errorText(int error) { return std::generic_category().message(error); }

std::string notRegularReason() {
  return vorn::vornText(
      "Only regular files, folders and symbolic links can be shredded; the item was left in place.",
      "Yalnızca normal dosyalar, klasörler ve sembolik bağlantılar parçalanabilir; öğe yerinde bırakıldı.");
}

// The shredder has no undo: with the list unreadable it cannot tell what the
// user asked to keep, so it keeps everything.
std::string unreadableListReason(const std::string& listFile) {
  return vorn::vornText(
      "The Ignore List cannot be read (" + listFile +
          "); nothing is shredded until it is mended or made again. The item was left in place.",
      "Yoksayılanlar Listesi okunamıyor (" + listFile +
          "); düzeltilene ya da yeniden oluşturulana kadar hiçbir şey öğütülmez. Öğe yerinde bırakıldı.");
}

std::string changedReason() {
  return vorn::vornText("The item changed while it was being shredded; it was left in place.",
                        "Öğe parçalanırken değişti; yerinde bırakıldı.");
}

// Whether `name` in `directory` is still the object behind `opened`.
bool stillSameObject(int directory, const char* name, const struct stat& opened) {
  struct stat now {};
  return ::fstatat(directory, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev &&
         now.st_ino == opened.st_ino;
}

struct FileResult {
  enum class Kind { overwritten, unlinkedOnly, failed };
  Kind kind = Kind::failed;
  int64_t size = 0;
  std::string reason;
  // The name removed, as measured right before anything was written: what
  // its removal frees by the one rule (RemovalFigure).
  PlaceBlocks removed = {};

  static FileResult failure(std::string reason) { return {Kind::failed, 0, std::move(reason)}; }
};

class ShredRun final : public FolderTreeRemoval::Road {
 public:
  ShredRun(const SecureFileShredder& shredder, ShredPassMode mode, bool forceUnlockImmutable)
      : operations_(shredder.operations ? *shredder.operations : *ShredFileOperations::system()),
        mode_(mode),
        force_(forceUnlockImmutable),
        judge_(shredder.homeDirectory, shredder.ignoreListFile, unreadableListReason) {}

  // `place` is where the item lay when the run began (its folder's links
  // resolved), `present` whether it was there then, and `gone` whether
  // nothing at all was at its name.
  void shredItem(const std::string& path, const std::string& place, bool present, bool gone) {
    // An item inside a folder shredded earlier in this run: gone with it,
    // or already reported where the walk left it. One the walk never
    // reached (a refused or mounted folder held it) is judged on its own,
    // and so is one that was never there.
    if (const std::optional<std::string> folder = present ? walkedFolderHolding(path, place) : std::nullopt) {
      if (failedPaths_.contains(path) || failedPaths_.contains(place)) {
        return;
      }
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        outcome.removedWithFolder.push_back({path, *folder});
        return;
      }
    }
    // The first look judges the list and the path; the places the item
    // occupies are judged through its folder once that is open.
    if (std::optional<RemovalProblem> problem = judge_.judgePath(path)) {
      fail(path, std::move(problem->reason), problem->wasBlockedByGuard);
      return;
    }
    // A path the guard lets through that named nothing when the run began:
    // another program removed it, and nothing of it is left to shred.
    if (gone) {
      outcome.alreadyGone.push_back(path);
      return;
    }
    // The parent is opened once; the guard then judges the place it really
    // has, and everything after goes through it, so a parent swapped for a
    // link since the check above cannot redirect the shredding.
    const std::optional<ItemParentFolder> parent = ItemParentFolder::open(path);
    if (!parent) {
      if (const std::optional<PathSafetyResult> refusal = SIPProtectedPathGuard::refusalOfUnopenedFolder(errno)) {
        fail(path, refusal->reason(), true);
      } else {
        fail(path, vorn::vornText("Item does not exist.", "Öğe bulunamadı."));
      }
      return;
    }
    const ItemPlaces places = ItemPlaces::of(parent->descriptor(), parent->name());
    if (std::optional<RemovalProblem> problem = judge_.judgeOpenedItem(path, *parent, places)) {
      fail(path, std::move(problem->reason), problem->wasBlockedByGuard);
      return;
    }
    const std::optional<std::string> resolved = parent->resolvedItemPath();
    const int directory = parent->descriptor();
    const std::string& name = parent->name();
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      fail(path, vorn::vornText("Item does not exist.", "Öğe bulunamadı."));
      return;
    }
    if (S_ISLNK(info.st_mode)) {
      if (::unlinkat(directory, name.c_str(), 0) == 0) {
        outcome.shreddedFiles += 1;
      } else {
        fail(path, errorText(errno));
      }
    } else if (S_ISDIR(info.st_mode)) {
      walkedFolders_.emplace(path, path);
      walkedFolders_.emplace(resolved.value_or(path), path);
      FolderTreeRemoval(judge_, *this).run(directory, name, path, resolved.value_or(path), places);
    } else if (S_ISREG(info.st_mode)) {
      record(path, shredFileAt(directory, name.c_str()));
    } else {
      fail(path, notRegularReason());
    }
  }

  ShredOutcome outcome;

  // What the walk of a folder meets: files are shredded; pipes, sockets,
  // devices and what is mounted there stay.
  void removeFile(int folder, const RawBulkEntry& entry) override {
    record(entry.path, shredFileAt(folder, entry.name.c_str()));
  }
  void removeOther(int, const RawBulkEntry&) override {}
  void prepareFolder(int descriptor) override {
    if (force_) {
      InodeFlags::clearImmutable(descriptor);
    }
  }
  void leftMounted(const std::string&) override {}
  void removedFolder(int64_t bytes) override { outcome.freedBytes = saturatingAdd(outcome.freedBytes, bytes); }
  void leftInPlace(const std::string& path, RemovalProblem problem) override {
    fail(path, std::move(problem.reason), problem.wasBlockedByGuard);
  }

 private:
  void fail(const std::string& path, std::string reason, bool byGuard = false) {
    failedPaths_.insert(path);
    outcome.failures.push_back({path, std::move(reason), byGuard});
  }

  // The item of this run whose folder walk took in `path` or `place` (the
  // outermost such folder); nothing when none did.
  std::optional<std::string> walkedFolderHolding(const std::string& path, const std::string& place) const {
    if (walkedFolders_.empty()) {
      return std::nullopt;
    }
    for (const std::string* spelling : {&path, &place}) {
      const std::string_view text(*spelling);
      for (size_t slash = text.find('/', 1); slash != std::string_view::npos; slash = text.find('/', slash + 1)) {
        if (const auto walked = walkedFolders_.find(std::string(text.substr(0, slash)));
            walked != walkedFolders_.end()) {
          return walked->second;
        }
      }
    }
    return std::nullopt;
  }

  void record(const std::string& path, FileResult result) {
    switch (result.kind) {
      case FileResult::Kind::overwritten:
        outcome.shreddedFiles += 1;
        outcome.shreddedBytes += result.size;
        outcome.freedBytes = saturatingAdd(outcome.freedBytes, freedNames_.release(result.removed));
        break;
      case FileResult::Kind::unlinkedOnly:
        outcome.unlinkedWithoutOverwrite.push_back(path);
        // Its blocks go with the run's last name of it, if the run takes
        // every name.
        outcome.freedBytes = saturatingAdd(outcome.freedBytes, freedNames_.release(result.removed));
        break;
      case FileResult::Kind::failed:
        fail(path, std::move(result.reason));
        break;
    }
  }

  // What unlocking changed on a file, so that a file left in place gets its
  // mode and flag back.
  struct Unlocked {
    int descriptor = -1;  // O_PATH, on the very file changed
    mode_t mode = 0;
    bool wasImmutable = false;
  };

  // Clears the immutable flag and makes the file owner-writable, provided
  // `name` is still the file examined as `expected` (with no other link);
  // failures are left for the open that follows to report.
  static std::optional<Unlocked> unlockFileAt(int directory, const char* name, const struct stat& expected) {
    // A path-only descriptor cannot follow a link swapped in meanwhile, and
    // needs no read permission.
    const int file = ::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (file < 0) {
      return std::nullopt;
    }
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != expected.st_dev ||
        info.st_ino != expected.st_ino || info.st_nlink != 1) {
      ::close(file);
      return std::nullopt;
    }
    Unlocked unlocked{file, static_cast<mode_t>(info.st_mode & 07777), false};
    // The flag is read and cleared through a descriptor of the file itself.
    const int readable = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (readable >= 0) {
      if (stillSame(readable, info)) {
        unlocked.wasImmutable = InodeFlags::isImmutable(readable) == 1;
        InodeFlags::clearImmutable(readable);
      }
      ::close(readable);
    }
    ::chmod(("/proc/self/fd/" + std::to_string(file)).c_str(), 0600);
    return unlocked;
  }

  // Puts back what unlocking changed, on a file that stays.
  static void relock(const Unlocked& unlocked) {
    const std::string self = "/proc/self/fd/" + std::to_string(unlocked.descriptor);
    ::chmod(self.c_str(), unlocked.mode);
    if (unlocked.wasImmutable) {
      const int file = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (file >= 0) {
        InodeFlags::setImmutable(file);
        ::close(file);
      }
    }
  }

  static bool stillSame(int file, const struct stat& expected) {
    struct stat info {};
    return ::fstat(file, &info) == 0 && info.st_dev == expected.st_dev && info.st_ino == expected.st_ino;
  }

  // Removes only this name of a file whose contents other hard links share.
  static FileResult unlinkNameOnly(int directory, const char* name, const struct stat& examined) {
    if (!stillSameObject(directory, name, examined)) {
      return FileResult::failure(changedReason());
    }
    PlaceBlocks removed = RemovalFigure::measureFileAt(directory, name, examined);
    if (::unlinkat(directory, name, 0) != 0) {
      return FileResult::failure(errorText(errno));
    }
    return {FileResult::Kind::unlinkedOnly, 0, {}, std::move(removed)};
  }

  // Every pass from the start of the file, each flushed to the disk, then
  // the length cut to 0 and flushed; errno is left set on failure.
  // Each pass writes over the stretches that hold data. A sparse file's
  // holes hold nothing to hide, and writing them would allocate the file's
  // whole length: a large disk image could fill the volume.
  bool overwrite(int file, int64_t size) {
    const auto bufferSize = static_cast<size_t>(std::min(size, largestBuffer));
    buffer_.resize(bufferSize);
    const std::vector<std::pair<int64_t, int64_t>> stretches = operations_.dataStretches(file, size);
    for (int pass = 0; pass < passCount(mode_); ++pass) {
      const std::optional<uint8_t> pattern = passPattern(mode_, pass);
      if (pattern) {
        std::memset(buffer_.data(), *pattern, bufferSize);
      }
      for (const auto& [start, end] : stretches) {
        if (operations_.seekTo(file, start) != 0) {
          return false;
        }
        for (int64_t written = start; written < end;) {
          const auto chunk = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bufferSize), end - written));
          if (!pattern && !operations_.fillRandom(buffer_.data(), chunk)) {
            return false;
          }
          errno = 0;
          const ssize_t count = operations_.write(file, buffer_.data(), chunk);
          if (count < 0 && errno == EINTR) {
            continue;
          }
          if (count <= 0) {
            if (errno == 0) {
              errno = EIO;
            }
            return false;
          }
          written += count;
        }
      }
      if (operations_.synchronize(file) != 0) {
        return false;
      }
    }
    return operations_.truncateToZero(file) == 0 && operations_.synchronize(file) == 0;
  }

  FileResult shredFileAt(int directory, const char* name) {
    // A file whose folder forbids removing it (read-only, locked) would be
    // emptied and then left there: it is reported untouched instead, before
    // anything about it has been changed.
    if (::faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) {
      return FileResult::failure(errorText(errno));
    }
    std::optional<Unlocked> unlocked;
    if (force_) {
      // Mode and flags belong to the inode, which every hard link shares:
      // with other links nothing is unlocked, only this name goes. A locked
      // file therefore stays and is reported (its unlink fails) rather than
      // being unlocked under its other names as well.
      struct stat examined {};
      if (::fstatat(directory, name, &examined, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileResult::failure(errorText(errno));
      }
      if (!S_ISREG(examined.st_mode)) {
        return FileResult::failure(notRegularReason());
      }
      if (examined.st_nlink > 1) {
        return unlinkNameOnly(directory, name, examined);
      }
      unlocked = unlockFileAt(directory, name, examined);
    }
    // Until the first byte is written the file is as it was: one that stays
    // gets back the mode and flag that unlocking took.
    const auto leaveAsItWas = [&](FileResult result) {
      if (unlocked) {
        relock(*unlocked);
      }
      return result;
    };
    const auto closeUnlocked = [&] {
      if (unlocked) {
        ::close(unlocked->descriptor);
      }
    };
    // O_NONBLOCK: a FIFO swapped in must not hang the run.
    const int file = ::openat(directory, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
      const int failure = errno;
      FileResult result = leaveAsItWas(FileResult::failure(errorText(failure)));
      closeUnlocked();
      return result;
    }
    const auto finish = [&](FileResult result) {
      ::close(file);
      closeUnlocked();
      return result;
    };
    struct stat info {};
    if (::fstat(file, &info) != 0) {
      return finish(leaveAsItWas(FileResult::failure(errorText(errno))));
    }
    if (!S_ISREG(info.st_mode)) {
      return finish(leaveAsItWas(FileResult::failure(notRegularReason())));
    }
    if (info.st_nlink > 1) {
      // The contents live on under the other names: only this name goes.
      return finish(unlinkNameOnly(directory, name, info));
    }
    const int64_t size = std::max<int64_t>(0, info.st_size);
    // What the disk gets back is the blocks the file takes now (a sparse
    // file's few), not its length, and not what writing over it takes.
    PlaceBlocks removed = RemovalFigure::measureFileAt(directory, name, info);
    if (size > 0 && !overwrite(file, size)) {
      return finish(FileResult::failure(errorText(errno)));
    }
    if (!stillSameObject(directory, name, info)) {
      return finish(FileResult::failure(changedReason()));
    }
    if (::unlinkat(directory, name, 0) != 0) {
      return finish(FileResult::failure(errorText(errno)));
    }
    return finish({FileResult::Kind::overwritten, size, {}, std::move(removed)});
  }

  const ShredFileOperations& operations_;
  // The names the run removed, so that a file of several names frees its
  // blocks with the last of them the run takes.
  LinkedFileRelease freedNames_;
  ShredPassMode mode_;
  bool force_;
  RemovalJudge judge_;
  std::vector<unsigned char> buffer_;
  // The folders walked so far, by the path they were asked as and by where
  // they really lay, each to the item as asked.
  std::unordered_map<std::string, std::string> walkedFolders_;
  // Every path a failure names, items and entries met in walks alike.
  std::unordered_set<std::string> failedPaths_;
};

}  // namespace

SecureFileShredder::SecureFileShredder(std::string homeDirectory,
                                       std::shared_ptr<const ShredFileOperations> operations)
    : homeDirectory(std::move(homeDirectory)),
      operations(std::move(operations)),
      ignoreListFile(IgnoreListStore::defaultFileURL().string()) {}

ShredOutcome SecureFileShredder::shred(const std::vector<std::string>& urls, ShredPassMode mode,
                                       bool forceUnlockImmutable, const vorn::CancellationToken& cancellation,
                                       const ProgressCallback& onProgress) const {
  ShredRun run(*this, mode, forceUnlockImmutable);
  const int total = static_cast<int>(urls.size());
  // Where each item lies is learnt before anything is removed: an item named
  // through a link into a folder of the run is still known as inside it
  // once that folder is gone. A ".." is taken as the kernel takes it; one
  // that cannot be taken stays in the path for the guard to refuse.
  struct Item {
    std::string path;
    std::string place;
    bool present;
    bool gone;  // not there at all when the run began
  };
  std::vector<Item> items;
  items.reserve(urls.size());
  std::unordered_map<std::string, std::optional<std::string>> resolvedFolders;
  for (const std::string& url : urls) {
    std::string path = physicalItemPath(url, homeDirectory).value_or(url);
    const std::string folder(vorn::deletingLastPathComponent(path));
    auto known = resolvedFolders.find(folder);
    if (known == resolvedFolders.end()) {
      known = resolvedFolders.emplace(folder, vorn::realPath(folder)).first;
    }
    std::string place =
        known->second ? vorn::appendingPathComponent(*known->second, vorn::lastPathComponent(path)) : path;
    struct stat info {};
    const bool present = ::lstat(path.c_str(), &info) == 0;
    const bool gone = !present && errno == ENOENT;
    items.push_back({std::move(path), std::move(place), present, gone});
  }
  for (int index = 0; index < total; ++index) {
    if (cancellation.isCancelled()) {
      break;
    }
    const Item& item = items[static_cast<size_t>(index)];
    if (onProgress) {
      onProgress(index + 1, total, item.path);
    }
    run.shredItem(item.path, item.place, item.present, item.gone);
  }
  return std::move(run.outcome);
}

}  // namespace sorvik
