#pragma once
// File names are bytes; Qt hands paths over as text. The local 8-bit
// encoding turns one into the other without loss, so a name that is not
// valid UTF-8 still reaches the workspace as the bytes it has on disk.

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

inline std::string pathBytes(const QString &path) {
  const QByteArray bytes = path.toLocal8Bit();
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

inline std::vector<std::string> pathBytes(const QStringList &paths) {
  std::vector<std::string> raw;
  raw.reserve(static_cast<size_t>(paths.size()));
  for (const QString &path : paths) {
    raw.push_back(pathBytes(path));
  }
  return raw;
}

inline QString pathText(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(),
                                static_cast<qsizetype>(bytes.size()));
}

} // namespace sorvik
