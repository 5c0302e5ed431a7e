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
  return cache_.find(path).value_or(QPixmap());
}

QPixmap FileIconCache::loadIcon(const QString& path, int pointSize) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (auto cached = cache_.find(path)) {
    return *cached;
  }
  return storeIcon(path, iconNamesForPath(path), pointSize);
}

void FileIconCache::requestIcon(const QString& path, int pointSize) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (cache_.contains(path) || loading_.contains(path)) {
    return;
  }
  loading_.insert(path, pointSize);
  runAtUtilityPriority([cache = QPointer<FileIconCache>(this), path] {
    IconNames names = iconNamesForPath(path);
    postToGuiThread([cache, path, names = std::move(names)] {
      if (!cache) {
        return;
      }
      const int pointSize = cache->loading_.take(path);
      // Loaded meanwhile by a synchronous call: that icon stands.
      QPixmap icon = cache->cache_.find(path).value_or(QPixmap());
      if (icon.isNull()) {
        icon = cache->storeIcon(path, names, pointSize);
      }
      Q_EMIT cache->iconLoaded(path, icon);
    });
  });
}

std::optional<QPixmap> FileIconCache::cachedApplicationIcon(const QString& applicationPath) {
  Q_ASSERT(QThread::currentThread() == thread());
  return applicationIcons_.find(applicationPath);
}

void FileIconCache::requestApplicationIcon(const QString& applicationPath, const QString& icon, int pixelSize) {
  Q_ASSERT(QThread::currentThread() == thread());
  if (applicationIcons_.contains(applicationPath) || loadingApplications_.contains(applicationPath)) {
    return;
  }
  if (icon.isEmpty()) {
    storeApplicationIcon(applicationPath, QPixmap());
    return;
  }
  loadingApplications_.insert(applicationPath);
  const bool isFile = icon.startsWith(QLatin1Char('/'));
  runAtUtilityPriority([cache = QPointer<FileIconCache>(this), applicationPath, icon, pixelSize, isFile] {
    // The file is read here; a theme's icon is found and drawn on the GUI
    // thread, as the file icons are.
    QImage image = isFile ? decodeApplicationIcon(icon, pixelSize) : QImage();
    postToGuiThread([cache, applicationPath, icon, pixelSize, isFile, image = std::move(image)] {
      if (!cache) {
        return;
      }
      cache->loadingApplications_.remove(applicationPath);
      QPixmap drawn;
      if (isFile) {
        if (!image.isNull()) {
          drawn = QPixmap::fromImage(image);
        }
      } else {
        drawn = drawThemeIcon(icon, pixelSize);
      }
      cache->storeApplicationIcon(applicationPath, drawn);
    });
  });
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

void FileIconCache::storeApplicationIcon(const QString& applicationPath, const QPixmap& icon) {
  applicationIcons_.insert(applicationPath, icon);
  Q_EMIT applicationIconLoaded(applicationPath, icon);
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

QPixmap FileIconCache::storeIcon(const QString& path, const IconNames& names, int pointSize) {
  QPixmap icon = drawIcon(names, pointSize);
  cache_.insert(path, icon);
  return icon;
}

}  // namespace sorvik

#include "moc_FileIconCache.cpp"
