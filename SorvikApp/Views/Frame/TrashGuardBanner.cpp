/*
 * Builds the banner's row of symbol, two texts and two buttons, and keeps it in step with the
 * alert in the view model. A change there schedules a refresh, which reads the alert again and
 * either hides the widget or fills in the texts and shows it. The buttons only call the view
 * model; the banner hides when a later refresh finds no alert. No copy of the alert is kept here,
 * so each reading and each click works from the current one.
 */
#include "SorvikApp/Views/Frame/TrashGuardBanner.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Frame/TrashPresenter.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikCore/Uninstaller/TrashedAppLeftoverAlert.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {
namespace {

namespace present = trashPresenter;
using shellWidgets::accent;
using shellWidgets::color;
using shellWidgets::qs;

}  // namespace

TrashGuardBanner::TrashGuardBanner(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("trashGuardBanner"));
  setAttribute(Qt::WA_TranslucentBackground);
  title_ = shellWidgets::textLabel(14, QFont::DemiBold, Qt::white);
  detail_ = shellWidgets::textLabel(12, QFont::Normal, color(vorn::VornGlassTokens::textSecondary));
  clean_ = new vorn::VornPrimaryButton(QString());
  clean_->setSymbolName("trash.fill");
  dismiss_ = new shellWidgets::SymbolButton("xmark", 12, color(vorn::VornGlassTokens::textSecondary));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(detail_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  row->addWidget(shellWidgets::symbolLabel("checkmark.shield.fill", 18, accent()));
  row->addLayout(texts, 1);
  row->addWidget(clean_);
  row->addWidget(dismiss_);
  // The view model clears the alert first, so the banner goes at once.
  connect(clean_, &QAbstractButton::clicked, this, [this] {
    // Read at the click, not captured when the texts were set: a click acts on the alert held now,
    // and does nothing if it has gone.
    if (const Shared<TrashedAppLeftoverAlert> alert = viewModel_.trashedAppAlert.get()) {
      viewModel_.cleanTrashedAppAlert(*alert);
    }
  });
  connect(dismiss_, &QAbstractButton::clicked, this, [this] { viewModel_.dismissTrashedAppAlert(); });
  // Made after the labels and buttons, because readViewModel() writes to all of them.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  refresh_->setRepaintsWholeView(false);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  // Sets the first texts and visibility without waiting for a change.
  refresh_->runNow();
}

void TrashGuardBanner::refresh() { refresh_->runNow(); }

// Asks the view model, not the widget, so the answer is right even while a refresh is still
// pending.
bool TrashGuardBanner::wantsToShow() const { return viewModel_.trashedAppAlert.get() != nullptr; }

void TrashGuardBanner::readViewModel() {
  const Shared<TrashedAppLeftoverAlert> alert = viewModel_.trashedAppAlert.get();
  // Hiding leaves the labels as they were: titleText() and detailText() go on returning the last
  // alert's words.
  if (alert == nullptr) {
    setVisible(false);
    return;
  }
  const vorn::VornLanguage lang = viewModel_.language.get();
  // Summed once, so the detail line and the button give the same figure.
  const int64_t bytes = alert->totalLeftoverBytes();
  shellWidgets::setTextIfChanged(*title_, qs(present::bannerTitle(alert->appName, lang)));
  shellWidgets::setTextIfChanged(
      *detail_, qs(present::bannerDetail(static_cast<int64_t>(alert->leftovers.size()), bytes, lang)));
  const QString clean = qs(present::bannerCleanButton(bytes, lang));
  // The accessible name is set along with the label, so both change together or not at all.
  if (clean_->label() != clean) {
    clean_->setLabel(clean);
    clean_->setAccessibleName(clean);
  }
  dismiss_->setAccessibleName(qs(present::bannerDismissName(lang)));
  dismiss_->setToolTip(dismiss_->accessibleName());
  // Shown last, once the new texts are in place.
  setVisible(true);
}

QString TrashGuardBanner::titleText() const { return title_->text(); }
QString TrashGuardBanner::detailText() const { return detail_->text(); }

void TrashGuardBanner::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), 12, accent(0.14), accent(0.45));
}

}  // namespace sorvik

#include "moc_TrashGuardBanner.cpp"
