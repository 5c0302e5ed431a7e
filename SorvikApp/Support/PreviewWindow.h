#pragma once
// The preview window: a read-only tool window beside the main window that
// never blocks it and never takes the keyboard focus from it; Escape closes
// it wherever the focus is, outside a dialog or a popup. It shows a picture scaled to fit, the start of a text
// (with a note when the file goes on), or the file's icon, name, size and
// kind. The content is read on a worker; a file asked for later replaces one
// still loading. Paths are the file names' bytes (see PathBytes.h). GUI
// thread only.

#include "SorvikApp/Support/PreviewContent.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace sorvik {

class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewWindow(QWidget* parent = nullptr);

  // Starts loading `path` and shows the window.
  void showFile(const std::string& path);
  const std::string& shownPath() const { return path_; }
  // The kind on screen, once the content arrived.
  PreviewContent::Kind shownKind() const { return kind_; }
  bool isLoading() const { return loading_; }

  QString summaryText() const;
  QString previewText() const;
  QSize pictureSize() const;

 signals:
  // The content of shownPath() is on screen.
  void contentShown();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // While shown: the application's key presses, for Escape.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showContent(const PreviewContent& content);
  void fitPicture();

  std::string path_;
  uint64_t request_ = 0;
  bool loading_ = false;
  PreviewContent::Kind kind_ = PreviewContent::Kind::summary;
  QImage picture_;
  QStackedWidget* pages_;
  QLabel* pictureLabel_;
  QPlainTextEdit* textView_;
  QLabel* textNote_;
  QLabel* iconLabel_;
  QLabel* summaryLabel_;
};

}  // namespace sorvik
