#include "SorvikCore/SystemJunk/TrashItemRemoval.h"

#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Localization/VornText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace sorvik::TrashItemRemoval {
namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

std::string mountedInsideReason() {
  return vorn::vornText("A volume is mounted inside the item; it was left in place.",
                        "Öğenin içine bir disk birimi bağlı; öğe yerinde bırakıldı.");
}

bool isMountRoot(int descriptor) {
  struct statx info {};
  if (::statx(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) != 0) {
    return false;
  }
  return (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

class FolderRemoval {
 public:
  // Removes the folder `name` inside the open folder `parent`, depth first:
  // a folder goes as soon as everything below it has gone, so only the
  // descriptors along the current branch stay open.
  std::optional<std::string> run(int parent, const std::string& name, const std::string& path) {
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    std::vector<Folder> stack;
    if (auto top = open(parent, name, path, std::nullopt, *buffer)) {
      stack.push_back(std::move(*top));
    }
    while (!stack.empty()) {
      Folder& folder = stack.back();
      if (folder.next == folder.entries.size()) {
        const Folder done = std::move(folder);
        stack.pop_back();
        ::close(done.descriptor);
        if (::unlinkat(done.parent, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
          note(errorText(errno));
        }
        continue;
      }
      const RawBulkEntry entry = folder.entries[folder.next++];
      if (entry.isMountPointOrFirmlink) {
        note(mountedInsideReason());
      } else if (entry.isDirectory) {
        const int descriptor = folder.descriptor;
        const dev_t device = folder.device;
        if (auto child = open(descriptor, entry.name, entry.path, device, *buffer)) {
          stack.push_back(std::move(*child));  // `folder` is not used after this
        }
      } else if (::unlinkat(folder.descriptor, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
        note(errorText(errno));
      }
    }
    return firstProblem_;
  }

 private:
  struct Folder {
    int descriptor = -1;
    int parent = -1;
    std::string name;
    dev_t device = 0;
    std::vector<RawBulkEntry> entries;
    size_t next = 0;
  };

  void note(std::string problem) {
    if (!firstProblem_) {
      firstProblem_ = std::move(problem);
    }
  }

  std::optional<Folder> open(int parent, const std::string& name, const std::string& path,
                             std::optional<dev_t> expectedDevice, BulkReadBuffer& buffer) {
    // O_NOFOLLOW: a folder swapped for a link is not entered.
    const int descriptor = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
      note(errorText(errno));
      return std::nullopt;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || (expectedDevice && info.st_dev != *expectedDevice) ||
        isMountRoot(descriptor)) {
      ::close(descriptor);
      note(mountedInsideReason());
      return std::nullopt;
    }
    Folder folder{descriptor, parent, name, info.st_dev, {}, 0};
    int64_t skipped = 0;
    folder.entries =
        BulkDirectoryReader::readRawEntriesOfOpenDirectory(descriptor, path, buffer, info.st_dev, skipped);
    return folder;
  }

  std::optional<std::string> firstProblem_;
};

}  // namespace

std::optional<Failure> removeForGood(const std::string& path, const std::string& homeDirectory) {
  return removeForGood(path, SIPProtectedPathGuard::prepare(homeDirectory));
}

std::optional<Failure> removeForGood(const std::string& path, const SIPProtectedPathGuard::PreparedGuard& guard) {
  const std::optional<ItemParentFolder> parent = ItemParentFolder::open(path);
  if (!parent) {
    return Failure{errorText(errno), false};
  }
  const PathSafetyResult opened = SIPProtectedPathGuard::validateOpenedItem(path, *parent, guard);
  if (!opened.isAllowed()) {
    return Failure{opened.reason(), true};
  }
  const int directory = parent->descriptor();
  const std::string& name = parent->name();
  struct stat info {};
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return Failure{errorText(errno), false};
  }
  if (S_ISDIR(info.st_mode)) {
    if (auto problem = FolderRemoval().run(directory, name, path)) {
      return Failure{std::move(*problem), false};
    }
    return std::nullopt;
  }
  if (::unlinkat(directory, name.c_str(), 0) != 0) {
    return Failure{errorText(errno), false};
  }
  return std::nullopt;
}

}  // namespace sorvik::TrashItemRemoval
