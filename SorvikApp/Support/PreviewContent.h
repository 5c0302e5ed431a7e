#pragma once
// What the preview window shows of one file: the picture, when it is one;
// else the start of its text, when it is text; else a summary (name, size,
// kind). Read here, in this process: the preview never hands a file to
// another program. Loading reads the file; call it off the GUI thread.

#include <QImage>
#include <QString>

#include <cstdint>

namespace sorvik {

struct PreviewContent {
  enum class Kind { picture, text, summary };

  // Text beyond this many bytes is not read; pictures are decoded with their
  // longer side at most `pictureSide` pixels.
  static constexpr int64_t textByteLimit = 256 * 1024;
  static constexpr int pictureSide = 2048;

  Kind kind = Kind::summary;
  QString path;
  QString name;
  bool isFolder = false;
  int64_t size = 0;  // bytes of a file; 0 for a folder
  QString typeName;  // "PNG image", "plain text document"
  QImage picture;
  QString text;
  bool textTruncated = false;

  static PreviewContent load(const QString& path);
};

}  // namespace sorvik
