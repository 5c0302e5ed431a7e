#pragma once
// An application's icon as its desktop entry names it (the file-icon
// cache's application icons), in a square of `size`. While the icon loads,
// and where there is none, the muted document of every file icon stands in
// (CachedFileIconView::placeholder). paint() draws the same in a row of a
// list. GUI thread only.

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

  // `path` keys the icon; `icon` names it (empty for none); `name` is the
  // application's, read out for the picture.
  void setApplication(const QString& path, const QString& icon, const QString& name);
  // What is drawn: the icon, or null while the placeholder is.
  QPixmap shownIcon() const;
  // True once it is known that the application has no icon to be had.
  bool hasNoIcon() const;

  QSize sizeHint() const override { return {size_, size_}; }

  // Draws the application's place in `frame`, as the view does, and asks
  // the cache for an icon it has not loaded yet (its iconLoaded signal
  // follows: repaint then).
  static void paint(QPainter& painter, const QRectF& frame, FileIconCache& cache, const QString& path,
                    const QString& icon);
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
  QString name_;
};

}  // namespace sorvik
