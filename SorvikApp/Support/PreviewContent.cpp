#include "SorvikApp/Support/PreviewContent.h"

#include "SorvikApp/Support/ImageThumbnailCache.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace sorvik {
namespace {

// A text laid out as one line of a quarter megabyte (minified scripts, JSON
// on one line) keeps the GUI thread busy for seconds: such lines are shown
// in chunks.
constexpr qsizetype longestShownLine = 1000;

QString withLongLinesBroken(const QString& text) {
  QString shown;
  shown.reserve(text.size() + text.size() / longestShownLine);
  qsizetype lineLength = 0;
  for (const QChar character : text) {
    if (character == QLatin1Char('\n')) {
      lineLength = 0;
    } else if (lineLength++ == longestShownLine) {
      shown += QLatin1Char('\n');
      lineLength = 1;
    }
    shown += character;
  }
  return shown;
}

}  // namespace

PreviewContent PreviewContent::load(const QString& path) {
  PreviewContent content;
  content.path = path;
  const QFileInfo info(path);
  content.name = info.fileName().isEmpty() ? path : info.fileName();
  content.isFolder = info.isDir();
  content.size = content.isFolder ? 0 : info.size();
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  content.typeName = type.comment();
  if (content.isFolder || !info.isFile()) {
    return content;
  }

  if (!QImageReader::imageFormat(path).isEmpty()) {
    content.picture = ImageThumbnailCache::decode(path, pictureSide);
    if (!content.picture.isNull()) {
      content.kind = Kind::picture;
      return content;
    }
  }

  if (type.inherits(QStringLiteral("text/plain"))) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.read(textByteLimit);
      // A NUL byte says binary whatever the name says.
      if (!bytes.contains('\0')) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        content.text = withLongLinesBroken(decoder.decode(bytes));
        content.textTruncated = !file.atEnd();
        content.kind = Kind::text;
      }
    }
  }
  return content;
}

}  // namespace sorvik
