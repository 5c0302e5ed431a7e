/*
 * Reads and writes the account map as a small JSON file in a folder that only its owner may write
 * to. A write makes the missing folders, checks the folder, clears leftover temporary files, fills
 * a new temporary file and renames it over the old one. Until that rename the previous file stays
 * untouched, so a failed write loses nothing. The two directions report trouble differently: a
 * read gives nothing for any problem, a write throws with the reason.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/FolderOwner.h"
#include "VornKit/Utilities/HeldTemporaryFile.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"
#include "VornKit/Utilities/Uuid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vorn {
namespace {

using Kind = VornCreditsAccountFileError::Kind;

[[noreturn]] void failWrite(const std::filesystem::path& file, int error) {
  throw VornCreditsAccountFileError(Kind::writeFailed, file, std::strerror(error));
}

// Only write access by others counts: a folder of mode 0755 passes, one of 0775 does not. The
// owner must be the effective user.
bool isPrivate(const struct stat& status) {
  return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates the missing folders of `folder`, each with mode 0700 and, made by
// root among another user's files, theirs (vorn::giveToFolderOwner): never
// a folder of root's in the user's home that would refuse the user's own
// account for good (root itself then writes no account there).
void createMissingFolders(const std::filesystem::path& folder, const std::filesystem::path& file) {
  // Walks up to the first existing folder, collecting the missing ones deepest first; the second
  // loop goes backwards so that parents are made before children. With only /a present, /a/b/c
  // collects c and b, then makes b and c.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path current = folder; !current.empty(); current = current.parent_path()) {
    struct stat status {};
    if (::stat(current.c_str(), &status) == 0) {
      break;
    }
    missing.push_back(current);
    // The root is its own parent, so the walk would never end without this test. A relative path
    // ends at the empty path instead.
    if (current == current.parent_path()) {
      break;
    }
  }
  for (auto created = missing.rbegin(); created != missing.rend(); ++created) {
    // EEXIST is accepted because another process may have made the folder since the stat() above.
    if (::mkdir(created->c_str(), 0700) != 0 && errno != EEXIST) {
      failWrite(file, errno);
    }
    // The umask may have narrowed the mode; ours is exactly 0700.
    ::chmod(created->c_str(), 0700);
    const std::filesystem::path parent = created->has_parent_path() ? created->parent_path() : ".";
    const UniqueDescriptor place(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // A symbolic link at this name makes the open fail, and the change of owner is then skipped.
    const UniqueDescriptor made(::open(created->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (place.get() >= 0 && made.get() >= 0) {
      (void)giveToFolderOwner(made.get(), place.get());
    }
  }
}

// ".account.<UUID>.tmp": the temporary file a write of the account file
// goes through.
constexpr std::string_view temporaryPrefix = ".account.";
constexpr std::string_view temporarySuffix = ".tmp";

// The full length is 9 + 36 + 4 = 49 characters. This test picks the files that a write deletes as
// leftovers, so it must keep matching the names made in persistPrivateMap(), upper-case digits
// included, and must not match other files.
bool isTemporaryName(std::string_view name) {
  constexpr size_t uuidLength = 36;
  if (name.size() != temporaryPrefix.size() + uuidLength + temporarySuffix.size() ||
      !name.starts_with(temporaryPrefix) || !name.ends_with(temporarySuffix)) {
    return false;
  }
  const std::string_view uuid = name.substr(temporaryPrefix.size(), uuidLength);
  return std::all_of(uuid.begin(), uuid.end(),
                     [](char c) { return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace

VornCreditsAccountFileError::VornCreditsAccountFileError(Kind kind, std::filesystem::path file, std::string reason)
    : std::runtime_error("The account file was not saved: " + reason),
      kind_(kind),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

std::string VornCreditsAccountFileError::localizedDescription(VornLanguage language) const {
  const std::string folder = file_.parent_path().string();
  if (kind_ == Kind::unsafeFolder) {
    return vornText("The Velmora account was not saved: the folder " + folder +
                        " must belong to you and be writable by nobody else.",
                    "Velmora hesabı kaydedilmedi: " + folder +
                        " klasörü size ait olmalı ve başka kimse tarafından yazılabilir olmamalı.",
                    language);
  }
  return vornText("The Velmora account could not be saved in " + folder + " (" + reason_ + ").",
                  "Velmora hesabı " + folder + " klasörüne kaydedilemedi (" + reason_ + ").", language);
}

std::string VornCreditsAccountFileError::localizedDescription() const {
  return localizedDescription(VornLanguage::current());
}

namespace creditsAccountFile {

// A missing, oversized or malformed file all give nothing, so a caller cannot tell them apart. A
// file holding an empty object gives an empty map.
std::optional<VornCreditsAccountMap> readMap(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  UniqueDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) {
    return std::nullopt;
  }
  // The file is opened relative to the folder already held open, and a symbolic link in its place
  // is refused. O_NONBLOCK keeps the open from hanging on a FIFO, which the regular-file test then
  // turns down.
  UniqueDescriptor descriptor(::openat(directory.get(), file.filename().c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<uint64_t>(status.st_size) > maximumFileBytes) {
    return std::nullopt;
  }
  std::string contents;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return std::nullopt;
    }
    if (count == 0) {
      break;
    }
    // The size is checked again here because the file may grow after fstat().
    if (contents.size() + static_cast<size_t>(count) > maximumFileBytes) {
      return std::nullopt;
    }
    contents.append(buffer, static_cast<size_t>(count));
  }
  const auto value = json::decode(contents);
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  VornCreditsAccountMap map;
  for (const auto& [key, member] : value->items()) {
    // One value that is not text discards the whole map; a partial one is never returned.
    if (!member.is_string()) {
      return std::nullopt;
    }
    map.emplace(key, member.get<std::string>());
  }
  return map;
}

std::string encodedMap(const VornCreditsAccountMap& map) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : map) {
    object[key] = value;
  }
  return json::encode(object) + "\n";
}

bool isPrivateFolder(const std::filesystem::path& folder) {
  struct stat status {};
  // stat() follows links, so a link to a private folder counts as private. A folder that does not
  // exist gives false.
  return ::stat(folder.c_str(), &status) == 0 && isPrivate(status);
}

void persistPrivateMap(const VornCreditsAccountMap& map, const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  createMissingFolders(folder, file);
  // Later steps use this descriptor rather than the path, so the folder that was checked is the
  // one written to, even if the path comes to name another.
  UniqueDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) {
    failWrite(file, errno);
  }
  struct stat status {};
  if (::fstat(directory.get(), &status) != 0) {
    failWrite(file, errno);
  }
  // Our own folder is made 0700 at every write, whatever the umask gave it
  // when it was made; one of another user's is never changed, only refused.
  if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) != 0 &&
      ::fchmod(directory.get(), 0700) == 0) {
    // fchmod() does not refresh `status`. Without this line a folder just changed from 0775 to
    // 0700 would still be refused below. The file type bits are kept, as isPrivate() tests them.
    status.st_mode = (status.st_mode & ~static_cast<mode_t>(07777)) | 0700;
  }
  if (!isPrivate(status)) {
    throw VornCreditsAccountFileError(Kind::unsafeFolder, file, "folder not private");
  }

  const std::string contents = encodedMap(map);
  // A copy of the account that a write killed on the way left is removed;
  // this write's own is held until it has taken the file's place
  // (HeldTemporaryFile).
  removeLeftoverTemporaryFiles(directory.get(), isTemporaryName);
  std::error_code notMade;
  std::optional<HeldTemporaryFile> made = makeHeldTemporaryFile(
      directory.get(),
      [] { return std::string(temporaryPrefix) + uuid::randomUppercase() + std::string(temporarySuffix); }, 0600,
      notMade);
  if (!made) {
    failWrite(file, notMade.value());
  }
  const std::string temporary = std::move(made->name);
  UniqueDescriptor output = std::move(made->file);
  // A second descriptor of the same open file. It outlives the close() below and so keeps the file
  // open through the rename.
  const UniqueDescriptor held(::fcntl(output.get(), F_DUPFD_CLOEXEC, 0));
  // The error number is passed by value, so unlinkat() cannot overwrite it before it is reported.
  auto fail = [&](int error) {
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    failWrite(file, error);
  };
  if (held.get() < 0 || ::fchmod(output.get(), 0600) != 0) {
    fail(errno);
  }
  // write() may take only part of the data, so the loop goes on with what remains.
  std::string_view remaining = contents;
  while (!remaining.empty()) {
    const ssize_t written = ::write(output.get(), remaining.data(), remaining.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // A result of 0 sets no errno, so EIO is reported instead of looping without progress.
      fail(written < 0 ? errno : EIO);
    }
    remaining.remove_prefix(static_cast<size_t>(written));
  }
  // The data must reach the disk before the rename; after a crash the account's name could
  // otherwise lead to an empty or partial file.
  if (::fsync(output.get()) != 0) {
    fail(errno);
  }
  // release() gives up ownership first, so the destructor does not close the same number again.
  // The result is checked because some file systems report a failed write only at close.
  if (::close(output.release()) != 0) {
    fail(errno);
  }
  // Both names lie in one folder, so the replacement is atomic and a reader finds either the old
  // file or the new one. The folder is synced afterwards to make the new name durable; a failure
  // there is not reported, as the file is already in place.
  if (::renameat(directory.get(), temporary.c_str(), directory.get(), file.filename().c_str()) != 0) {
    fail(errno);
  }
  ::fsync(directory.get());
}

}  // namespace creditsAccountFile
}  // namespace vorn
