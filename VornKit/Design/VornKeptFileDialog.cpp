#include "VornKit/Design/VornKeptFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace vorn {

void VornKeptFileDialog::startAfresh(const QString& folder) {
  accepted_.clear();
  setResult(0);
  setDirectory(folder);
  // Qt's own widgets, by the names its dialog gives them; a desktop's own
  // dialog (none of them) starts afresh by itself.
  if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    name->clear();
  }
  // After the name: clearing it can select what its last text named.
  if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
      list != nullptr && list->selectionModel() != nullptr) {
    list->selectionModel()->clear();
  }
}

void VornKeptFileDialog::done(int result) {
  accepted_ = result == QDialog::Accepted ? selectedFiles() : QStringList();
  for (QCompleter* completer : findChildren<QCompleter*>()) {
    if (QAbstractItemView* list = completer->popup(); list != nullptr && list->isVisible()) {
      list->hide();
    }
  }
  QFileDialog::done(result);
}

}  // namespace vorn

#include "moc_VornKeptFileDialog.cpp"
