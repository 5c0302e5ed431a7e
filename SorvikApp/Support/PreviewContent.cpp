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
  const auto describe = [&content](const QMimeType& type) {
    content.typeName = type.comment();
    content.iconNames = FileIconCache::IconNames{type.iconName(), type.genericIconName()};
  };
  // Qt's file classes take names as text and cannot reach a name that is not
  // UTF-8: the file is looked at and opened by its bytes, then read through
  // the descriptor.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    content.iconNames = FileIconCache::IconNames{QStringLiteral("text-x-generic"), QString()};
    return content;
  }
  content.isFolder = S_ISDIR(info.st_mode);
  if (!S_ISREG(info.st_mode)) {
    const mode_t kind = info.st_mode & S_IFMT;
    describe(types.mimeTypeForName(kind == S_IFDIR    ? QStringLiteral("inode/directory")
                                   : kind == S_IFCHR  ? QStringLiteral("inode/chardevice")
                                   : kind == S_IFBLK  ? QStringLiteral("inode/blockdevice")
                                   : kind == S_IFIFO  ? QStringLiteral("inode/fifo")
                                   : kind == S_IFSOCK ? QStringLiteral("inode/socket")
                                                      : QStringLiteral("application/octet-stream")));
    return content;
  }
  content.size = info.st_size;

  // Non-blocking, so that a FIFO put in the file's place meanwhile cannot
  // hold the worker.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    describe(types.mimeTypeForFile(content.name, QMimeDatabase::MatchExtension));
    return content;
  }
  // Closed here, where it was opened, after the QFile reading through it is
  // gone (ThreadSanitizer does not see inside Qt, so a descriptor closed
  // there would look open to it when the number is used again).
  const struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    describe(types.mimeTypeForFile(content.name, QMimeDatabase::MatchExtension));
    return content;
  }
  const QMimeType type = types.mimeTypeForFileNameAndData(content.name, &file);
  describe(type);

  file.seek(0);
  // Qt names the formats it reads by their bytes; the pictures only the
  // kit's decoder reads (HEIF) by their type.
  if (type.name().startsWith(QLatin1String("image/")) || !QImageReader::imageFormat(&file).isEmpty()) {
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
