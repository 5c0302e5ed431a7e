#include "SorvikApp/Views/Shared/ConfirmationDialog.h"

#include "SorvikApp/ViewModels/Scheduler.h"
#include "VornKit/Design/VornFonts.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QResizeEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

constexpr int labelPadding = 14;
constexpr int messageWidth = 476;
constexpr int iconSide = 16;

}  // namespace

ConfirmationDialog::ConfirmationDialog(Scheduler& scheduler, QWidget* parent)
    : QDialog(parent), scheduler_(scheduler) {
  setObjectName(QStringLiteral("confirmationDialog"));
  setWindowModality(Qt::WindowModal);
  setModal(true);
  title_ = new QLabel;
  title_->setFont(vorn::VornFonts::system(15, QFont::Bold));
  title_->setWordWrap(true);
  message_ = new QLabel;
  message_->setFont(vorn::VornFonts::system(13));
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  // A wrapped label of no fixed width is laid out at a guessed width and
  // given the height of that guess: a long warning lost its last lines. At a
  // fixed width the dialog takes the height the message needs.
  message_->setFixedWidth(messageWidth);
  title_->setTextFormat(Qt::PlainText);
  itemCaption_ = new QLabel;
  itemCaption_->setFont(vorn::VornFonts::system(12, QFont::DemiBold));
  itemCaption_->setTextFormat(Qt::PlainText);
  itemCaption_->setWordWrap(true);
  itemCaption_->setFixedWidth(messageWidth);
  itemCaption_->hide();
  // One row a path, however many: a model and a view, rows of one height,
  // a long path shortened in its middle (its tool tip is whole).
  items_ = new QListView;
  items_->setObjectName(QStringLiteral("confirmationItems"));
  items_->setFont(vorn::VornFonts::system(12));
  items_->setUniformItemSizes(true);
  items_->setTextElideMode(Qt::ElideMiddle);
  items_->setIconSize(QSize(iconSide, iconSide));
  items_->setSelectionMode(QAbstractItemView::NoSelection);
  items_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  items_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  items_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  items_->setFixedWidth(messageWidth);
  items_->hide();
  itemCaption_->setBuddy(items_);
  confirm_ = new QPushButton;
  confirm_->setObjectName(QStringLiteral("destructive"));
  // Red and semibold by its palette and font: a style sheet would send the
  // button through the style-sheet style whenever a dialog is made (the
  // Docker card makes one with every developer-sweep panel: 35 ms).
  QPalette destructive = confirm_->palette();
  destructive.setColor(QPalette::ButtonText, QColor(0xFF, 0x64, 0x7C));
  confirm_->setPalette(destructive);
  confirm_->setFont(vorn::VornFonts::system(13, QFont::DemiBold));
  cancel_ = new QPushButton;
  cancel_->setFont(vorn::VornFonts::system(13));
  cancel_->setDefault(true);  // Return never destroys by accident
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(22, 20, 22, 18);
  layout->setSpacing(12);
  layout->addWidget(title_);
  layout->addWidget(message_);
  auto* itemColumn = new QVBoxLayout;
  itemColumn->setSpacing(4);
  itemColumn->addWidget(itemCaption_);
  itemColumn->addWidget(items_);
  layout->addLayout(itemColumn);
  layout->addLayout(buttons);
  // Tab goes from the list to the answers; each request starts on Cancel.
  setTabOrder(items_, cancel_);
  setTabOrder(cancel_, confirm_);
  setMinimumWidth(420);
  setMaximumWidth(560);
  connect(confirm_, &QPushButton::clicked, this, &ConfirmationDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &ConfirmationDialog::reject);
}

ConfirmationDialog::~ConfirmationDialog() { guard_.request_stop(); }

void ConfirmationDialog::present(const QString& id, const QString& title, const QString& message,
                                 const QString& confirmText, const QString& cancelText) {
  const bool relabelled = isVisible() && id != requestId_;
  if (relabelled) {
    // Each relabel starts the interval anew.
    endGuard();
    guard_ = std::stop_source();
    guarded_ = true;
    // Stopped by the destructor: never runs on a dialog that is gone.
    scheduler_.after(relabelGuard, guard_.get_token(), [this] { guarded_ = false; });
  }
  requestId_ = id;
  setWindowTitle(title);
  title_->setText(title);
  message_->setText(message);
  confirm_->setText(confirmText);
  confirm_->setAccessibleName(confirmText);
  cancel_->setText(cancelText);
  cancel_->setAccessibleName(cancelText);
  // The style fits a push button to its label with a few pixels to spare:
  // a long label ("… (3 Geçiş)") stood against the button's edges.
  for (QPushButton* button : {confirm_, cancel_}) {
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 2 * labelPadding);
  }
  fitToContents();
  // Return never destroys by accident: each request shown starts on
  // Cancel. A dialog keeps its focused button while hidden, and a click on
  // the destructive button gives it the focus, which a focused button keeps
  // as the default: the next request would be confirmed by Return.
  const bool newRequest = !isVisible() || relabelled;
  if (newRequest) {
    cancel_->setFocus(Qt::OtherFocusReason);
  }
  if (!isVisible()) {
    open();
  }
}

void ConfirmationDialog::setItemList(QAbstractItemModel* model, const QString& caption,
                                     const QString& accessibleName) {
  if (items_->model() != model) {
    items_->setModel(model);
  }
  const int rows = model != nullptr ? model->rowCount() : 0;
  itemCaption_->setText(caption);
  itemCaption_->setVisible(rows > 0);
  items_->setVisible(rows > 0);
  items_->setAccessibleName(accessibleName);
  if (rows == 0) {
    return;
  }
  items_->scrollToTop();
  // As many rows as there are, up to visibleRows; the others scroll.
  const int rowHeight = std::max(items_->sizeHintForRow(0), items_->fontMetrics().height());
  items_->setFixedHeight(std::min(rows, visibleRows) * rowHeight + 2 * items_->frameWidth());
  if (isVisible()) {
    fitToContents();
  }
}

void ConfirmationDialog::fitToContents() {
  // A layout's minimum height leaves out what wrapped labels need at the
  // width they are given: held to it alone, the dialog could be made
  // shorter (by a window manager, or by the height a first guess gave it)
  // than its message, caption and list, and the buttons would cover the
  // list's last rows. The height they need at the dialog's width is its
  // least height.
  setMinimumHeight(0);
  adjustSize();
  if (layout() != nullptr && layout()->hasHeightForWidth()) {
    const int needed = layout()->totalHeightForWidth(width());
    setMinimumHeight(needed);
    if (height() < needed) {
      resize(width(), needed);
    }
  }
}

void ConfirmationDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Narrower, the message may take another line: the least height follows.
  if (layout() != nullptr && layout()->hasHeightForWidth()) {
    const int needed = layout()->totalHeightForWidth(width());
    if (minimumHeight() != needed) {
      setMinimumHeight(needed);
    }
  }
}

void ConfirmationDialog::withdraw() {
  endGuard();
  requestId_.clear();
  hide();
}

void ConfirmationDialog::endGuard() {
  guard_.request_stop();
  guarded_ = false;
}

QString ConfirmationDialog::titleText() const { return title_->text(); }
QString ConfirmationDialog::messageText() const { return message_->text(); }
QString ConfirmationDialog::itemCaptionText() const {
  return itemCaption_->isVisibleTo(this) ? itemCaption_->text() : QString();
}

void ConfirmationDialog::accept() {
  if (guarded_) {
    return;
  }
  const QString id = requestId_;
  requestId_.clear();
  // The answer first, then the dialog goes: the window acts on the request
  // while it is still the pending one.
  Q_EMIT confirmed(id);
  QDialog::accept();
}

void ConfirmationDialog::reject() {
  if (guarded_) {
    return;
  }
  const QString id = requestId_;
  requestId_.clear();
  Q_EMIT cancelled(id);
  QDialog::reject();
}

}  // namespace sorvik

#include "moc_ConfirmationDialog.cpp"
