/*
 * Makes a file's stamp from a single stat call, without opening the file.
 */
#include "SorvikApp/Support/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace sorvik {

std::optional<FileStamp> FileStamp::of(const QString& path) {
  struct stat status {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
    return std::nullopt;
  }
  // Seconds and nanoseconds join in one 64-bit count: 2 s and 5 ns give 2000000005.
  return FileStamp{int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec,
                   static_cast<int64_t>(status.st_size)};
}

}  // namespace sorvik
