#pragma once
// Shows one file's icon at `size` × `size`. A cached icon is shown from the
// first frame; otherwise the symbol set's document ("doc.fill", muted, 72 %
// of the size, centred) stands in while FileIconCache loads the icon at twice
// the size (at least 32 pixels). When the path changes, the old icon stays
// until the new one is there. An icon that arrives late is taken only if the
// view still shows the path it was loaded for. GUI thread only.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace sorvik {

class FileIconCache;

class CachedFileIconView : public QWidget {
  Q_OBJECT

 public:
  explicit CachedFileIconView(QWidget* parent = nullptr, FileIconCache* cache = nullptr);

  void setPath(const QString& path);
  const QString& path() const { return path_; }
  void setIconSize(int size);
  int iconSize() const { return size_; }

  // What the view draws: the icon it holds, else the cache's icon for its
  // path; null while the placeholder is shown.
  QPixmap shownIcon() const;
  static int loadSizeFor(int size) { return std::max(2 * size, 32); }
  // The placeholder, drawn at `size`: for row delegates that draw icons
  // themselves.
  static QPixmap placeholder(int size);

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void takeLoadedIcon(const QString& path, const QPixmap& icon);

  FileIconCache& cache_;
  QString path_;
  int size_ = 16;
  QPixmap icon_;
};

}  // namespace sorvik
