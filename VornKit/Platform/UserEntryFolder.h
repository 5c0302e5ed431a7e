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
// is refused, and the refusal says why. What is written there is never
// readable by anyone who could not read what it was read from, nor what it
// replaces (FileReach). Move-only; one thread at a time.

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Utilities/FileReach.h"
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

  // What reading an entry gave: its text and who may read the file it came
  // from (where that lies: in this folder, or where a link led), or, for
  // the user, why it was not read (what stands in its place instead of an
  // entry file, or the system's reason).
  struct Reading {
    std::optional<std::string> contents;
    FileReach reach = {};
    VornBilingualText refusal = {};
  };

  // The file `name`, a plain name, whole, when it is plainly an entry of
  // this folder: a file of its own, or a link to a desktop entry (its first
  // group "[Desktop Entry]") that everyone may read, such as an
  // application's menu entry, which a copy of the user's own then starts
  // from. A link to anything else (a private file, a key, a document) is
  // refused: what it leads to is never copied into an entry.
  Reading read(const std::string& name, size_t maximumBytes = std::numeric_limits<size_t>::max()) const;
  // The same rule for an entry of a folder that is not the user's (a system
  // autostart folder), reached by its path; `entry` names what is then not
  // written.
  static Reading readEntryFile(const std::filesystem::path& file, const VornBilingualText& entry,
                               size_t maximumBytes = std::numeric_limits<size_t>::max());

  // Writes `contents` as the file `name` atomically inside the folder,
  // replacing whatever has the name, a link as a link. The new file is
  // 0644 at most, read by no one who could not read `madeFrom` (the reach
  // of the Reading the contents came from; nothing for a text of the
  // application's own) or the regular file it replaces.
  std::error_code write(const std::string& name, std::string_view contents, const FileReach& madeFrom) const;

 private:
  UserEntryFolder(UniqueDescriptor folder, std::filesystem::path path, VornBilingualText entry)
      : folder_(std::move(folder)), path_(std::move(path)), entry_(std::move(entry)) {}

  UniqueDescriptor folder_;
  std::filesystem::path path_;
  VornBilingualText entry_;
};

}  // namespace vorn
