#pragma once
// The main window's content until the workspace views arrive: the product,
// its version, the selected tab, the files and folders the application was
// asked to open (Space previews the focused one), and a plain statement of
// what this build does not do yet. GUI thread only.

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;

namespace sorvik {

class IdleWorkspace;

class WorkspacePlaceholderView : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspacePlaceholderView(IdleWorkspace& workspace, QWidget* parent = nullptr);

  void refresh();
  std::optional<QString> focusedPath() const;
  QListWidget* openedList() const { return opened_; }
  QString tabText() const;
  QString noticeText() const;

 private:
  IdleWorkspace& workspace_;
  QLabel* heading_;
  QLabel* tab_;
  QLabel* explanation_;
  QLabel* openedTitle_;
  QListWidget* opened_;
  QLabel* notice_;
};

// The tab's title without its menu number ("Disk Map"), in `turkish` or English.
QString workspaceTabTitle(int tabIndex, bool turkish);

}  // namespace sorvik
