#pragma once
// An application's icon as its desktop entry names it (the file-icon
// cache's application icons), in a square of `size`; where it has none, its
// initial on a faint accent plate. While the icon loads the muted document
// of every file icon stands in (CachedFileIconView::placeholder). paint()
// draws the same in a row of a list. GUI thread only.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

namespace sorvik {

class FileIconCache;

class ApplicationIconView : public QWidget {
  Q_OBJECT

 public:
  explicit ApplicationIconView(int size, QWidget* parent = nullptr, FileIconCache* cache = nullptr);

  // `path` keys the icon; `icon` names it (empty for none); `initial`
  // stands in for it.
  void setApplication(const QString& path, const QString& icon, const QString& initial);
  // What is drawn: the icon, or null while the placeholder or the initial
  // is.
  QPixmap shownIcon() const;
  bool showsInitial() const;

  QSize sizeHint() const override { return {size_, size_}; }

  // Draws the application's place in `frame`, as the view does, and asks
  // the cache for an icon it has not loaded yet (its iconLoaded signal
  // follows: repaint then).
  static void paint(QPainter& painter, const QRectF& frame, FileIconCache& cache, const QString& path,
                    const QString& icon, const QString& initial);
  // The size an icon is loaded at for a place of `size` (sharp at twice
  // the scale).
  static int loadSizeFor(int size) { return 2 * size; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FileIconCache& cache_;
  int size_;
  QString path_;
  QString icon_;
  QString initial_;
};

}  // namespace sorvik
