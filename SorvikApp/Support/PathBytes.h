#pragma once
// File names are bytes, and Qt 6 has no lossless text for them: QFile's
// decodeName and QString::fromLocal8Bit put U+FFFD in place of bytes that are
// not UTF-8, and encodeName cannot give those bytes back, whatever the
// locale. So a path crosses between the workspace and the window as its
// bytes (std::string) and becomes text only to be shown. Qt's own file
// dialogs hand over text: their paths are names Qt could show.

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace sorvik {

// The text to show for a path or a name: its UTF-8, anything else replaced.
// Never a path to open.
inline QString displayText(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A path that Qt gave as text (a dialog's choice), as bytes.
inline std::string pathBytes(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

}  // namespace sorvik
