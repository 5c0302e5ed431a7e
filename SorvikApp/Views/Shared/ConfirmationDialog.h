#pragma once
// The window's confirmation dialog (a move to the Trash, emptying the
// Trash): a title, a message, optionally the list of the items it acts on
// under a caption (every one of them: a long list scrolls), Cancel and a
// destructive button. It stands for
// one request, named by its id: `confirmed` and `cancelled` carry the id of
// the request the dialog showed when the user answered, so the window acts
// only when that request is still the pending one. Showing a newer request
// replaces the texts and the id in the same dialog; nothing carries over,
// and for `relabelGuard` after such a relabel the dialog takes no answer: a
// click already on its way was aimed at the request shown before. Each
// request shown (afresh or by a relabel) starts with Cancel focused and the
// default, so Return cancels whatever was pressed before. Escape and
// closing the window cancel. Window-modal, never run in a nested event
// loop. GUI thread only.

#include <QDialog>

#include <chrono>
#include <stop_token>

class QAbstractItemModel;
class QLabel;
class QListView;
class QPushButton;

namespace sorvik {

class Scheduler;

class ConfirmationDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds relabelGuard{600};

  // The guard interval runs on `scheduler` (the workspace's timers).
  explicit ConfirmationDialog(Scheduler& scheduler, QWidget* parent = nullptr);
  ~ConfirmationDialog() override;

  // Shows (or re-labels, when already shown) the dialog for request `id`.
  void present(const QString& id, const QString& title, const QString& message, const QString& confirmText,
               const QString& cancelText);
  // The items the next present() names, under `caption`; a null model: no
  // list. Up to `visibleRows` rows are seen at once, the rest scroll.
  void setItemList(QAbstractItemModel* model, const QString& caption, const QString& accessibleName);
  static constexpr int visibleRows = 7;
  // Hides it without an answer (the request went away by other means).
  void withdraw();

  const QString& requestId() const { return requestId_; }
  // Relabelled for another request a moment ago: answers are ignored.
  bool isGuarded() const { return guarded_; }
  QString titleText() const;
  QString messageText() const;
  QString itemCaptionText() const;
  QListView* itemList() const { return items_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  void confirmed(const QString& requestId);
  void cancelled(const QString& requestId);

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void endGuard();
  // Sized to what it shows, and never shorter than that.
  void fitToContents();

  Scheduler& scheduler_;
  std::stop_source guard_;
  bool guarded_ = false;
  QString requestId_;
  QLabel* title_;
  QLabel* message_;
  QLabel* itemCaption_;
  QListView* items_;
  QPushButton* confirm_;
  QPushButton* cancel_;
};

}  // namespace sorvik
