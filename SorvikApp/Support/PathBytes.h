#pragma once
// File names are bytes, and Qt 6 has no lossless text for them: QFile's
// decodeName and QString::fromLocal8Bit put U+FFFD in place of bytes that are
// not UTF-8, and encodeName cannot give those bytes back, whatever the
// locale. So a path crosses between the workspace and the window as its
// bytes (std::string) and becomes text only to be shown. Qt's own file
// dialogs hand over text: their paths are names Qt could show.

#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <QFile>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// The text to show for a path or a name, on one line: its UTF-8, anything
// else replaced, each control character by a visible stand-in (a line feed
// by "␤"; vorn::unicode::oneLineText). Every road that draws a name takes
// it from here. Never a path to open.
inline QString displayText(std::string_view bytes) { return vorn::viewParts::qs(vorn::unicode::oneLineText(bytes)); }

// A path that Qt gave as text (a dialog's choice), as bytes.
inline std::string pathBytes(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// The path of a dropped or opened local-file URL, as its own bytes: a URL
// carries a name that is not UTF-8 percent-encoded, which toLocalFile()
// would replace. Nothing for a URL that names no local file.
inline std::optional<std::string> localPathBytes(const QUrl& url) {
  if (!url.isLocalFile()) {
    return std::nullopt;
  }
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty()) {
    return std::nullopt;
  }
  return bytes.toStdString();
}

// The local files of a drop, in its order, as bytes (localPathBytes); web
// links and the like are left out.
inline std::vector<std::string> droppedPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  if (!data.hasUrls()) {
    return paths;
  }
  for (const QUrl& url : data.urls()) {
    if (std::optional<std::string> path = localPathBytes(url)) {
      paths.push_back(std::move(*path));
    }
  }
  return paths;
}

}  // namespace sorvik
