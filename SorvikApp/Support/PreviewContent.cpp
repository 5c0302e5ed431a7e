#include "SorvikApp/Support/PreviewContent.h"

#include "SorvikApp/Support/ImageThumbnailCache.h"
#include "SorvikApp/Support/PathBytes.h"
#include "VornKit/Utilities/PathText.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

PreviewContent PreviewContent::load(const std::string& path) {
  PreviewContent content;
  content.path = path;
  const std::string_view fileName = vorn::lastPathComponent(path);
  content.name = displayText(fileName.empty() ? std::string_view(path) : fileName);
  const QMimeDatabase types;
  // Qt's file classes take names as text and cannot reach a name that is not
  // UTF-8: the file is looked at and opened by its bytes, then read through
  // the descriptor.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    content.iconNames = FileIconCache::IconNames{QStringLiteral("text-x-generic"), QString()};
    return content;
  }
  content.isFolder = S_ISDIR(info.st_mode);
  if (content.isFolder || !S_ISREG(info.st_mode)) {
    const QMimeType type = types.mimeTypeForName(content.isFolder ? QStringLiteral("inode/directory")
                                                                  : QStringLiteral("application/octet-stream"));
    content.typeName = type.comment();
    content.iconNames = FileIconCache::IconNames{type.iconName(), type.genericIconName()};
    return content;
  }
  content.size = info.st_size;

  // Non-blocking, so that a FIFO put in the file's place meanwhile cannot
  // hold the worker.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  QFile file;
  if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    const QMimeType type = types.mimeTypeForFile(content.name, QMimeDatabase::MatchExtension);
    content.typeName = type.comment();
    content.iconNames = FileIconCache::IconNames{type.iconName(), type.genericIconName()};
    return content;
  }
  const QMimeType type = types.mimeTypeForFileNameAndData(content.name, &file);
  content.typeName = type.comment();
  content.iconNames = FileIconCache::IconNames{type.iconName(), type.genericIconName()};

  file.seek(0);
  if (!QImageReader::imageFormat(&file).isEmpty()) {
    file.seek(0);
    content.picture = ImageThumbnailCache::decode(file, pictureSide);
    if (!content.picture.isNull()) {
      content.kind = Kind::picture;
      return content;
    }
  }

  if (type.inherits(QStringLiteral("text/plain"))) {
    file.seek(0);
    const QByteArray bytes = file.read(textByteLimit);
    // A NUL byte says binary whatever the name says.
    if (!bytes.contains('\0')) {
      QStringDecoder decoder(QStringDecoder::Utf8);
      content.text = withLongLinesBroken(decoder.decode(bytes));
      content.textTruncated = !file.atEnd();
      content.kind = Kind::text;
    }
  }
  return content;
}

}  // namespace sorvik
