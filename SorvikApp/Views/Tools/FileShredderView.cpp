/*
 * Runs the shredder panel: the pass and unlock controls, the drop zone or the queue in its place,
 * and the confirmation before a shred. The queue belongs to the view model; ShredQueueModel keeps
 * a copy for the list, ShredQueueDelegate paints the rows and runs their two actions, and user
 * input is written back to the view model. Its change signal leads through refresh_ to
 * readViewModel, which updates the list model first, then the widgets, and syncConfirmation last.
 * The shred button only raises showShredConfirmation; the shred starts from the dialog's confirmed
 * answer.
 */
#include "SorvikApp/Views/Tools/FileShredderView.h"

#include "SorvikApp/Support/FileIconCache.h"
#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/LargeFiles/LargeFilesPresenter.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Tools/FileShredderPresenter.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace P = FileShredderPresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;

}  // namespace

// ---- Queue model ----

ShredQueueModel::ShredQueueModel(CleanWorkspaceViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent), viewModel_(viewModel) {
  // Takes over what is already queued, so the model has its rows before a view is attached.
  refresh();
}

int ShredQueueModel::rowCount(const QModelIndex& parent) const {
  // A flat list: Qt asks for the children of a row by passing that row as parent, and the answer
  // must be 0 or the rows would seem to nest.
  return parent.isValid() ? 0 : static_cast<int>(queue_.size());
}

QVariant ShredQueueModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    // The last path component alone; the accessible text below gives the whole path, which tells
    // apart two files of the same name in different folders. The delegate does not use these roles
    // but reads url() itself.
    return sorvik::displayText(vorn::lastPathComponent(url(index.row())));
  }
  if (role == Qt::AccessibleTextRole) {
    return sorvik::displayText(url(index.row()));
  }
  return {};
}

// Called on each refresh of the panel, most of which need not concern the queue. Comparing first
// matters because a model reset makes the list drop its current item and lay itself out anew.
void ShredQueueModel::refresh() {
  const std::vector<std::string>& queue = viewModel_.shredQueueURLs.get();
  if (queue == queue_) {
    return;
  }
  // Files queued anew may have been rewritten since their icons were found.
  FileIconCache::shared().recheck();
  // The copy is replaced strictly between begin and end, as Qt requires, so views do not see a row
  // count that changes unannounced. Until the next refresh the rows stay as copied, even if the
  // view model's queue has already moved on.
  beginResetModel();
  queue_ = queue;
  endResetModel();
}

// ---- Queue rows ----

ShredQueueDelegate::ShredQueueDelegate(CleanWorkspaceViewModel& viewModel, ShredQueueModel& model, QObject* parent)
    // The queue's reveal shows no tooltip of its own.
    : RowActionDelegate({revealButton(static_cast<int>(Part::reveal)).withoutTip(),
                         {.id = static_cast<int>(Part::remove),
                          .symbol = "xmark.circle.fill",
                          .tint = S::token(Tokens::textMuted),
                          .englishName = "Remove from Shred Queue",
                          .turkishName = "Öğütme Kuyruğundan Çıkar",
                          .englishItemName = "Remove “%1” from Shred Queue",
                          .turkishItemName = "“%1” öğesini Öğütme Kuyruğundan Çıkar"}},
                        parent),
      viewModel_(viewModel),
      model_(model) {}

// The one source of a row's geometry, used for painting and for the action targets, so both stay
// in step. For a rect 400 wide at x = 0 the card spans 0 to 396, the icon 10 to 34, reveal 340 to
// 358 and remove 368 to 386; the name and path start at 44 and get 340 - 10 - 44 = 286.
ShredQueueDelegate::RowLayout ShredQueueDelegate::rowLayout(const QRect& rect) {
  RowLayout layout;
  // Takes rowSpacing off the bottom as the gap between cards; sizeHint adds the same amount, so
  // the card itself keeps rowHeight.
  layout.row = QRectF(rect).adjusted(0, 0, -4, -rowSpacing);
  const QRectF inner = layout.row.adjusted(10, 7, -10, -7);
  const double middle = inner.center().y();
  layout.icon = QRectF(inner.left(), middle - 12, 24, 24);
  layout.remove = QRectF(inner.right() - 18, middle - 9, 18, 18);
  layout.reveal = QRectF(layout.remove.left() - 10 - 18, middle - 9, 18, 18);
  const double left = layout.icon.right() + 10;
  // In a narrow row the buttons would leave a negative width: a rect 100 wide puts reveal at 40,
  // and 40 - 10 - 44 = -14 becomes 0.
  const double width = std::max(0.0, layout.reveal.left() - 10 - left);
  layout.name = QRectF(left, inner.top() - 1, width, 17);
  layout.path = QRectF(left, inner.top() + 17, width, 14);
  return layout;
}

vorn::VornLanguage ShredQueueDelegate::language() const { return viewModel_.language.get(); }

std::vector<RowActionDelegate::Target> ShredQueueDelegate::targets(const QRect& rowRect,
                                                                 const QModelIndex& index) const {
  // An index outside the current rows gets no targets, so url() is not reached with a bad row.
  if (index.row() < 0 || index.row() >= model_.rowCount()) {
    return {};
  }
  const RowLayout layout = rowLayout(rowRect);
  // paintRow draws neither of the two buttons; these rectangles are how the base class learns
  // where they are.
  return {{static_cast<int>(Part::reveal), layout.reveal, 3}, {static_cast<int>(Part::remove), layout.remove, 3}};
}

QSize ShredQueueDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The height is the same for each row, which the list's uniform item sizes depend on. The width
  // follows the option's rect but does not go below 300.
  return {std::max(option.rect.width(), 300), static_cast<int>(rowHeight + rowSpacing)};
}

// Draws the card, icon, name and path from the model's copy of the queue, in the rectangles
// rowLayout gives.
void ShredQueueDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  if (index.row() >= model_.rowCount()) {
    return;
  }
  const std::string& url = model_.url(index.row());
  const RowLayout layout = rowLayout(option.rect);
  painter.setPen(Qt::NoPen);
  painter.setBrush(S::token(Tokens::surface2));
  painter.drawRoundedRect(layout.row, 9, 9);
  const QString path = qs(url);
  const QPixmap icon = FileIconCache::shared().iconToShow(path, 24);
  if (!icon.isNull()) {
    // The whole pixmap is fitted into the 24 by 24 rectangle, whatever its pixel size; without an
    // icon, a document symbol is drawn slightly smaller in the same place.
    painter.drawPixmap(layout.icon, icon, QRectF(icon.rect()));
  } else {
    symbols().draw(painter, layout.icon.adjusted(3, 3, -3, -3), "doc.fill", S::token(Tokens::textMuted));
  }
  const QFont nameFont = S::font(13, QFont::DemiBold);
  painter.setFont(nameFont);
  painter.setPen(S::token(Tokens::textPrimary));
  // Shortened at the end and measured with the same font that paints it, or the cut would fall in
  // the wrong place.
  painter.drawText(layout.name, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(nameFont).elidedText(sorvik::displayText(vorn::lastPathComponent(url)), Qt::ElideRight,
                                                      layout.name.width()));
  const QFont pathFont = S::font(S::caption2);
  painter.setFont(pathFont);
  painter.setPen(S::token(Tokens::textMuted));
  // Shortened in the middle, so both the start of the path and the file name at its end stay
  // readable.
  ListRowPainting::paintTextLine(painter, layout.path, Qt::AlignVCenter | Qt::AlignLeft,
                                 QFontMetricsF(pathFont).elidedText(path, Qt::ElideMiddle, layout.path.width()));
}

std::optional<std::string> ShredQueueDelegate::itemPath(const QModelIndex& index) const {
  if (index.row() < 0 || index.row() >= model_.rowCount()) {
    return std::nullopt;
  }
  return model_.url(index.row());
}

// Returns false, with nothing set to run, for a row outside the queue or for no part; otherwise
// the result is that of runAfterEvent.
bool ShredQueueDelegate::activate(int row, Part part) {
  if (row < 0 || row >= model_.rowCount() || part == Part::none) {
    return false;
  }
  // A copy: the action runs after the event, when the row may be gone.
  const std::string url = model_.url(row);
  if (part == Part::reveal) {
    return runAfterEvent([this, url] { viewModel_.revealInFinder(url); });
  }
  // Each part other than none and reveal ends up here. The item is removed by its path and not its
  // row number, so a queue that has changed by the time this runs does not lose a different item.
  return runAfterEvent([this, url] { viewModel_.removeURLFromShredQueue(url); });
}

// ---- Panel ----

FileShredderView::FileShredderView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  setObjectName(QStringLiteral("shredderPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  // Drops are taken by the panel as a whole, so more files can be dropped while the queue is shown
  // in place of the drop zone.
  setAcceptDrops(true);
  auto* column = shellWidgets::column(this, 12);

  // ---- Header ----
  auto* headerBody = new QWidget;
  auto* header = shellWidgets::row(headerBody, 12);
  auto* titleColumn = new QVBoxLayout;
  titleColumn->setSpacing(4);
  // The title gives way to the commands (shortened, whole in its tooltip);
  // the pass chips and the unlock switch wrap onto more lines.
  auto* title = new shellWidgets::ElidedLabel(Qt::ElideRight, headerBody);
  title->setFont(S::font(15, QFont::DemiBold));
  shellWidgets::setTextColor(*title, S::token(Tokens::textPrimary));
  title_ = title;
  titleColumn->addWidget(title_);
  auto* controlsBody = new QWidget(headerBody);
  auto* controls = new vorn::VornFlowLayout(4, 4, controlsBody);
  controls->setContentsMargins(0, 0, 0, 0);
  // The same layout under a second name: pass buttons and unlock box flow and wrap together.
  auto* picker = controls;
  // passModes_ and allShredPassModes are paired by index here and again in readViewModel, so the
  // mode list needs at least as many entries as there are buttons, in the same order.
  for (size_t index = 0; index < passModes_.size(); ++index) {
    const ShredPassMode mode = allShredPassModes[index];
    auto* button = new vorn::VornGlassButton(QString(), headerBody);
    button->setLabelFont(S::font(S::caption, QFont::Medium));
    // The mode is captured by value, because the loop's local is gone when the click comes. The
    // click changes only the view model; the active look follows from the next refresh.
    connect(button, &QAbstractButton::clicked, this, [this, mode] { viewModel_.shredPassMode.set(mode); });
    picker->addWidget(button);
    passModes_[index] = button;
  }
  forceUnlock_ = new QCheckBox(headerBody);
  forceUnlock_->setFont(S::font(S::caption));
  QPalette checkPalette = forceUnlock_->palette();
  checkPalette.setColor(QPalette::WindowText, S::token(Tokens::textSecondary));
  forceUnlock_->setPalette(checkPalette);
  // readViewModel also changes this box, and that fires toggled as well. Comparing first keeps
  // such a change from being written back to the view model as if the user had made it.
  connect(forceUnlock_, &QCheckBox::toggled, this, [this](bool on) {
    if (viewModel_.shredForceUnlock.get() != on) {
      viewModel_.shredForceUnlock.set(on);
    }
  });
  controls->addWidget(forceUnlock_);
  titleColumn->addWidget(controlsBody);
  header->addLayout(titleColumn, 1);
  addFiles_ = new vorn::VornGlassButton("plus.circle.fill", QString(), headerBody);
  connect(addFiles_, &QAbstractButton::clicked, this, [this] { viewModel_.pickFilesForShredder(); });
  header->addWidget(addFiles_);
  clear_ = new vorn::VornGlassButton(QString(), headerBody);
  // Only the queue is emptied; the next refresh finds 0 items, hides this button and brings the
  // drop zone back.
  connect(clear_, &QAbstractButton::clicked, this, [this] { viewModel_.shredQueueURLs.set({}); });
  header->addWidget(clear_);
  shred_ = new vorn::VornPrimaryButton(QString(), headerBody);
  shred_->setSymbolName("flame.fill");
  // Does not open the dialog itself. The raised flag reaches syncConfirmation with the next
  // refresh, so the same dialog serves whatever else raises the flag.
  connect(shred_, &QAbstractButton::clicked, this, [this] { viewModel_.showShredConfirmation.set(true); });
  header->addWidget(shred_);
  column->addWidget(new vorn::VornGlassCard(14, 14, headerBody));

  // ---- Drop zone or queue ----
  content_ = new QStackedWidget(this);
  auto* dropBody = new QWidget;
  auto* dropColumn = new QVBoxLayout(dropBody);
  dropColumn->setSpacing(16);
  dropColumn->addStretch(1);
  dropSymbol_ = new QLabel(dropBody);
  dropSymbol_->setPixmap(
      vorn::VornSymbolIcon::pixmap("flame.circle.fill", 46, S::token(Tokens::danger), devicePixelRatioF()));
  dropColumn->addWidget(dropSymbol_, 0, Qt::AlignHCenter);
  dropTitle_ = fontLabel(S::font(20, QFont::DemiBold), S::token(Tokens::textPrimary), dropBody);
  dropTitle_->setAlignment(Qt::AlignCenter);
  dropColumn->addWidget(dropTitle_, 0, Qt::AlignHCenter);
  dropText_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), dropBody);
  dropText_->setAlignment(Qt::AlignCenter);
  dropText_->setWordWrap(true);
  dropText_->setMaximumWidth(520);
  shellWidgets::addCentredLabel(*dropColumn, dropText_);
  selectFiles_ = new vorn::VornPrimaryButton(QString(), dropBody);
  selectFiles_->setSymbolName("doc.badge.plus");
  connect(selectFiles_, &QAbstractButton::clicked, this, [this] { viewModel_.pickFilesForShredder(); });
  dropColumn->addWidget(selectFiles_, 0, Qt::AlignHCenter);
  dropColumn->addStretch(1);
  // The border comes from a callback, so setTargeted needs only to change its flag and ask for a
  // repaint.
  dropZone_ = new shellWidgets::DropZoneCard(dropBody, 36, 16, [this] {
    const P::DropBorder border = P::dropBorder(isTargeted());
    return shellWidgets::DropZoneCard::Border{S::token(border.colour), border.lineWidth};
  });
  content_->addWidget(dropZone_);

  auto* queueBody = new QWidget;
  auto* queueColumn = shellWidgets::column(queueBody, 8);
  queueHeading_ = fontLabel(S::font(S::caption, QFont::Bold), S::token(Tokens::textMuted), queueBody);
  queueColumn->addWidget(queueHeading_);
  partialWarning_ = fontLabel(S::font(S::caption), S::token(Tokens::warning), queueBody);
  partialWarning_->setWordWrap(true);
  queueColumn->addWidget(partialWarning_);
  list_ = new QListView(queueBody);
  model_ = new ShredQueueModel(viewModel_, this);
  // The delegate takes the model by reference, so the model must be made first.
  delegate_ = new ShredQueueDelegate(viewModel_, *model_, list_);
  list_->setModel(model_);
  delegate_->install(*list_);
  // Lets the view rely on one row's size for all of them; this holds only as long as sizeHint
  // gives one height.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->viewport()->setAutoFillBackground(false);
  queueColumn->addWidget(list_, 1);
  queueCard_ = new vorn::VornGlassCard(14, 16, queueBody);
  content_->addWidget(queueCard_);
  column->addWidget(content_, 1);
  // The queue (or the drop zone in its place) after how it is shredded,
  // and what shreds it the stop after it; then the queue's other commands.
  focusPlace::chainInOrder({passModes_[0], passModes_[1], passModes_[2], forceUnlock_, list_, dropZone_, shred_,
                            addFiles_, clear_});

  // ---- The note on what an overwrite reaches ----
  auto* notePanel = new shellWidgets::ShapeBackground(S::token(Tokens::surface1), S::token(Tokens::borderSubtle), 10, this);
  auto* noteRow = new QHBoxLayout(notePanel);
  noteRow->setContentsMargins(10, 10, 10, 10);
  noteRow->setSpacing(10);
  noteSymbol_ = new QLabel(notePanel);
  noteSymbol_->setPixmap(
      vorn::VornSymbolIcon::pixmap("info.circle.fill", 14, QColor(56, 189, 248), devicePixelRatioF()));
  noteRow->addWidget(noteSymbol_, 0, Qt::AlignVCenter);
  note_ = fontLabel(S::font(S::caption2), S::token(Tokens::textSecondary), notePanel);
  note_->setWordWrap(true);
  noteRow->addWidget(note_, 1);
  column->addWidget(notePanel);

  confirmation_ = new ConfirmationDialog(viewModel_.scheduler(), this);
  confirmation_->setObjectName(QStringLiteral("shredConfirmation"));
  // An answer counts only for the presentation it was given to.
  connect(confirmation_, &ConfirmationDialog::confirmed, this, [this](const QString& id) {
    if (id == QString::number(presentation_) && viewModel_.showShredConfirmation.get()) {
      viewModel_.executeConfirmedShred();
      // The flag must come down with the answer: if it stayed up once the dialog was gone, the
      // next syncConfirmation would present the question again.
      viewModel_.showShredConfirmation.set(false);
    }
  });
  connect(confirmation_, &ConfirmationDialog::cancelled, this, [this](const QString& id) {
    // A cancel carrying an older number is ignored, so it does not lower the flag under a newer
    // dialog.
    if (id == QString::number(presentation_) && viewModel_.showShredConfirmation.get()) {
      viewModel_.showShredConfirmation.set(false);
    }
  });

  // Made last, because the first run writes to the widgets and may already present the
  // confirmation.
  refresh_ = new ViewRefresh(*this, [this] { readViewModel(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

FileShredderView::~FileShredderView() = default;

void FileShredderView::refreshNow() { refresh_->runNow(); }

// Writes the panel's whole state from the view model, localized texts included, so a language
// change needs no path of its own.
void FileShredderView::readViewModel() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const auto text = [language](std::string_view en, std::string_view tr) {
    return shellWidgets::localized(en, tr, language);
  };
  // The list's rows are brought up to date before the page is chosen, so the queue page does not
  // appear with old rows.
  model_->refresh();
  const size_t queued = vm.shredQueueURLs.get().size();

  // The cast holds because the constructor makes title_ an ElidedLabel; a different label type
  // there would break this line.
  static_cast<shellWidgets::ElidedLabel*>(title_)->setFullText(
      text("Secure Cryptographic File Shredder", "Güvenli Kriptografik Dosya Öğütücü"));
  for (size_t index = 0; index < passModes_.size(); ++index) {
    const ShredPassMode mode = allShredPassModes[index];
    S::setButtonText(passModes_[index], qs(displayName(mode, language)));
    passModes_[index]->setActive(vm.shredPassMode.get() == mode);
  }
  const QString unlock = text("Force Unlock Locked Files", "Kilitli Dosyaları Aç");
  forceUnlock_->setText(unlock);
  forceUnlock_->setAccessibleName(unlock);
  // When the view model changed the flag, setChecked fires toggled; the handler then finds both
  // values equal and stops there.
  if (forceUnlock_->isChecked() != vm.shredForceUnlock.get()) {
    forceUnlock_->setChecked(vm.shredForceUnlock.get());
  }
  S::setButtonText(addFiles_, text("Add Files…", "Dosya Ekle…"));
  S::setButtonText(clear_, text("Clear", "Temizle"));
  clear_->setVisible(queued > 0);
  S::setButtonText(shred_, P::shredButtonLabel(vm.isShredding.get(), language));
  shred_->setEnabled(P::canShred(queued, vm.isShredding.get()));

  // Exactly one of the two pages shows: the drop zone at 0 items, the queue from 1 item on.
  content_->setCurrentWidget(queued == 0 ? dropZone_ : queueCard_);
  dropTitle_->setText(text("Drop Sensitive Files or Folders Here", "Hassas Dosya veya Klasörleri Buraya Bırakın"));
  dropText_->setText(
      text("Overwrites file contents with zeros, DoD 5220.22-M patterns or random bytes, clears immutable locks "
           "(chattr +i), syncs to disk, and unlinks irreversibly. Protected system paths are refused.",
           "Dosya içeriğinin üzerine sıfır, DoD 5220.22-M desenleri veya rastgele baytlar yazar, değiştirilemez "
           "kilidini (chattr +i) açar, diske senkronlar ve geri döndürülemez biçimde siler. Korumalı sistem "
           "yolları reddedilir."));
  S::setButtonText(selectFiles_, text("Select Files or Folders", "Dosya veya Klasör Seç"));
  queueHeading_->setText(P::queueHeading(queued, language));
  const std::optional<QString> warning = P::partialShredWarning(vm.lastShredOutcome.get(), queued, language);
  // Hidden and emptied together, so no text of an earlier warning stays in the hidden label.
  partialWarning_->setVisible(warning.has_value());
  partialWarning_->setText(warning.value_or(QString()));
  list_->setAccessibleName(text("Shred Queue", "Öğütme Kuyruğu"));
  note_->setText(text(
      "Engineering Note: SSDs use wear-leveling and copy-on-write file systems (Btrfs, ZFS) write new blocks, so an "
      "overwrite may not reach the old data. For maximum security on internal SSDs, keep full-disk encryption "
      "(LUKS) enabled.",
      "Mühendislik Notu: SSD'ler aşınma dengeleme (wear-leveling) kullanır ve yazarken kopyalayan dosya sistemleri "
      "(Btrfs, ZFS) yeni bloklara yazar; üzerine yazma eski veriye ulaşmayabilir. Dahili SSD'de en üst düzey "
      "gizlilik için tam disk şifrelemesini (LUKS) açık tutun."));
  syncConfirmation();
}

// Brings the dialog in line with showShredConfirmation: a lowered flag withdraws it, a raised one
// presents it once. With the flag raised and presentation_ at 0, the first call presents number
// "1"; later refreshes find "1" visible and return. Once that dialog is closed, raising the flag
// again presents "2".
void FileShredderView::syncConfirmation() {
  const CleanWorkspaceViewModel& vm = viewModel_;
  if (!vm.showShredConfirmation.get()) {
    // The flag can be lowered while the dialog is still open, and the open question must then go
    // away with it.
    if (confirmation_->isVisible()) {
      confirmation_->withdraw();
    }
    return;
  }
  if (confirmation_->isVisible() && confirmation_->requestId() == QString::number(presentation_)) {
    return;  // the texts stay as they were when the dialog was drawn
  }
  const vorn::VornLanguage language = vm.language.get();
  // Raised before presenting, so the new dialog gets a number no earlier one had, and a late
  // answer to an earlier one no longer matches.
  ++presentation_;
  confirmation_->present(
      QString::number(presentation_),
      qs(vorn::vornText("Permanently Shred Selected Items?", "Seçili Öğeler Kalıcı Olarak Öğütülsün mü?", language)),
      qs(vm.shredConfirmationMessage()),
      P::confirmButton(vm.shredQueueURLs.get().size(), vm.shredPassMode.get(), language),
      qs(vorn::vornText("Cancel", "İptal", language)));
}

// URLs that give no local path are skipped, not treated as a failure: two files dropped along with
// a web link queue the two files and return true. False means that nothing in the drop had a path,
// and the view model is then not called.
bool FileShredderView::handleDrop(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) {
    if (std::optional<std::string> path = localPathBytes(url)) {
      paths.push_back(std::move(*path));
    }
  }
  if (paths.empty()) {
    return false;
  }
  // One call with every item, as the window's own drop makes: one toast
  // tells of the whole drop (a refused item before the count queued), not
  // the last item alone.
  viewModel_.addURLsToShredQueue(paths);
  return true;
}

void FileShredderView::setTargeted(bool targeted) {
  // Repaints only when the state really changes, as the border depends on nothing else here.
  if (targeted_ != targeted) {
    targeted_ = targeted;
    dropZone_->update();
  }
}

void FileShredderView::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting here is what makes Qt send the later leave and drop events. Having URLs is enough at
  // this point; whether any of them has a local path is settled at the drop.
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    setTargeted(true);
  }
}

void FileShredderView::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  setTargeted(false);
}

void FileShredderView::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the highlight has to be cleared here, whatever
  // becomes of the files.
  setTargeted(false);
  // The drop is accepted only if at least one path was passed on to the queue.
  if (handleDrop(event->mimeData()->urls())) {
    event->acceptProposedAction();
  }
}

}  // namespace sorvik

#include "moc_FileShredderView.cpp"
