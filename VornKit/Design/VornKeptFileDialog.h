#pragma once
// Qt's file dialog, made once and kept between uses: Qt's dialog writes its
// settings file (a lock, a write, an fsync) when it is destroyed, which a
// dialog made for each choice would make the GUI thread wait for. Kept, it
// has to be put back for each use and tidied at each close:
// - `startAfresh(folder)` opens it as a new one would: in `folder`, with
//   nothing typed and nothing selected. Qt's own calls cannot say that: an
//   empty file name is not selected at all, and the folder it already shows
//   keeps its selection; what was typed or selected last time would be
//   chosen again (Qt prefers a selected row to what is typed, and Return with
//   nothing typed chooses the selection).
// - What the dialog accepted is kept as it was at that moment
//   (`acceptedFiles`), whatever the dialog's fields do afterwards.
// - Its name field's list of completions closes before the dialog does.
//   Return in the field closes the dialog while the list still shows; the
//   list is a window of its own that holds the keyboard, so it stayed over
//   the window with every key (Tab too) going to the hidden field, and the
//   application never took the window the desktop activated next as its
//   active one, until another dialog opened and closed.
// GUI thread only.

#include <QFileDialog>
#include <QStringList>

namespace vorn {

class VornKeptFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  using QFileDialog::QFileDialog;

  void startAfresh(const QString& folder);
  // The files the dialog accepted at its last close (each as it was then);
  // empty when it was cancelled or has not closed yet.
  const QStringList& acceptedFiles() const { return accepted_; }

 public slots:
  void done(int result) override;

 private:
  QStringList accepted_;
};

}  // namespace vorn
