#pragma once
// What the preview window shows of one file: the picture, when it is one;
// else the start of its text, when it is text; else a summary (name, size,
// kind). Read here, in this process: the preview never hands a file to
// another program. The path is the file name's bytes (see PathBytes.h), so
// a name that is not UTF-8 is read all the same. Loading reads the file;
// call it off the GUI thread.

#include "SorvikApp/Support/FileIconCache.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

namespace sorvik {

struct PreviewContent {
  enum class Kind { picture, text, summary };

  // Text beyond this many bytes is not read; pictures are decoded with their
  // longer side at most `pictureSide` pixels.
  static constexpr int64_t textByteLimit = 256 * 1024;
  static constexpr int pictureSide = 2048;

  Kind kind = Kind::summary;
  std::string path;
  QString name;  // for display
  bool isFolder = false;
  int64_t size = 0;  // bytes of a file; 0 for a folder
  QString typeName;  // "PNG image", "plain text document", in the interface language
  FileIconCache::IconNames iconNames;
  QImage picture;
  QString text;
  bool textTruncated = false;

  // The kind named in `language`.
  static PreviewContent load(const std::string& path, vorn::VornLanguage language);

  // The name of a type of file in `language`: the shared MIME database's
  // comment of that language, else, for Turkish, the kind of its family
  // ("Görüntü", "Dosya"), else its comment. Qt's own comment follows the
  // process's locale, not the interface language. Reads the database's
  // files: off the GUI thread.
  static QString typeNameIn(const QString& mimeType, vorn::VornLanguage language);
};

}  // namespace sorvik
