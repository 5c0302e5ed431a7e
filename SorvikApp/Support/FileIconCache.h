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
//
// Every icon read from a file is kept with the file's stamp (FileStamp: its
// modification time and size): it stands for the file as it was, and a load
// after the file changed (a download finished, an application's icon
// replaced by an update) reads it again. A lookup never asks the file system
// and gives what the last load found. A request for an icon held already
// looks at its file once after each recheck() (the views call it when they
// are given new results) and announces the icon only when it changed.

#include "SorvikApp/Support/FileStamp.h"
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

  // The icon the last load found, or a null pixmap (the file may have
  // changed since). Never loads.
  QPixmap cachedIcon(const QString& path);
  // The icon kept for the file as it is now, else the theme's icon for the
  // file's type drawn at `pointSize`, stored and returned. Never fails: a
  // path that does not exist gets the icon of its name's type, an unknown
  // type the generic one. Looks at the file here: a test's or a tool's call,
  // never a view's.
  QPixmap loadIcon(const QString& path, int pointSize);
  // Loads the icon without blocking: the file's stamp and type are found on
  // the utility pool and `iconLoaded` follows on the GUI thread. A path
  // already on its way is not looked up twice, and one held already only
  // once after each recheck(); then its type is found again only when its
  // file changed, and nothing is announced when it did not.
  void requestIcon(const QString& path, int pointSize);
  // What a row shows for the file: the cached icon (null while there is
  // none), with a request for it (which looks at a held icon's file once
  // after each recheck()).
  QPixmap iconToShow(const QString& path, int pointSize) {
    requestIcon(path, pointSize);
    return cachedIcon(path);
  }

  // An application's own icon, named by `icon` (a name of the icon theme,
  // or an image file's path): nothing while it was not loaded, a null
  // pixmap when nothing can be drawn from the name. Never loads.
  std::optional<QPixmap> cachedApplicationIcon(const QString& applicationPath);
  // Loads it without blocking, drawn at `pixelSize`: an image file (or the
  // AppImage that holds the icon) is read on the utility pool, a theme's
  // icon is drawn here, and
  // `applicationIconLoaded` follows on the GUI thread (an empty name is
  // none at once). An application already on its way is not loaded twice;
  // one held already is loaded again when it names another icon, or, once
  // after each recheck(), when its icon's file changed since.
  void requestApplicationIcon(const QString& applicationPath, const QString& icon, int pixelSize);

  // The icons held are looked at again when next asked for: their files may
  // have changed since. GUI thread.
  void recheck();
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
  using Stamp = std::optional<FileStamp>;  // nothing: no file, or none to look at
  struct FileIcon {
    QPixmap icon;
    Stamp stamp;
  };
  struct ApplicationIcon {
    QPixmap icon;
    QString name;  // the icon the application named
    Stamp stamp;   // of the file it names
  };

  QPixmap storeIcon(const QString& path, const Stamp& stamp, const IconNames& names, int pointSize);
  void storeApplicationIcon(const QString& applicationPath, ApplicationIcon icon);

  LruCache<QString, FileIcon> cache_;
  QHash<QString, int> loading_;
  LruCache<QString, ApplicationIcon> applicationIcons_;
  QSet<QString> loadingApplications_;
  // The paths and applications whose icon was found to be their file's
  // since the last recheck().
  QSet<QString> confirmed_;
  QSet<QString> confirmedApplications_;
};

}  // namespace sorvik
