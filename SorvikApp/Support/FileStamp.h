#pragma once
// What a picture made of a file was made from: the file's modification time
// and size when it was looked at. The icon and thumbnail caches keep every
// picture (and every "no picture") with the stamp of its file, and it stands
// only for the file as it still is: a file rewritten since (a photo that was
// still being written when its thumbnail was made) has another stamp and is
// read again.
//
// Taking a stamp asks the file system: any thread but the GUI thread, where
// a home on a slow network file system would stall the window.

#include <QString>

#include <cstdint>
#include <optional>

namespace sorvik {

struct FileStamp {
  int64_t modifiedNanoseconds = 0;
  int64_t size = 0;

  // The file at `path` (a final link followed, as reading it does); nothing
  // when it cannot be examined (a file that is gone).
  static std::optional<FileStamp> of(const QString& path);

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace sorvik
