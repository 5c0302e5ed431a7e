#include "SorvikApp/Views/Frame/ToastLayer.h"

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornToastBanner.h"

#include <QVBoxLayout>

namespace sorvik {

ToastLayer::ToastLayer(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("toastLayer"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  hide();
}

void ToastLayer::sync() {
  const std::optional<ToastMessage>& toast = viewModel_.toast.get();
  if (!toast) {
    delete banner_;
    banner_ = nullptr;
    shownId_.clear();
    shownLanguage_.reset();
    hide();
    return;
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  if (toast->id == shownId_ && shownLanguage_ == language && banner_ != nullptr) {
    return;
  }
  delete banner_;
  banner_ = new vorn::VornToastBanner(shellWidgets::qs(toast->textIn(language)), toast->isError, this);
  banner_->setAccessibleName(banner_->message());
  layout()->addWidget(banner_);
  // Into a layer already on screen (a newer toast, or the same one read
  // again after a change of language) the layout would show the banner only
  // on a later turn of the event loop: until then the layer stood empty.
  banner_->show();
  shownId_ = toast->id;
  shownLanguage_ = language;
  if (parentWidget() != nullptr) {
    place(parentWidget()->rect());
  }
  show();
  raise();
}

void ToastLayer::place(const QRect& window) {
  if (banner_ == nullptr) {
    return;
  }
  // The banner holds its shadow in margins around its capsule: the capsule
  // is what stands 18 pixels above the edge and 16 in from the sides.
  const QMargins shadow = vorn::VornToastBanner::shadowMargins();
  // A message longer than the window is wide wraps rather than runs off it.
  banner_->limitWidth(window.width() - 32 + shadow.left() + shadow.right());
  const QSize size = banner_->sizeHint().boundedTo(
      QSize(window.width() - 32 + shadow.left() + shadow.right(), window.height()));
  setGeometry(window.left() + (window.width() - size.width()) / 2,
              window.bottom() + 1 - bottomMargin + shadow.bottom() - size.height(), size.width(), size.height());
}

QString ToastLayer::text() const { return banner_ != nullptr ? banner_->message() : QString(); }
bool ToastLayer::isError() const { return banner_ != nullptr && banner_->isError(); }

}  // namespace sorvik

#include "moc_ToastLayer.cpp"
