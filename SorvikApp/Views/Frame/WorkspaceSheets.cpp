#include "SorvikApp/Views/Frame/WorkspaceSheets.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/SettingsAndIgnoreSheetView.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Tools/ClusterPlannerSheetView.h"
#include "VornKit/Design/VornVersionAndLogsView.h"

#include <QEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstddef>

namespace sorvik {
namespace {


constexpr QSize versionLogsSize{720, 580};

QWidget* clusterPlannerSheet(CleanWorkspaceViewModel& vm, std::function<void()> close) {
  return new ClusterPlannerSheetView(vm, std::move(close));
}

// Done lowers the flag itself; the window closes the sheet when it drops.
QWidget* settingsSheet(CleanWorkspaceViewModel& vm, std::function<void()> /*close*/) {
  return new SettingsAndIgnoreSheetView(vm);
}

// A page that asks for at least `preferred`; less where the window has no
// more room (its own parts scroll).
class PreferredSizePage : public QWidget {
 public:
  explicit PreferredSizePage(QSize preferred) : preferred_(preferred) {}
  QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(preferred_); }

 private:
  QSize preferred_;
};

// The page keeps every text whole and is never narrower than they need; a
// sheet of a fixed width cut it at its right edge. This one asks for 720 x
// 580 and is as wide as the page needs, which in either language is well
// inside the narrowest window (long log lines wrap, a path at its slashes);
// a window too small for it gives it less, and its history and logs scroll.
QWidget* versionLogsSheet(CleanWorkspaceViewModel& vm, std::function<void()> close) {
  auto* view = new vorn::VornVersionAndLogsView("Sorvik", vm.appVersion, vm.appLogger,
                                                vorn::VornProductPalette::deepEmerald, vm.language.get(), {},
                                                std::move(close));
  auto* sheet = new PreferredSizePage(versionLogsSize);
  // The frame's title; the sheet is made anew in the language of each opening.
  sheet->setWindowTitle(QString::fromStdString(view->model().headerTitle()));
  auto* layout = new QGridLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view, 0, 0);
  return sheet;
}

// How far a sheet stays inside its window's edges.
constexpr int sheetInset = 16;

}  // namespace

WorkspaceSheetRegistry::WorkspaceSheetRegistry()
    : factories_{clusterPlannerSheet, versionLogsSheet, settingsSheet} {}

void WorkspaceSheetRegistry::setFactory(WorkspaceSheet sheet, SheetContentFactory factory) {
  factories_[static_cast<std::size_t>(sheet)] = std::move(factory);
}

QWidget* WorkspaceSheetRegistry::makeContent(WorkspaceSheet sheet, CleanWorkspaceViewModel& viewModel,
                                             std::function<void()> close) const {
  return factories_[static_cast<std::size_t>(sheet)](viewModel, std::move(close));
}

WorkspaceSheetHost::WorkspaceSheetHost(CleanWorkspaceViewModel& viewModel, WorkspaceSheetRegistry registry,
                                       QWidget& window)
    : QObject(&window), viewModel_(viewModel), registry_(std::move(registry)), window_(window) {
  window_.installEventFilter(this);
}

bool WorkspaceSheetHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Resize) {
    for (const QPointer<QDialog>& shown : sheets_) {
      if (shown != nullptr && shown->isVisible()) {
        centre(*shown);
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

// Where the sheet first opened: in the middle of the window it belongs to.
void WorkspaceSheetHost::centre(QDialog& dialog) const {
  const QRect window = window_.window()->frameGeometry();
  const QRect frame = dialog.frameGeometry();
  dialog.move(window.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

bool WorkspaceSheetHost::flag(WorkspaceSheet sheet) const {
  switch (sheet) {
    case WorkspaceSheet::clusterPlanner:
      return viewModel_.showClusterPlannerSheet.get();
    case WorkspaceSheet::versionLogs:
      return viewModel_.showVersionLogsSheet.get();
    case WorkspaceSheet::settings:
      return viewModel_.showSettingsSheet.get();
  }
  return false;
}

void WorkspaceSheetHost::clearFlag(WorkspaceSheet sheet) {
  if (!flag(sheet)) {
    return;
  }
  switch (sheet) {
    case WorkspaceSheet::clusterPlanner:
      viewModel_.showClusterPlannerSheet.set(false);
      break;
    case WorkspaceSheet::versionLogs:
      viewModel_.showVersionLogsSheet.set(false);
      break;
    case WorkspaceSheet::settings:
      viewModel_.showSettingsSheet.set(false);
      break;
  }
}

void WorkspaceSheetHost::sync() {
  for (const WorkspaceSheet kind :
       {WorkspaceSheet::clusterPlanner, WorkspaceSheet::versionLogs, WorkspaceSheet::settings}) {
    QPointer<QDialog>& shown = sheets_[static_cast<std::size_t>(kind)];
    const bool wanted = flag(kind);
    if (wanted && shown == nullptr) {
      auto* dialog = new QDialog(&window_);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->setWindowModality(Qt::WindowModal);
      QPointer<QDialog> guard(dialog);
      QWidget* content = registry_.makeContent(kind, viewModel_, [guard] {
        if (guard) {
          guard->close();
        }
      });
      auto* layout = new QVBoxLayout(dialog);
      layout->setContentsMargins(0, 0, 0, 0);
      // Within the window: a window smaller than the sheet needs (a small
      // screen) has it scroll rather than reach past its edges.
      const QSize room = window_.size().shrunkBy(QMargins(sheetInset, sheetInset, sheetInset, sheetInset));
      const QSize least = content->minimumSizeHint();
      if (least.width() > room.width() || least.height() > room.height()) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        shellWidgets::setGlassWidget(*scroll, content);
        layout->addWidget(scroll);
      } else {
        layout->addWidget(content);
      }
      const QSize wanted = content->sizeHint().expandedTo(least);
      if (wanted.width() > room.width() || wanted.height() > room.height()) {
        dialog->resize(wanted.boundedTo(room).expandedTo(dialog->minimumSizeHint()));
      }
      // The desktop shows the sheet's title in its frame: it follows the
      // page's, which a change of language sets again.
      dialog->setWindowTitle(content->windowTitle());
      connect(content, &QWidget::windowTitleChanged, dialog, &QWidget::setWindowTitle);
      // However the sheet ends, its flag follows.
      connect(dialog, &QDialog::finished, this, [this, kind, guard] {
        // Only the sheet on show speaks for the flag: one closed earlier
        // may finish after a new one opened.
        if (sheets_[static_cast<std::size_t>(kind)] == guard) {
          sheets_[static_cast<std::size_t>(kind)] = nullptr;
          clearFlag(kind);
        }
      });
      shown = dialog;
      dialog->open();
    } else if (!wanted && shown != nullptr) {
      QDialog* dialog = shown;
      shown = nullptr;
      dialog->close();
    }
  }
}

QDialog* WorkspaceSheetHost::sheet(WorkspaceSheet kind) const { return sheets_[static_cast<std::size_t>(kind)]; }

}  // namespace sorvik

#include "moc_WorkspaceSheets.cpp"
