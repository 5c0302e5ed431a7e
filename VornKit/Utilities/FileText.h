#pragma once
// Whole-file and line-by-line reads, and atomic writes. A write goes to a temporary file in the
// destination's folder, is flushed to disk and then renamed over the
// destination, so a reader sees either the old or the new file, never a part.
// The temporary file ("<name>.tmp-<random>") is held while it is written
// (HeldTemporaryFile): one that an earlier write of the same file left when
// it was killed is removed by the next. Written by root among another
// user's files, the new file and the folders made for it are that user's
// (FolderOwner).

#include "VornKit/Utilities/FileReach.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn {

// Whether a symbolic link at the end of a path is followed to what it names,
// or refused (std::errc::too_many_symbolic_link_levels): for a file the
// user names, whose name may stand for something else entirely.
enum class FinalLink { followed, refused };

// The whole file, or nothing with `error` set. Only regular files are read:
// a FIFO, device or socket is refused without waiting on it (reading one could
// block or never end), and so is a file of more than `maximumBytes`.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::error_code& error,
                                         size_t maximumBytes = std::numeric_limits<size_t>::max(),
                                         FinalLink finalLink = FinalLink::followed);
// The same for a reader that needs no reason: nothing when the file cannot
// be read whole.
std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                         size_t maximumBytes = std::numeric_limits<size_t>::max());

// The same for the file `name` inside the open folder `folder`, reached
// through that folder alone: a link in the file's place is refused (ELOOP),
// or, with FinalLink::followed, read where it leads. `mode`, when given,
// receives the file's permission bits, and `reach` who may read what was
// read (FileReach::ofOpenFile), for a file written from it.
std::optional<std::string> readWholeFileIn(int folder, const std::string& name, std::error_code& error,
                                           size_t maximumBytes = std::numeric_limits<size_t>::max(),
                                           unsigned* mode = nullptr, FinalLink finalLink = FinalLink::refused,
                                           FileReach* reach = nullptr);

// Each line of the file, without its line feed (a last line without one
// included), read 64 KiB at a time rather than whole: for a file of many
// MiB that is read once. The same files are refused as above. False with
// `error` set when it can't be read; the lines before a failed read have
// been visited.
bool forEachLineOfFile(const std::filesystem::path& path, std::error_code& error,
                       const std::function<void(std::string_view line)>& visit);

struct AtomicWriteOptions {
  bool createParentFolders = true;
  // Of a new file. One that replaces a file keeps who may read that one
  // (its mode, group and ACL: FileReach), narrowed to these.
  unsigned permissions = 0644;
  // A destination that is a link to a file is written where it leads (a
  // settings file kept in a dotfiles folder); off, the link itself is
  // replaced by the new file and what it led to stays untouched.
  bool followLinks = true;
  // Called once the new contents are on the disk in the temporary file,
  // right before that replaces the destination (the path written, a link
  // followed): what must happen before the old file goes, and may fail
  // without losing it. An error stops the write there and is returned.
  std::function<std::error_code(const std::filesystem::path& destination)> beforeReplacing = {};
  // Called with the temporary file's descriptor (open for writing) once the
  // new contents are on the disk, before it takes the destination's name:
  // what must hold the new file from its first moment under that name (a
  // lock on it). An error stops the write there and is returned.
  std::function<std::error_code(int temporaryFile)> withTemporaryFile = {};
  // Puts the temporary file (by its path) in the destination's place, for
  // a caller that must look at what it replaces at that very moment (a
  // compare-and-swap); by default a plain rename. On an error the temporary
  // file's path must still name the new file (it is removed) or nothing.
  std::function<std::error_code(const std::filesystem::path& temporary, const std::filesystem::path& destination)>
      replace = {};
};

// Writes `contents` atomically; returns the error of the step that failed, and
// leaves the destination untouched in that case.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                    AtomicWriteOptions options = {});

// The same inside the open folder `folder` (O_PATH will do) for the file
// `name`, a plain name: the temporary file is made there without following
// a link, and renamed over `name` within that folder, replacing whatever
// has that name (a link as a link). The new file has `permissions`, and is
// read by no one who could not read `madeFrom` (what its contents came
// from) or the regular file it replaces (FileReach).
std::error_code writeFileAtomicallyIn(int folder, const std::string& name, std::string_view contents,
                                      unsigned permissions = 0644, const FileReach& madeFrom = {});

// Moves a damaged file aside as "<name>.damaged-<yyyyMMdd-HHmmss>" (a counter
// is added when that name is taken), so that it can be inspected instead of
// being overwritten. Returns the new location, or nothing when it could not
// be moved.
std::optional<std::filesystem::path> moveDamagedFileAside(const std::filesystem::path& path);

// Keeps a copy of a damaged file under the same kind of name, the file
// itself staying where it is: a new file with its contents (made durable)
// and who may read it (its mode, group and ACL), or, where it cannot be read
// or copied, a second name (a hard link). For what is not a regular file,
// nothing. Returns the copy's location, or nothing with `error` set.
std::optional<std::filesystem::path> keepDamagedFileCopy(const std::filesystem::path& path, std::error_code& error);

// Whether `name` is one of those names for a file named `of` (both plain
// names): "<of>.damaged-<yyyyMMdd-HHmmss>", perhaps with its counter.
bool isDamagedFileName(std::string_view name, std::string_view of);

}  // namespace vorn
