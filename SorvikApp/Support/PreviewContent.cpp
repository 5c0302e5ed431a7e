#include "SorvikApp/Support/PreviewContent.h"

#include "SorvikApp/Support/ImageThumbnailCache.h"
#include "SorvikApp/Support/PathBytes.h"
#include "VornKit/Utilities/PathText.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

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

// The comments of a type in the shared MIME database's file of it (every
// folder of the data path, the first that has it): by language code, the
// untranslated one under "".
std::map<QString, QString> mimeComments(const QString& mimeType) {
  std::map<QString, QString> comments;
  for (const QString& path : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                       QStringLiteral("mime/") + mimeType + QStringLiteral(".xml"))) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      continue;
    }
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
      if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("comment")) {
        const QString language = reader.attributes().value(QLatin1String("xml:lang")).toString();
        comments.emplace(language, reader.readElementText());
      }
    }
    if (!comments.empty()) {
      break;
    }
  }
  return comments;
}

// The codes the database writes a language's comments under, the closest
// first: "pt_BR" before "pt".
QStringList mimeLanguageCodes(vorn::VornLanguage language) {
  switch (language) {
    case vorn::VornLanguage::zhHans:
      return {QStringLiteral("zh_CN"), QStringLiteral("zh")};
    case vorn::VornLanguage::zhHant:
      return {QStringLiteral("zh_TW"), QStringLiteral("zh_HK"), QStringLiteral("zh")};
    default:
      break;
  }
  QString code = QString::fromUtf8(language.rawValue().data(), static_cast<qsizetype>(language.rawValue().size()));
  code.replace(QLatin1Char('-'), QLatin1Char('_'));
  QStringList codes{code};
  if (const qsizetype cut = code.indexOf(QLatin1Char('_')); cut > 0) {
    codes.append(code.left(cut));
  }
  return codes;
}

// A Turkish name for a type the database has no Turkish comment of: the kind
// of its family.
QString turkishFamilyName(const QString& mimeType) {
  const QString family = mimeType.section(QLatin1Char('/'), 0, 0);
  if (family == QLatin1String("image")) {
    return QStringLiteral("Görüntü");
  }
  if (family == QLatin1String("video")) {
    return QStringLiteral("Video");
  }
  if (family == QLatin1String("audio")) {
    return QStringLiteral("Ses dosyası");
  }
  if (family == QLatin1String("text")) {
    return QStringLiteral("Metin belgesi");
  }
  if (family == QLatin1String("font")) {
    return QStringLiteral("Yazı tipi");
  }
  if (family == QLatin1String("inode")) {
    return QStringLiteral("Özel dosya");
  }
  return QStringLiteral("Dosya");
}

}  // namespace

QString PreviewContent::typeNameIn(const QString& mimeType, vorn::VornLanguage language) {
  const std::map<QString, QString> comments = mimeComments(mimeType);
  if (language != vorn::VornLanguage::en) {
    for (const QString& code : mimeLanguageCodes(language)) {
      if (const auto found = comments.find(code); found != comments.end() && !found->second.isEmpty()) {
        return found->second;
      }
    }
    if (language == vorn::VornLanguage::tr) {
      return turkishFamilyName(mimeType);
    }
  }
  if (const auto english = comments.find(QString()); english != comments.end() && !english->second.isEmpty()) {
    return english->second;
  }
  return QMimeDatabase().mimeTypeForName(mimeType).comment();
}

PreviewContent PreviewContent::load(const std::string& path, vorn::VornLanguage language) {
  PreviewContent content;
  content.path = path;
  const std::string_view fileName = vorn::lastPathComponent(path);
  content.name = displayText(fileName.empty() ? std::string_view(path) : fileName);
  const QMimeDatabase types;
  const auto describe = [&content, language](const QMimeType& type) {
    content.typeName = typeNameIn(type.name(), language);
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
