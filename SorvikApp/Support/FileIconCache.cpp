#include "SorvikApp/Support/FileIconCache.h"

#include "SorvikApp/Support/IconTheme.h"
#include "SorvikApp/Support/ImageThumbnailCache.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikCore/Uninstaller/AppImageIcon.h"
#include "SorvikCore/Uninstaller/ApplicationIcon.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QMimeDatabase>
#include <QPointer>
#include <QThread>

#include <cstring>
#include <functional>

namespace sorvik {
namespace {

QIcon themeIcon(const FileIconCache::IconNames& names) {
  // Types without an icon of their own fall back to their generic icon,
  // then to a plain document.
  for (const QString& name : {names.specific, names.generic, QStringLiteral("text-x-generic")}) {
    if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
      return QIcon::fromTheme(name);
    }
  }
  return QIcon::fromTheme(QStringLiteral("text-x-generic"));
}

// An application's icon file, read and decoded at `pixelSize`: an image
// file, or the AppImage whose own icon is inside its image. Null when there
// is no picture to be had. Any thread.
QImage decodeApplicationIcon(const QString& path, int pixelSize) {
  const std::string file = QFile::encodeName(path).toStdString();
  if (!ApplicationIcon::namesAppImage(file)) {
    return ImageThumbnailCache::decode(path, pixelSize);
  }
  AppImageIcon::Reading reading = AppImageIcon::read(file);
  if (reading.outcome != AppImageIcon::Outcome::read) {
    return {};
  }
  QByteArray bytes(reading.bytes.data(), static_cast<qsizetype>(reading.bytes.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return ImageThumbnailCache::decode(buffer, pixelSize);
}

}  // namespace

FileIconCache::FileIconCache(QObject* parent)
    : QObject(parent), cache_(countLimit, 0), applicationIcons_(countLimit, 0) {
  ensureIconTheme();
}

FileIconCache& FileIconCache::shared() {
  Q_ASSERT(QThread::currentThread() == qApp->thread());
  static FileIconCache* cache = new FileIconCache(qApp);
  return *cache;
}

QPixmap FileIconCache::cachedIcon(const QString& path) {
  Q_ASSERT(QThread::currentThread() == thread());
  const std::optional<FileIcon> kept = cache_.find(path);
  return kept ? kept->icon : QPixmap();
}

QPixmap FileIconCache::loadIcon(const QString& path, int pointSize) {
  Q_ASSERT(QThread::currentThread() == thread());
  const Stamp stamp = FileStamp::of(path);
  confirmed_.insert(path);
  if (const std::optional<FileIcon> kept = cache_.find(path); kept && kept->stamp == stamp) {
    return kept->icon;
  }
  return storeIcon(path, stamp, iconNamesForPath(path), pointSize);
}

void FileIconCache::requestIcon(const QString& path, int pointSize) {
  Q_ASSERT(QThread::currentThread() == thread());
  const std::optional<FileIcon> kept = cache_.find(path);
  if (loading_.contains(path) || (kept && confirmed_.contains(path))) {
    return;
  }
  loading_.insert(path, pointSize);
  // The file's type is found again only when the file changed since its
  // icon was found.
  const std::optional<Stamp> known = kept ? std::optional<Stamp>(kept->stamp) : std::nullopt;
  runAtUtilityPriority([cache = QPointer<FileIconCache>(this), path, known] {
    const Stamp stamp = FileStamp::of(path);
    std::optional<IconNames> names;
    if (!known || *known != stamp) {
      names = iconNamesForPath(path);
    }
    postToGuiThread([cache, path, stamp, names = std::move(names)] {
      if (!cache) {
        return;
      }
      const int pointSize = cache->loading_.take(path);
      const std::optional<FileIcon> now = cache->cache_.find(path);
      if (!names) {
        // The file as it was: its icon stands, unless it was dropped from
        // the cache meanwhile, when it is looked up anew.
        if (now) {
          cache->confirmed_.insert(path);
        } else {
          cache->requestIcon(path, pointSize);
        }
        return;
      }
      cache->confirmed_.insert(path);
      // Loaded meanwhile by a synchronous call for the file as it is now:
      // that icon stands.
      const QPixmap icon =
          now && now->stamp == stamp ? now->icon : cache->storeIcon(path, stamp, *names, pointSize);
      Q_EMIT cache->iconLoaded(path, icon);
    });
  });
}

std::optional<QPixmap> FileIconCache::cachedApplicationIcon(const QString& applicationPath) {
  Q_ASSERT(QThread::currentThread() == thread());
  const std::optional<ApplicationIcon> kept = applicationIcons_.find(applicationPath);
  return kept ? std::optional<QPixmap>(kept->icon) : std::nullopt;
}

void FileIconCache::requestApplicationIcon(const QString& applicationPath, const QString& icon, int pixelSize) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (loadingApplications_.contains(applicationPath)) {
    return;
  }
  const std::optional<ApplicationIcon> kept = applicationIcons_.find(applicationPath);
  const bool sameIcon = kept && kept->name == icon;
  const bool isFile = icon.startsWith(QLatin1Char('/'));
  // A theme's icon names no file to look at again.
  if (sameIcon && (!isFile || confirmedApplications_.contains(applicationPath))) {
    return;
  }
  if (icon.isEmpty()) {
    confirmedApplications_.insert(applicationPath);
    storeApplicationIcon(applicationPath, ApplicationIcon{QPixmap(), icon, std::nullopt});
    return;
  }
  loadingApplications_.insert(applicationPath);
  const std::optional<Stamp> known = sameIcon ? std::optional<Stamp>(kept->stamp) : std::nullopt;
  runAtUtilityPriority([cache = QPointer<FileIconCache>(this), applicationPath, icon, pixelSize, isFile, known] {
    // The file is read here, and only when it changed since its icon was
    // drawn; a theme's icon is found and drawn on the GUI thread, as the
    // file icons are.
    const Stamp stamp = isFile ? FileStamp::of(icon) : std::nullopt;
    const bool asBefore = isFile && known && *known == stamp;
    QImage image = isFile && !asBefore ? decodeApplicationIcon(icon, pixelSize) : QImage();
    postToGuiThread([cache, applicationPath, icon, pixelSize, isFile, asBefore, stamp, image = std::move(image)] {
      if (!cache) {
        return;
      }
      cache->loadingApplications_.remove(applicationPath);
      if (asBefore) {
        // Its icon stands, unless it was dropped from the cache meanwhile.
        if (cache->applicationIcons_.contains(applicationPath)) {
          cache->confirmedApplications_.insert(applicationPath);
        } else {
          cache->requestApplicationIcon(applicationPath, icon, pixelSize);
        }
        return;
      }
      cache->confirmedApplications_.insert(applicationPath);
      QPixmap drawn;
      if (isFile) {
        if (!image.isNull()) {
          drawn = QPixmap::fromImage(image);
        }
      } else {
        drawn = drawThemeIcon(icon, pixelSize);
      }
      cache->storeApplicationIcon(applicationPath, ApplicationIcon{drawn, icon, stamp});
    });
  });
}

void FileIconCache::recheck() {
  Q_ASSERT(QThread::currentThread() == thread());
  confirmed_.clear();
  confirmedApplications_.clear();
}

QPixmap FileIconCache::drawThemeIcon(const QString& name, int pixelSize) {
  ensureIconTheme();
  QString themeName = name;
  for (const char* extension : {".png", ".svg", ".xpm"}) {
    if (themeName.endsWith(QLatin1String(extension))) {
      themeName.chop(static_cast<qsizetype>(std::strlen(extension)));
    }
  }
  if (themeName.isEmpty() || !QIcon::hasThemeIcon(themeName)) {
    return {};
  }
  QPixmap icon = QIcon::fromTheme(themeName).pixmap(pixelSize, pixelSize);
  if (!icon.isNull() && icon.size() != QSize(pixelSize, pixelSize)) {
    icon = icon.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return icon;
}

void FileIconCache::storeApplicationIcon(const QString& applicationPath, ApplicationIcon icon) {
  const QPixmap drawn = icon.icon;
  applicationIcons_.insert(applicationPath, std::move(icon));
  Q_EMIT applicationIconLoaded(applicationPath, drawn);
}

FileIconCache::IconNames FileIconCache::iconNamesForPath(const QString& path) {
  // QMimeDatabase is safe to use from any thread; each call shares the
  // process's one loaded database.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  return IconNames{type.iconName(), type.genericIconName()};
}

QPixmap FileIconCache::drawIcon(const IconNames& names, int pointSize) {
  ensureIconTheme();
  QPixmap icon = themeIcon(names).pixmap(pointSize, pointSize);
  // A theme drawn at fixed sizes gives its nearest smaller picture: every
  // icon is exactly the size it was asked at.
  if (!icon.isNull() && icon.size() != QSize(pointSize, pointSize)) {
    icon = icon.scaled(pointSize, pointSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return icon;
}

QPixmap FileIconCache::storeIcon(const QString& path, const Stamp& stamp, const IconNames& names, int pointSize) {
  QPixmap icon = drawIcon(names, pointSize);
  cache_.insert(path, FileIcon{icon, stamp});
  return icon;
}

}  // namespace sorvik

#include "moc_FileIconCache.cpp"
