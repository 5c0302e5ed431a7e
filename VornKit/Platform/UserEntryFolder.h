#pragma once
// A folder of the user's configuration that holds files other programs read
// (the autostart folder, whose entries the desktop session starts), opened
// once by descriptor, and the one way such a file is read and written:
// through that folder, never through a link at the file's own name. A link
// there (to an application's menu entry, say) is replaced by a file of its
// own and what it led to stays as it was. The folder, and the configuration
// folder holding it, may be links into the user's own folders (dotfiles
// kept elsewhere), never to another user's, nor, for the superuser (whose
// every system folder is their own), out of the home folder: such a folder
// is refused, and the refusal says why. Move-only; one thread at a time.

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

class UserEntryFolder {
 public:
  // `folder` is the entries' folder ("<config home>/autostart"); `entry`
  // names what is written in the texts ("the login entry", "oturum açılış
  // kaydı"). With `createMissing`, the configuration folder and `folder`
  // are made (0700, as the configuration folders are) where missing.
  // Nothing when the folder cannot be opened: `refusal` says why where the
  // user can act on it (a link to a folder that is not theirs, or to none),
  // and `error` holds the system's reason in every case.
  static std::optional<UserEntryFolder> open(const std::filesystem::path& folder, const VornBilingualText& entry,
                                             bool createMissing, std::optional<VornBilingualText>& refusal,
                                             std::error_code& error);

  const std::filesystem::path& path() const { return path_; }
  int descriptor() const { return folder_.get(); }

  // The file `name`, a plain name, whole. A link in its place is followed
  // for reading only, to a regular file: what it leads to is what a copy of
  // the user's own starts from. Nothing with `error` set otherwise.
  std::optional<std::string> read(const std::string& name, std::error_code& error,
                                  size_t maximumBytes = std::numeric_limits<size_t>::max()) const;
  // Why the file `name` could not be read, for the user: what stands in its
  // place instead of an entry file (a named pipe, a folder, a link that
  // leads nowhere ...), or the system's reason; nothing is written there.
  VornBilingualText unreadableReason(const std::string& name, const std::error_code& error) const;

  // Writes `contents` as the file `name` atomically inside the folder,
  // replacing whatever has the name, a link as a link. A regular file there
  // keeps its mode, narrowed to 0644; a new one gets 0644.
  std::error_code write(const std::string& name, std::string_view contents) const;

 private:
  UserEntryFolder(UniqueDescriptor folder, std::filesystem::path path, VornBilingualText entry)
      : folder_(std::move(folder)), path_(std::move(path)), entry_(std::move(entry)) {}

  UniqueDescriptor folder_;
  std::filesystem::path path_;
  VornBilingualText entry_;
};

}  // namespace vorn
