#pragma once
// The file icons of every list row, from the freedesktop icon theme, kept
// per path so that each path's icon is looked up once however many rows show
// it. Finding a file's type reads the file (QMimeDatabase looks at its first
// bytes), so that part runs on the utility pool; turning the type's icon
// into a pixmap and the cache itself belong to the GUI thread, where every
// member except iconNamesForPath must be called.
//
// The key is the path exactly as given, without the size: the first load
// decides the size every later caller gets. At most 512 icons are kept; the
// least recently used go first, and a miss is always a normal case.
//
// Applications have icons of their own, which their desktop entries name
// (ApplicationIcon): those are kept apart, under the application's path, as
// drawn from the name (an image file read on the utility pool, PNG or SVG,
// or the one inside an AppImage's image; or the icon theme's icon of that
// name), or as none.

#include "SorvikApp/Support/LruCache.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <optional>

namespace sorvik {

class FileIconCache : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t countLimit = 512;

  // The names to ask the icon theme for, most specific first.
  struct IconNames {
    QString specific;  // "image-png", "inode-directory"
    QString generic;   // "image-x-generic", "folder"
  };

  explicit FileIconCache(QObject* parent = nullptr);

  // The process's cache, created on first use (on the GUI thread).
  static FileIconCache& shared();

  // The cached icon, or a null pixmap. Never loads.
  QPixmap cachedIcon(const QString& path);
  // The cached icon, else the theme's icon for the file's type drawn at
  // `pointSize`, stored and returned. Never fails: a path that does not
  // exist gets the icon of its name's type, an unknown type the generic one.
  QPixmap loadIcon(const QString& path, int pointSize);
  // Loads the icon without blocking: the type is found on the utility pool
  // and `iconLoaded` follows on the GUI thread. A path already on its way is
  // not looked up twice.
  void requestIcon(const QString& path, int pointSize);

  // An application's own icon, named by `icon` (a name of the icon theme,
  // or an image file's path): nothing while it was not loaded, a null
  // pixmap when nothing can be drawn from the name. Never loads.
  std::optional<QPixmap> cachedApplicationIcon(const QString& applicationPath);
  // Loads it without blocking, drawn at `pixelSize`: an image file (or the
  // AppImage that holds the icon) is read on the utility pool, a theme's
  // icon is drawn here, and
  // `applicationIconLoaded` follows on the GUI thread (an empty name is
  // none at once). An application already on its way is not loaded twice.
  void requestApplicationIcon(const QString& applicationPath, const QString& icon, int pixelSize);
  // The theme's icon `name` (an extension such as ".png" dropped) drawn at
  // `pixelSize`; null when the theme has none. GUI thread.
  static QPixmap drawThemeIcon(const QString& name, int pixelSize);

  // Any thread. Reads the start of the file when its name does not decide.
  static IconNames iconNamesForPath(const QString& path);
  // The theme's icon of these names drawn at `pointSize`, without the cache
  // (for a file whose type is known already). GUI thread.
  static QPixmap drawIcon(const IconNames& names, int pointSize);

  size_t count() const { return cache_.count(); }

 signals:
  // Every waiting view hears of every load and takes the icon only when it
  // still shows that path.
  void iconLoaded(const QString& path, const QPixmap& icon);
  // The same for applications' own icons (a null pixmap: none).
  void applicationIconLoaded(const QString& applicationPath, const QPixmap& icon);

 private:
  QPixmap storeIcon(const QString& path, const IconNames& names, int pointSize);

  void storeApplicationIcon(const QString& applicationPath, const QPixmap& icon);

  LruCache<QString, QPixmap> cache_;
  QHash<QString, int> loading_;
  LruCache<QString, QPixmap> applicationIcons_;
  QSet<QString> loadingApplications_;
};

}  // namespace sorvik
