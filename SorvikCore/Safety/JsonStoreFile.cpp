#include "SorvikCore/Safety/JsonStoreFile.h"

#include "SorvikCore/Safety/StoreFileError.h"

#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// Builds the value of a text, and stops at the first key that an object
// names twice (at any depth): the parser would keep the last value and
// silently drop the other, so such a text is damaged. Keys compare as
// decoded, so a key spelt with an escape repeats its plain spelling. One
// pass, linear in the text: the parser's filtering form looks through the
// whole enclosing array at the end of every object, which made a store of
// n entries cost n² steps.
class UniqueKeyTree {
 public:
  explicit UniqueKeyTree(nlohmann::json& root) : root_(root) {}

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(nlohmann::json::number_integer_t value) { return add(value); }
  bool number_unsigned(nlohmann::json::number_unsigned_t value) { return add(value); }
  bool number_float(nlohmann::json::number_float_t value, const std::string&) { return add(value); }
  bool string(std::string& value) { return add(std::move(value)); }
  bool binary(nlohmann::json::binary_t& value) { return add(nlohmann::json::binary(std::move(value))); }
  bool start_object(size_t) { return open(nlohmann::json::object()); }
  bool start_array(size_t) { return open(nlohmann::json::array()); }
  bool key(std::string& key) {
    auto& members = open_.back()->get_ref<nlohmann::json::object_t&>();
    const auto [member, added] = members.emplace(std::move(key), nullptr);
    slot_ = &member->second;
    return added;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // Where the next value goes: the root, the end of the open array, or the
  // slot of the key just read. Open containers are never moved while open
  // (only their last sibling grows), so their addresses hold.
  nlohmann::json* place(nlohmann::json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    nlohmann::json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool add(nlohmann::json value) {
    place(std::move(value));
    return true;
  }
  bool open(nlohmann::json container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  nlohmann::json& root_;
  std::vector<nlohmann::json*> open_;
  nlohmann::json* slot_ = nullptr;
};

// The text's value, or nothing when it is not JSON, nests past the bound or
// names one key twice in an object. `enclosingDepth`: the lists around a
// text cut from the file.
std::optional<nlohmann::json> decodeWithUniqueKeys(std::string_view text, size_t enclosingDepth = 0) {
  nlohmann::json value;
  UniqueKeyTree tree(value);
  if (!vorn::json::saxParse(text, tree, enclosingDepth)) {
    return std::nullopt;
  }
  return value;
}

// The entries of one list, each read on its own: the damaged ones are left
// out and counted in `dropped`.
nlohmann::json decodeEntries(const std::vector<std::string_view>& elements, size_t enclosingDepth,
                             size_t& dropped) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string_view element : elements) {
    if (std::optional<nlohmann::json> value = decodeWithUniqueKeys(element, enclosingDepth)) {
      list.push_back(std::move(*value));
    } else {
      ++dropped;
    }
  }
  return list;
}

// The document when its entry lists are the members of a top-level object
// named in `lists`: the rest of the text read whole with each such list
// standing empty, then the lists' entries read one by one and put in place.
// Nothing when the text is no object cut cleanly at its top level.
std::optional<nlohmann::json> decodeWithMemberLists(std::string_view text, std::span<const std::string_view> lists,
                                                    size_t& dropped) {
  const std::optional<std::vector<vorn::json::MemberText>> members = vorn::json::memberTexts(text);
  if (!members) {
    return std::nullopt;
  }
  std::string rest;
  rest.reserve(text.size());
  size_t copied = 0;
  std::vector<std::pair<std::string, nlohmann::json>> decodedLists;
  for (const vorn::json::MemberText& member : *members) {
    const std::optional<nlohmann::json> key = vorn::json::decode(member.key);
    if (!key || !key->is_string() ||
        std::find(lists.begin(), lists.end(), key->get_ref<const std::string&>()) == lists.end()) {
      continue;
    }
    // A value of another kind, or a list whose own brackets do not close,
    // is left in place for the reading of the whole to judge.
    const std::optional<std::vector<std::string_view>> elements = vorn::json::elementTexts(member.value);
    if (!elements) {
      continue;
    }
    const size_t start = static_cast<size_t>(member.value.data() - text.data());
    rest.append(text.substr(copied, start - copied));
    rest.append("[]");
    copied = start + member.value.size();
    decodedLists.emplace_back(key->get<std::string>(), decodeEntries(*elements, 2, dropped));
  }
  rest.append(text.substr(copied));
  // A list named twice stands twice in the rest, which voids it.
  std::optional<nlohmann::json> document = decodeWithUniqueKeys(rest);
  if (!document) {
    return std::nullopt;
  }
  for (auto& [key, list] : decodedLists) {
    (*document)[key] = std::move(list);
  }
  return document;
}

std::optional<nlohmann::json> decodeDocument(std::string_view text, const JsonStoreFile::EntryLists& lists,
                                             size_t& dropped) {
  if (lists.document) {
    if (const std::optional<std::vector<std::string_view>> elements = vorn::json::elementTexts(text)) {
      return decodeEntries(*elements, 1, dropped);
    }
  } else if (!lists.members.empty()) {
    if (std::optional<nlohmann::json> document = decodeWithMemberLists(text, lists.members, dropped)) {
      return document;
    }
    dropped = 0;
  }
  // No list to read entry by entry: the whole is read, or is damaged.
  return decodeWithUniqueKeys(text);
}

JsonStoreFile::Reading decoded(const std::optional<std::string>& text, const std::error_code& error,
                               const JsonStoreFile::EntryLists& entries) {
  if (!text) {
    return {std::nullopt, error != std::errc::no_such_file_or_directory};
  }
  if (text->empty()) {
    return {};  // an empty file holds nothing to keep: one an earlier version made to carry its lock, say
  }
  size_t dropped = 0;
  std::optional<nlohmann::json> document = decodeDocument(*text, entries, dropped);
  if (!document) {
    return {std::nullopt, true};
  }
  return {std::move(document), dropped > 0, dropped};
}

// The other names of the regular file `file` (described by `info`) in its
// own folder: the copies of it a change kept aside by a second name (it
// could not be copied), and any other.
struct OtherNames {
  std::vector<std::string> keptAside;
  std::vector<std::string> others;
};

OtherNames otherNamesInItsFolder(const std::filesystem::path& file, const struct stat& info) {
  OtherNames names;
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const std::string own = file.filename().string();
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) {
    return names;
  }
  while (const struct dirent* entry = ::readdir(entries)) {
    struct stat other {};
    if (entry->d_ino != info.st_ino || own == entry->d_name ||
        ::fstatat(::dirfd(entries), entry->d_name, &other, AT_SYMLINK_NOFOLLOW) != 0 ||
        other.st_dev != info.st_dev || other.st_ino != info.st_ino) {
      continue;
    }
    (vorn::isDamagedFileName(entry->d_name, own) ? names.keptAside : names.others).emplace_back(entry->d_name);
  }
  ::closedir(entries);
  std::sort(names.keptAside.begin(), names.keptAside.end());
  std::sort(names.others.begin(), names.others.end());
  return names;
}

}  // namespace

JsonStoreFile::Reading JsonStoreFile::read(const EntryLists& entries) const {
  std::error_code error;
  const std::optional<std::string> text = vorn::readWholeFile(file_, error);
  return decoded(text, error, entries);
}

JsonStoreFile::Reading JsonStoreFile::read() const { return read(EntryLists{}); }

JsonStoreFile::Reading JsonStoreFile::read(const EntryLists& entries, const StoreFileLock& lock) const {
  if (!lock.held()) {
    return read(entries);
  }
  std::error_code error;
  const std::optional<std::string> text = lock.readStore(error);
  return decoded(text, error, entries);
}

JsonStoreFile::Writing JsonStoreFile::write(const nlohmann::json& document, bool preserveExisting,
                                            const StoreFileLock& lock) const {
  Writing result;
  if (!lock.held()) {
    result.error = lock.error();
    return result;
  }
  // Where the lock found the store: a store reached through a link is kept
  // aside and written where the link leads, as every other name of it sees.
  const std::filesystem::path& file = lock.resolvedFile();
  struct stat present {};
  const bool exists = ::lstat(file.c_str(), &present) == 0;
  // The rename below gives the store's name a new file: another name of the
  // old one would go on holding the old list, and the store would be two.
  // Unless every other name is a copy a change of this store kept aside (a
  // second name, made when the file could not be copied) and was killed
  // before its write took the store's name: then no one uses them as the
  // store, the copy is kept already, and this write goes on.
  std::optional<std::filesystem::path> keptAsideBefore;
  if (exists && S_ISREG(present.st_mode) && present.st_nlink > 1) {
    const OtherNames names = otherNamesInItsFolder(file, present);
    if (!names.others.empty() || names.keptAside.size() + 1 != present.st_nlink) {
      result.error = make_error_code(StoreFileError::hasAnotherName);
      result.refusal = StoreFileRefusal{
          file, names.others.empty() ? std::nullopt : std::optional(file.parent_path() / names.others.front()),
          present.st_ino};
      return result;
    }
    keptAsideBefore = file.parent_path() / names.keptAside.front();
  }
  // The damaged file stays at the store's name until the new one is on the
  // disk and a copy of it has been kept: a write that fails at any step
  // (a full disk) leaves the store as it was, its readable entries still in
  // force.
  std::optional<std::filesystem::path> keptAside;
  bool movedAside = false;
  vorn::AtomicWriteOptions options;
  if (const std::error_code unopened = lock.storeOpenError()) {
    // A store file that could not be opened: another user's is left as it
    // is; one its own user made unreadable is kept aside (by a second name,
    // as it cannot be copied) and written anew, readable and writable by
    // that user again, its other permissions as they were.
    const std::optional<struct stat> entry = lock.storeEntry();
    if (!entry || entry->st_uid != ::geteuid()) {
      result.error = unopened;
      if (entry) {
        result.refusal = StoreFileRefusal{file, std::nullopt, 0, entry->st_uid};
      }
      return result;
    }
    preserveExisting = true;
    options.withTemporaryFile = [mode = entry->st_mode & 07777](int temporary) {
      return ::fchmod(temporary, mode | S_IRUSR | S_IWUSR) == 0 ? std::error_code{}
                                                                : std::error_code(errno, std::generic_category());
    };
  }
  if (preserveExisting && exists && keptAsideBefore) {
    result.damagedFileMovedTo = keptAsideBefore;  // kept by the change before, and not taken back on a failure
  } else if (preserveExisting && exists) {
    options.beforeReplacing = [&](const std::filesystem::path& destination) {
      std::error_code error;
      keptAside = vorn::keepDamagedFileCopy(destination, error);
      if (!keptAside && !S_ISREG(present.st_mode)) {
        // A folder or the like in the store's place holds no list to lose,
        // and only moving it makes room for the file.
        keptAside = vorn::moveDamagedFileAside(destination);
        movedAside = keptAside.has_value();
        error = keptAside ? std::error_code{} : std::error_code(errno, std::generic_category());
      }
      return error;
    };
  }
  result.error = lock.writeAtomically(vorn::json::encode(document), std::move(options));
  if (result.error && keptAside) {
    // Put back as it was: the copy goes, what was moved returns.
    if (movedAside) {
      ::renameat2(AT_FDCWD, keptAside->c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
    } else {
      ::unlink(keptAside->c_str());
    }
    keptAside.reset();
  }
  if (keptAside) {
    result.damagedFileMovedTo = std::move(keptAside);
  } else if (result.error) {
    result.damagedFileMovedTo.reset();
  }
  return result;
}

nlohmann::json unknownMembers(const nlohmann::json& object, std::span<const std::string_view> known) {
  nlohmann::json unknown = nlohmann::json::object();
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      unknown[key] = value;
    }
  }
  return unknown;
}

nlohmann::json withMembers(nlohmann::json object, const nlohmann::json& unknown) {
  for (const auto& [key, value] : unknown.items()) {
    object.emplace(key, value);
  }
  return object;
}

}  // namespace sorvik
