#include "SorvikCore/Platform/FreedesktopTrash.h"

#include "SorvikCore/Platform/NoReplaceRename.h"
#include "SorvikCore/Platform/PhysicalItemPath.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Scanner/BulkReadBufferPool.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/PercentEncoding.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace sorvik::FreedesktopTrash {
namespace {

constexpr std::string_view infoSuffix = ".trashinfo";
// NAME_MAX less ".trashinfo" and room for a ".<counter>" suffix.
constexpr size_t longestTrashName = 255 - infoSuffix.size() - 11;
constexpr int mostNameAttempts = 10'000;

std::error_code lastError() { return {errno, std::generic_category()}; }

// The records this process has written for moves that have not ended yet
// (renamed in, or given up), by the info folder that holds them and their
// name: such a record stands without its item for as long as the rest of
// its move's batch takes, and is no orphan however old it grows.
class RecordsInFlight {
 public:
  static RecordsInFlight& instance() {
    static RecordsInFlight records;
    return records;
  }
  void add(int infoFolder, const std::string& record) {
    if (const std::optional<Key> key = keyOf(infoFolder, record)) {
      const std::lock_guard guard(lock_);
      records_.insert(*key);
    }
  }
  void remove(int infoFolder, const std::string& record) {
    if (const std::optional<Key> key = keyOf(infoFolder, record)) {
      const std::lock_guard guard(lock_);
      if (const auto found = records_.find(*key); found != records_.end()) {
        records_.erase(found);
      }
    }
  }
  bool holds(int infoFolder, const std::string& record) const {
    const std::optional<Key> key = keyOf(infoFolder, record);
    const std::lock_guard guard(lock_);
    // A folder that cannot be told apart is taken to hold one.
    return !key || records_.contains(*key);
  }

 private:
  using Key = std::tuple<dev_t, ino_t, std::string>;
  static std::optional<Key> keyOf(int infoFolder, const std::string& record) {
    struct stat folder {};
    if (::fstat(infoFolder, &folder) != 0) {
      return std::nullopt;
    }
    return Key{folder.st_dev, folder.st_ino, record};
  }

  mutable std::mutex lock_;
  std::multiset<Key> records_;
};

// The text for the user about a Trash whose folder `part` ("files", "info",
// or empty for the Trash folder itself) is not what a Trash needs; `whatEn`
// and `whatTr` say what is wrong with it, after its name.
std::string damageText(const std::string& trashRoot, std::string_view part, std::string_view whatEn,
                       std::string_view whatTr) {
  const std::string subjectEn = part.empty() ? "it" : "its \"" + std::string(part) + "\"";
  const std::string subjectTr = part.empty() ? "klasörün kendisi" : "içindeki \"" + std::string(part) + "\"";
  return vorn::vornText(
      "The Trash folder \"" + trashRoot + "\" is damaged: " + subjectEn + " " + std::string(whatEn) +
          ". Nothing was moved.",
      "\"" + trashRoot + "\" Çöp klasörü hasarlı: " + subjectTr + " " + std::string(whatTr) +
          ". Hiçbir şey taşınmadı.");
}

// What is wrong with a folder of the Trash that is no folder of `uid`'s own.
std::string damageText(const std::string& trashRoot, std::string_view part, const struct stat& info, uid_t uid) {
  if (S_ISLNK(info.st_mode)) {
    return damageText(trashRoot, part, "is a symbolic link, not a folder", "bir klasör değil, sembolik bağlantı");
  }
  if (!S_ISDIR(info.st_mode)) {
    return damageText(trashRoot, part, "is a file, not a folder", "bir klasör değil, dosya");
  }
  const std::string owner = std::to_string(info.st_uid);
  const std::string expected = std::to_string(uid);
  return damageText(trashRoot, part, "belongs to another user (owner " + owner + ", expected " + expected + ")",
                    "başka bir kullanıcıya ait (sahibi " + owner + ", beklenen " + expected + ")");
}

// The permission bits as they are written in texts for the user ("0555").
std::string permissionsText(mode_t mode) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
  return octal;
}

// A folder of the Trash whose permissions keep this user from adding to it.
std::string unwritableText(const std::string& trashRoot, std::string_view part, mode_t mode) {
  const std::string permissions = permissionsText(mode);
  return damageText(trashRoot, part, "cannot be written to (permissions " + permissions + ")",
                    "yazılamıyor (izinler " + permissions + ")");
}

// A Trash that is missing and cannot be made, because this user cannot add
// to `holder`, the folder it would be made in (the top folder of its volume
// for the Trash of a volume).
std::string cannotBeMadeText(const std::string& trashRoot, const std::string& holder, mode_t mode, bool volumeTop) {
  const std::string permissions = permissionsText(mode);
  const std::string start =
      "The Trash folder \"" + trashRoot + "\" is missing and cannot be made: \"" + holder + "\", ";
  const std::string end = " cannot be written to (permissions " + permissions + "). Nothing was moved.";
  if (volumeTop) {
    return vorn::vornText(start + "the top folder of its volume," + end,
                          "\"" + trashRoot + "\" Çöp klasörü yok ve oluşturulamıyor: biriminin en üst klasörü \"" +
                              holder + "\" yazılamıyor (izinler " + permissions + "). Hiçbir şey taşınmadı.");
  }
  return vorn::vornText(start + "the folder it would be made in," + end,
                        "\"" + trashRoot + "\" Çöp klasörü yok ve oluşturulamıyor: oluşturulacağı \"" + holder +
                            "\" klasörü yazılamıyor (izinler " + permissions + "). Hiçbir şey taşınmadı.");
}

// A Trash folder that is a symbolic link to nothing.
std::string danglingLinkText(const std::string& trashRoot, const std::string& target) {
  return damageText(trashRoot, {}, "is a symbolic link to \"" + target + "\", which does not exist",
                    "var olmayan \"" + target + "\" konumuna giden bir sembolik bağlantı");
}

// Whether this process may add entries to the folder at `path`: the
// permission bits (and ACLs) as the kernel applies them to it.
bool canAddTo(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// The folder that keeps the missing folder `path` from being made: the
// nearest folder above it that exists, when this user cannot add to it.
struct UnwritableHolder {
  std::string folder;
  mode_t mode = 0;
};

std::optional<UnwritableHolder> unwritableHolderOf(std::string_view path) {
  struct stat info {};
  if (::lstat(std::string(path).c_str(), &info) == 0 || errno != ENOENT) {
    return std::nullopt;
  }
  for (std::string_view folder = vorn::deletingLastPathComponent(path); !folder.empty();
       folder = vorn::deletingLastPathComponent(folder)) {
    const std::string holder(folder);
    if (::stat(holder.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode) && !canAddTo(holder)) {
        return UnwritableHolder{holder, info.st_mode};
      }
      return std::nullopt;
    }
    if (errno != ENOENT || folder == "/") {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A private folder of this user that is not a symbolic link, made when
// missing. `part` names it inside the Trash at `trashRoot` for the text
// about a damaged Trash.
std::error_code ensureOwnFolder(const std::string& trashRoot, std::string_view part, uid_t uid,
                                std::string* damage) {
  const std::string path = part.empty() ? trashRoot : trashRoot + "/" + std::string(part);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    const std::error_code failure = lastError();
    struct stat rootInfo {};
    if (failure == std::errc::permission_denied && !part.empty() && damage != nullptr &&
        ::stat(trashRoot.c_str(), &rootInfo) == 0) {
      *damage = unwritableText(trashRoot, {}, rootInfo.st_mode);
    }
    return failure;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return lastError();
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != uid) {
    if (damage != nullptr) {
      *damage = damageText(trashRoot, part, info, uid);
    }
    return std::make_error_code(std::errc::permission_denied);
  }
  // The Trash's own folders take new entries: one that cannot is named now,
  // not left to fail as a bare "Permission denied" at the move.
  if (!part.empty() && !canAddTo(path)) {
    if (damage != nullptr) {
      *damage = unwritableText(trashRoot, part, info.st_mode);
    }
    return std::make_error_code(std::errc::permission_denied);
  }
  return {};
}

std::error_code prepareFolder(const TrashFolder& folder, uid_t uid, std::string* damage) {
  if (auto error = ensureOwnFolder(folder.root, "files", uid, damage)) {
    return error;
  }
  return ensureOwnFolder(folder.root, "info", uid, damage);
}

// Opens the prepared Trash's "files" and "info" folders once, neither
// following a link, and makes sure they are still this user's own: from
// here on the Trash is used through them alone.
std::error_code openFolders(TrashFolder& folder, uid_t uid) {
  std::optional<RemovalFolder> files = RemovalFolder::open(folder.filesFolder());
  std::optional<RemovalFolder> info = files ? files->sibling("info") : std::nullopt;
  if (!info) {
    return lastError();
  }
  struct stat filesInfo {};
  struct stat infoInfo {};
  if (::fstat(files->descriptor(), &filesInfo) != 0 || ::fstat(info->descriptor(), &infoInfo) != 0) {
    return lastError();
  }
  if (filesInfo.st_uid != uid || infoInfo.st_uid != uid) {
    return std::make_error_code(std::errc::permission_denied);
  }
  folder.files = std::make_shared<const RemovalFolder>(std::move(*files));
  folder.info = std::make_shared<const RemovalFolder>(std::move(*info));
  return {};
}

bool writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Cuts an over-long name without splitting a UTF-8 sequence: the cut moves
// back over the continuation bytes of one character at most, so a name that
// is no UTF-8 text is cut where it must be and never loses its visible part.
std::string trashNameFor(std::string_view itemName) {
  if (itemName.size() <= longestTrashName) {
    return std::string(itemName);
  }
  size_t length = longestTrashName;
  const auto byteAt = [&](size_t index) { return static_cast<unsigned char>(itemName[index]); };
  size_t back = 0;
  while (back < 3 && (byteAt(length - back) & 0xC0) == 0x80) {
    ++back;
  }
  if (back > 0 && (byteAt(length - back) & 0xC0) == 0xC0) {
    length -= back;
  }
  return std::string(itemName.substr(0, length));
}

// A user id written in decimal digits alone.
std::optional<uid_t> userIdNamed(std::string_view text) {
  uid_t uid = 0;
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), uid);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return uid;
}

// Whether the Trash folder at `path` is `uid`'s own: a real folder of that
// user, or no folder yet.
bool isOwnFolderOrMissing(const std::string& path, uid_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT;
  }
  return S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// Whether a volume is mounted at `path` now; nothing when the mount table
// cannot be read.
std::optional<bool> isMountPoint(std::string_view path) {
  const auto mountPoints = MountTable::current().mountPoints();
  if (!mountPoints) {
    return std::nullopt;
  }
  return std::find(mountPoints->begin(), mountPoints->end(), path) != mountPoints->end();
}

bool isUsersTrashRoot(std::string_view root, std::string_view homeTrashRoot) {
  return trashOwner(root, homeTrashRoot) == ::getuid();
}

// The top folder of the volume whose Trash holds `trashedPath`; nothing for
// the home Trash or a path outside a volume Trash's "files".
std::optional<std::string_view> volumeTopOf(std::string_view trashedPath) {
  const std::string_view files = vorn::deletingLastPathComponent(trashedPath);
  if (vorn::lastPathComponent(files) != "files") {
    return std::nullopt;
  }
  const std::optional<VolumeTrashPlace> place = volumeTrashPlace(vorn::deletingLastPathComponent(files));
  if (!place) {
    return std::nullopt;
  }
  return place->top;
}

}  // namespace

std::optional<VolumeTrashPlace> volumeTrashPlace(std::string_view root) {
  const std::string_view name = vorn::lastPathComponent(root);
  if (name.starts_with(".Trash-")) {
    if (const std::optional<uid_t> uid = userIdNamed(name.substr(7))) {
      return VolumeTrashPlace{vorn::deletingLastPathComponent(root), *uid, false};
    }
    return std::nullopt;
  }
  const std::string_view shared = vorn::deletingLastPathComponent(root);
  if (vorn::lastPathComponent(shared) == ".Trash" && shared != root) {
    if (const std::optional<uid_t> uid = userIdNamed(name)) {
      return VolumeTrashPlace{vorn::deletingLastPathComponent(shared), *uid, true};
    }
  }
  return std::nullopt;
}

bool isSharedTrashFolder(const std::string& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
}

std::optional<uid_t> trashOwner(std::string_view root, std::string_view homeTrashRoot) {
  if (!homeTrashRoot.empty() && root == homeTrashRoot) {
    const uid_t uid = ::getuid();
    return isOwnFolderOrMissing(std::string(root), uid) ? std::optional<uid_t>(uid) : std::nullopt;
  }
  const std::optional<VolumeTrashPlace> place = volumeTrashPlace(root);
  if (!place || !isMountPoint(place->top).value_or(false)) {
    return std::nullopt;
  }
  if (place->shared) {
    // A shared ".Trash" that is there must be one: a link or a folder
    // anyone may empty holds no Trash.
    const std::string shared(vorn::deletingLastPathComponent(root));
    struct stat info {};
    if ((::lstat(shared.c_str(), &info) == 0 || errno != ENOENT) && !isSharedTrashFolder(shared)) {
      return std::nullopt;
    }
  }
  if (!isOwnFolderOrMissing(std::string(root), place->uid)) {
    return std::nullopt;
  }
  return place->uid;
}

bool isInVolumeTrash(std::string_view trashedPath) { return volumeTopOf(trashedPath).has_value(); }

bool liesInVolumeTrash(std::string_view path) {
  for (std::string_view folder = path; folder.size() > 1; folder = vorn::deletingLastPathComponent(folder)) {
    const std::string_view name = vorn::lastPathComponent(folder);
    if ((name == "files" || name == "info") && volumeTrashPlace(vorn::deletingLastPathComponent(folder))) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> unmountedVolumeOfTrashedItem(std::string_view trashedPath) {
  const std::optional<std::string_view> top = volumeTopOf(trashedPath);
  if (!top || isMountPoint(*top).value_or(true)) {
    return std::nullopt;
  }
  return std::string(*top);
}

std::vector<std::string> userTrashItemFoldersOn(dev_t device, std::string_view homeTrashRoot) {
  std::vector<std::string> roots;
  if (!homeTrashRoot.empty()) {
    roots.emplace_back(homeTrashRoot);
  }
  if (const auto mounts = MountTable::current().entries()) {
    const std::string uid = std::to_string(::getuid());
    for (const MountInfoEntry& mount : *mounts) {
      if (makedev(mount.major, mount.minor) == device) {
        roots.push_back(vorn::appendingPathComponent(mount.mountPoint, ".Trash-" + uid));
        roots.push_back(vorn::appendingPathComponent(vorn::appendingPathComponent(mount.mountPoint, ".Trash"), uid));
      }
    }
  }
  std::vector<std::string> folders;
  std::set<ino_t> seen;
  for (const std::string& root : roots) {
    const std::string files = vorn::appendingPathComponent(root, "files");
    struct stat info {};
    if (::lstat(files.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device &&
        isUsersTrashRoot(root, homeTrashRoot) && seen.insert(info.st_ino).second) {
      folders.push_back(files);
    }
  }
  return folders;
}

std::string defaultHomeTrashDirectory() { return (vorn::dataHomeDirectory() / "Trash").string(); }

std::optional<TrashFolder> homeTrash(const std::string& root, std::error_code& error, std::string* damage) {
  error.clear();
  if (damage != nullptr) {
    damage->clear();
  }
  const uid_t uid = ::getuid();
  const std::string shownRoot = vorn::standardizedPath(root, {});
  const bool created = std::filesystem::create_directories(root, error);
  if (error) {
    // A file where the Trash folder should be, or a link to nothing, is a
    // damaged Trash too.
    struct stat info {};
    if (damage != nullptr && ::lstat(root.c_str(), &info) == 0) {
      struct stat target {};
      if (!S_ISLNK(info.st_mode) && !S_ISDIR(info.st_mode)) {
        *damage = damageText(shownRoot, {}, info, uid);
      } else if (S_ISLNK(info.st_mode) && ::stat(root.c_str(), &target) != 0) {
        std::error_code linkError;
        *damage = danglingLinkText(shownRoot, std::filesystem::read_symlink(root, linkError).string());
      }
    } else if (damage != nullptr) {
      // A Trash that is not there yet, in a folder this user cannot add to.
      if (const std::optional<UnwritableHolder> holder = unwritableHolderOf(shownRoot)) {
        *damage = cannotBeMadeText(shownRoot, holder->folder, holder->mode, false);
      }
    }
    return std::nullopt;
  }
  if (created) {
    // A Trash is private to its user: the mode goes to the folder made, not
    // through a link put in its place since.
    const vorn::UniqueDescriptor made(vorn::openWithoutMagicLinks(root, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made.get() >= 0) {
      ::fchmod(made.get(), 0700);
    }
  }
  // The home Trash may be a link to a folder of the user's own; a Trash
  // folder that another user made (a run under sudo) is theirs to change.
  struct stat rootInfo {};
  if (::stat(root.c_str(), &rootInfo) == 0 && rootInfo.st_uid != uid) {
    if (damage != nullptr) {
      *damage = damageText(shownRoot, {}, rootInfo, uid);
    }
    error = std::make_error_code(std::errc::permission_denied);
    return std::nullopt;
  }
  TrashFolder folder{shownRoot};
  if ((error = prepareFolder(folder, uid, damage)) || (error = openFolders(folder, uid))) {
    return std::nullopt;
  }
  return folder;
}

std::optional<TrashFolder> volumeTrash(const std::string& topDirectory, uid_t uid, std::error_code& error,
                                       std::string* damage) {
  error.clear();
  if (damage != nullptr) {
    damage->clear();
  }
  const std::string uidText = std::to_string(uid);
  const std::string shared = vorn::appendingPathComponent(topDirectory, ".Trash");
  if (isSharedTrashFolder(shared)) {
    TrashFolder folder{vorn::appendingPathComponent(shared, uidText)};
    if (!ensureOwnFolder(folder.root, {}, uid, nullptr) && !prepareFolder(folder, uid, nullptr) &&
        !openFolders(folder, uid)) {
      return folder;
    }
  }
  TrashFolder folder{vorn::appendingPathComponent(topDirectory, ".Trash-" + uidText)};
  if ((error = ensureOwnFolder(folder.root, {}, uid, damage)) || (error = prepareFolder(folder, uid, damage)) ||
      (error = openFolders(folder, uid))) {
    // No Trash yet, on a volume whose top folder this user cannot add to.
    if (damage != nullptr && damage->empty()) {
      if (const std::optional<UnwritableHolder> holder = unwritableHolderOf(folder.root)) {
        *damage = cannotBeMadeText(folder.root, holder->folder, holder->mode, true);
      }
    }
    return std::nullopt;
  }
  return folder;
}

std::string percentEncodedPath(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || std::string_view("-_.!~*'()/").find(character) !=
                                                           std::string_view::npos;
    if (keep) {
      encoded.push_back(character);
    } else {
      encoded.push_back('%');
      encoded.push_back(hex[byte >> 4]);
      encoded.push_back(hex[byte & 0x0F]);
    }
  }
  return encoded;
}

std::string trashInfoText(std::string_view originalPath, vorn::Date deletionDate) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(deletionDate);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  std::string text = "[Trash Info]\nPath=";
  text += percentEncodedPath(originalPath);
  text += "\nDeletionDate=";
  text += stamp;
  text += "\n";
  return text;
}

std::optional<std::string> infoFileForTrashedItem(std::string_view trashedPath) {
  const std::string_view files = vorn::deletingLastPathComponent(trashedPath);
  const std::string_view name = vorn::lastPathComponent(trashedPath);
  if (name.empty() || name == "/" || vorn::lastPathComponent(files) != "files") {
    return std::nullopt;
  }
  const std::string_view root = vorn::deletingLastPathComponent(files);
  std::string info = vorn::appendingPathComponent(root, "info");
  info += "/";
  info += name;
  info += infoSuffix;
  return info;
}

bool liesInsideATrash(std::string_view resolvedPath, std::string_view homeTrashRoot) {
  for (std::string_view folder = vorn::deletingLastPathComponent(resolvedPath); folder.size() > 1;
       folder = vorn::deletingLastPathComponent(folder)) {
    const std::string_view name = vorn::lastPathComponent(folder);
    if ((name == "files" || name == "info") && trashOwner(vorn::deletingLastPathComponent(folder), homeTrashRoot)) {
      return true;
    }
  }
  return false;
}

bool isTrashedItem(std::string_view resolvedPath, std::string_view homeTrashRoot) {
  const std::string_view files = vorn::deletingLastPathComponent(resolvedPath);
  const std::string_view name = vorn::lastPathComponent(resolvedPath);
  return !name.empty() && name != "/" && name != "." && name != ".." && vorn::lastPathComponent(files) == "files" &&
         isUsersTrashRoot(vorn::deletingLastPathComponent(files), homeTrashRoot);
}

std::string infoFileName(std::string_view trashName) {
  std::string name(trashName);
  name += infoSuffix;
  return name;
}

std::string originalName(const RemovalFolder* infoFolder, std::string_view trashedPath) {
  const std::string_view trashName = vorn::lastPathComponent(trashedPath);
  if (infoFolder == nullptr) {
    return std::string(trashName);
  }
  const std::optional<std::string> original = recordedOriginalPath(*infoFolder, trashedPath);
  const std::string_view name = original ? vorn::lastPathComponent(*original) : std::string_view{};
  if (name.empty() || name == "/" || name == "." || name == "..") {
    return std::string(trashName);
  }
  return std::string(name);
}

std::optional<RemovalFolder> infoFolderBeside(int filesFolder, std::string_view filesPath) {
  // ".." of the folder opened is the folder that really holds it.
  const vorn::UniqueDescriptor root(::openat(filesFolder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    return std::nullopt;
  }
  return RemovalFolder::inFolder(root.get(), "info",
                                 vorn::appendingPathComponent(vorn::deletingLastPathComponent(filesPath), "info"));
}

namespace {

// Nothing at all is at `name` in `folder` (a link counts as something).
bool isMissingIn(const RemovalFolder& folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder.descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

}  // namespace

std::vector<std::string> removeOrphanedRecords(const RemovalFolder& files, const RemovalFolder& info,
                                               vorn::Date now,
                                               const std::function<bool(const std::string&)>& mayRemove,
                                               int64_t* skippedEntries) {
  std::vector<std::string> removed;
  int64_t skipped = 0;
  std::vector<RawBulkEntry> entries;
  {
    BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
    entries = BulkDirectoryReader::readRawEntriesOfOpenDirectory(info.descriptor(), info.path(), *buffer,
                                                                 info.device(), skipped);
  }
  if (skippedEntries != nullptr) {
    *skippedEntries = skipped;
  }
  for (const RawBulkEntry& entry : entries) {
    if (!entry.isRegularFile || !entry.name.ends_with(infoSuffix) || entry.name.size() == infoSuffix.size()) {
      continue;
    }
    const std::string item = entry.name.substr(0, entry.name.size() - infoSuffix.size());
    if (!isMissingIn(files, item)) {
      continue;
    }
    struct stat record {};
    if (::fstatat(info.descriptor(), entry.name.c_str(), &record, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(record.st_mode)) {
      continue;
    }
    const vorn::Date written = std::chrono::system_clock::from_time_t(record.st_mtim.tv_sec) +
                               std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                   std::chrono::nanoseconds(record.st_mtim.tv_nsec));
    // A record of a move of this process not ended yet, or one written
    // lately (or in the future of a clock set back) by another program,
    // may belong to a move under way.
    if (now - written < orphanedRecordAge || RecordsInFlight::instance().holds(info.descriptor(), entry.name)) {
      continue;
    }
    if (mayRemove && !mayRemove(entry.name)) {
      continue;
    }
    if (isMissingIn(files, item) && ::unlinkat(info.descriptor(), entry.name.c_str(), 0) == 0) {
      removed.push_back(entry.name);
    }
  }
  return removed;
}

std::optional<std::string> recordedOriginalPath(std::string_view trashedPath) {
  const std::optional<std::string> infoFile = infoFileForTrashedItem(trashedPath);
  if (!infoFile) {
    return std::nullopt;
  }
  const std::optional<RemovalFolder> info = RemovalFolder::open(std::string(vorn::deletingLastPathComponent(*infoFile)));
  if (!info) {
    return std::nullopt;
  }
  return recordedOriginalPath(*info, trashedPath);
}

std::optional<std::string> recordedOriginalPath(const RemovalFolder& infoFolder, std::string_view trashedPath,
                                                std::error_code* readError) {
  const std::string_view name = vorn::lastPathComponent(trashedPath);
  if (name.empty() || name == "/" || name == "." || name == "..") {
    return std::nullopt;
  }
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFileIn(infoFolder.descriptor(), infoFileName(name), error);
  if (!text) {
    if (readError != nullptr) {
      *readError = error;
    }
    return std::nullopt;
  }
  bool inGroup = false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == '[') {
      inGroup = line == "[Trash Info]";
    } else if (inGroup && line.substr(0, 5) == "Path=") {
      std::optional<std::string> path = vorn::percentDecoded(line.substr(5));
      if (!path || path->empty() || path->front() == '/') {
        return path;
      }
      // A volume Trash may record the path from the volume's top; one that
      // climbs out of it with ".." names nothing of that volume.
      const std::optional<std::string_view> top = volumeTopOf(trashedPath);
      if (!top || hasParentComponent(*path)) {
        return std::nullopt;
      }
      return vorn::standardizedPath(vorn::appendingPathComponent(*top, *path), {});
    }
  }
  return std::nullopt;
}

std::optional<TrashReservation> reserveName(const std::string& itemPath, const TrashFolder& folder,
                                            vorn::Date deletionDate, int firstAttempt, std::error_code& error) {
  error.clear();
  if (!folder.info) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return std::nullopt;
  }
  const int info = folder.info->descriptor();
  const std::string text = trashInfoText(itemPath, deletionDate);
  const std::string baseName = trashNameFor(vorn::lastPathComponent(itemPath));
  for (int attempt = std::max(firstAttempt, 1); attempt <= mostNameAttempts; ++attempt) {
    std::string name = attempt == 1 ? baseName : baseName + "." + std::to_string(attempt);
    const std::string infoName = infoFileName(name);
    // The exclusive creation of the info file reserves the name.
    const int infoFile =
        ::openat(info, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (infoFile < 0) {
      if (errno == EEXIST) {
        continue;
      }
      error = lastError();
      return std::nullopt;
    }
    if (!writeAll(infoFile, text)) {
      error = lastError();
      ::close(infoFile);
      ::unlinkat(info, infoName.c_str(), 0);
      return std::nullopt;
    }
    RecordsInFlight::instance().add(info, infoName);
    return TrashReservation{folder, std::move(name), infoFile, attempt + 1};
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

std::vector<std::error_code> flushReservations(const std::vector<TrashReservation*>& reservations) {
  std::vector<std::error_code> errors(reservations.size());
  // The reservations by the file system their info files lie on: that of
  // the info folder they were made in.
  std::map<dev_t, std::vector<size_t>> byVolume;
  for (size_t index = 0; index < reservations.size(); ++index) {
    if (reservations[index]->infoDescriptor < 0 || !reservations[index]->folder.info) {
      errors[index] = std::make_error_code(std::errc::bad_file_descriptor);
    } else {
      byVolume[reservations[index]->folder.info->device()].push_back(index);
    }
  }
  for (const auto& [volume, members] : byVolume) {
    if (members.size() == 1) {
      // One info file: its own flush is the cheapest way to the disk.
      if (::fsync(reservations[members.front()]->infoDescriptor) != 0) {
        errors[members.front()] = lastError();
      }
      continue;
    }
    // Many info files: one flush of their file system writes them all (and
    // their names in the info folder) together, where a flush per file
    // would write the shared inode and folder blocks once per file. Its
    // error, and each file's own write-back error since it was opened,
    // keep the info files concerned from counting as durable.
    const std::error_code volumeError =
        ::syncfs(reservations[members.front()]->infoDescriptor) == 0 ? std::error_code{} : lastError();
    for (const size_t index : members) {
      if (volumeError) {
        errors[index] = volumeError;
      } else if (::sync_file_range(reservations[index]->infoDescriptor, 0, 0,
                                   SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                       SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
        errors[index] = lastError();
      }
    }
  }
  for (size_t index = 0; index < reservations.size(); ++index) {
    TrashReservation& reservation = *reservations[index];
    if (reservation.infoDescriptor >= 0 && ::close(reservation.infoDescriptor) != 0 && !errors[index]) {
      errors[index] = lastError();
    }
    reservation.infoDescriptor = -1;
  }
  return errors;
}

void releaseReservation(TrashReservation& reservation) {
  if (reservation.infoDescriptor >= 0) {
    ::close(reservation.infoDescriptor);
    reservation.infoDescriptor = -1;
  }
  if (reservation.folder.info) {
    const std::string record = infoFileName(reservation.name);
    ::unlinkat(reservation.folder.info->descriptor(), record.c_str(), 0);
    RecordsInFlight::instance().remove(reservation.folder.info->descriptor(), record);
  }
}

MoveResult completeMove(int itemFolder, const std::string& itemName, const TrashReservation& reservation) {
  std::string trashedPath = vorn::appendingPathComponent(reservation.folder.filesFolder(), reservation.name);
  if (!reservation.folder.files) {
    TrashReservation unused = reservation;
    releaseReservation(unused);
    return {std::nullopt, std::make_error_code(std::errc::bad_file_descriptor)};
  }
  if (NoReplaceRename::current().move(itemFolder, itemName.c_str(), reservation.folder.files->descriptor(),
                                      reservation.name.c_str()) == 0) {
    if (reservation.folder.info) {
      RecordsInFlight::instance().remove(reservation.folder.info->descriptor(), infoFileName(reservation.name));
    }
    return {std::move(trashedPath), {}};
  }
  const std::error_code error = lastError();
  TrashReservation used = reservation;
  releaseReservation(used);
  return {std::nullopt, error};
}

MoveResult moveIntoTrash(int itemFolder, const std::string& itemName, const std::string& itemPath,
                         const TrashFolder& folder, vorn::Date deletionDate) {
  int attempt = 1;
  for (;;) {
    std::error_code error;
    std::optional<TrashReservation> reservation = reserveName(itemPath, folder, deletionDate, attempt, error);
    if (!reservation) {
      return {std::nullopt, error};
    }
    if (const std::error_code flushError = flushReservations({&*reservation}).front()) {
      releaseReservation(*reservation);
      return {std::nullopt, flushError};
    }
    MoveResult result = completeMove(itemFolder, itemName, *reservation);
    if (result.trashedPath || result.error != std::errc::file_exists) {
      return result;
    }
    attempt = reservation->nextAttempt;  // an item without an info file holds this name
  }
}

}  // namespace sorvik::FreedesktopTrash

namespace sorvik {

TrashFolderRule::TrashFolderRule() {
  const std::string home = vorn::standardizedPath(FreedesktopTrash::defaultHomeTrashDirectory());
  const std::optional<std::string> folder = vorn::realPath(std::string(vorn::deletingLastPathComponent(home)));
  homeTrashRoot_ = folder ? vorn::appendingPathComponent(*folder, vorn::lastPathComponent(home)) : home;
}

bool TrashFolderRule::isTrash(std::string_view path) const {
  // Most folders are neither the home Trash nor named like a volume's: they
  // are told apart by their path alone.
  if (path != homeTrashRoot_ && !FreedesktopTrash::volumeTrashPlace(path)) {
    return false;
  }
  return FreedesktopTrash::trashOwner(path, homeTrashRoot_).has_value();
}

}  // namespace sorvik
