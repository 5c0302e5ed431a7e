#pragma once
// Why a change to one of the small JSON stores was not written, where the
// system has no error number of its own for it. The message is worded in the
// interface language at the moment it is asked for.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace sorvik {

enum class StoreFileError {
  // The store's file has another name (a hard link): a rewrite would give
  // the store's name a new file and leave the old list behind the other
  // name, two lists where there was one.
  hasAnotherName = 1,
  // Another program moved, removed or replaced the store's file between a
  // change's read and its write, at every try: the change was not written.
  changedWhileWriting,
  // Written, but right after the write the store's name no longer led to
  // the new file (another program moved or replaced it at that moment): the
  // change may not be in the store.
  changedAfterWriting,
  // The store's name is a link to a place the application does not write:
  // one the protected-path guard keeps (a credential or system folder,
  // another of the application's own files)...
  leadsToProtectedPlace,
  // ...or one on the user's ignore list. The file there is left as it is.
  leadsToIgnoredPlace,
};

const std::error_category& storeFileErrorCategory();

inline std::error_code make_error_code(StoreFileError error) {
  return {static_cast<int>(error), storeFileErrorCategory()};
}

// The files a refused write concerns, for a reason that names them.
struct StoreFileRefusal {
  std::filesystem::path file;  // the store's file, where it lies
  // StoreFileError::hasAnotherName: another name of the file, where one was
  // found (in its own folder), and its inode number, which a name elsewhere
  // on its volume shares.
  std::optional<std::filesystem::path> otherName = std::nullopt;
  ino_t inode = 0;
  // A file of another user that this one cannot open: whose it is.
  std::optional<uid_t> owner = std::nullopt;
};

// Why a write was refused, worded in the interface language: `error`'s
// message, or, where `refusal` names the files, a wording that names them.
std::string refusalReason(const std::error_code& error, const std::optional<StoreFileRefusal>& refusal);

}  // namespace sorvik

template <>
struct std::is_error_code_enum<sorvik::StoreFileError> : std::true_type {};
