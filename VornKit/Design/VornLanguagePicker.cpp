/*
 * Puts a drop-down and a capsule button over the picker model and keeps both in step with it. A
 * user's choice goes to the model, which calls the host; the language shown changes when the host
 * calls setLanguage(), not through the choice itself. Both controls fill their lists from the
 * model's entries() and ask the pack lookup to fill them again if the languages with texts are not
 * known yet. Entries are recognised by their language code or selection, since the divider makes
 * row numbers differ from entry numbers.
 */
#include "VornKit/Design/VornLanguagePicker.h"

#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornLanguagePackLookup.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornViewParts.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace vorn {
namespace {

using viewParts::qs;

QFont capsuleFont() { return VornFonts::system(11, QFont::DemiBold); }

// sizeHint() and paintEvent() both lay the capsule out from these three; a distance changed in one
// of them alone would cut the short code off or leave it off centre.
constexpr double capsuleHorizontalPadding = 8;
constexpr double capsuleVerticalPadding = 4;
constexpr double capsuleSpacing = 4;

}  // namespace

void applyLocaleEnvironment(QWidget& widget, VornLanguage language) {
  widget.setLocale(QLocale(qs(std::string(language.localeIdentifier()))));
}

Qt::LayoutDirection layoutDirection(VornLanguage language) {
  return VornLanguagePickerModel::isRightToLeft(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

void applyContentLayoutDirection(QWidget& widget, VornLanguage language) {
  widget.setLayoutDirection(layoutDirection(language));
}

VornLanguagePicker::VornLanguagePicker(std::optional<std::string> title, VornLanguage language, bool showTitle,
                                       VornLanguagePickerModel::OnSelect onSelect, QWidget* parent,
                                       VornUserDefaults& defaults, VornLanguagePickerModel::HasTexts hasTexts)
    : QWidget(parent),
      model_(language, std::move(onSelect), defaults, std::move(hasTexts)),
      customTitle_(std::move(title)),
      title_(new QLabel(this)),
      combo_(new QComboBox(this)) {
  // The control text of the design: 13 pixels, not the platform's default
  // size in points.
  setFont(VornFonts::system(13));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  title_->setTextFormat(Qt::PlainText);
  title_->setVisible(showTitle);
  layout->addWidget(title_);
  layout->addWidget(combo_);
  if (!showTitle) {
    combo_->setMinimumWidth(minimumUntitledWidth);
    combo_->setMaximumWidth(maximumUntitledWidth);
  }
  // The parameter `title` hides the method here and has been moved from already, hence `this->`.
  combo_->setAccessibleName(this->title());
  rebuild();
  // Qt sends `activated` when the user picks a row, not when code sets the index, so
  // selectCurrent() below does not come back here.
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (rebuilding_) {
      return;
    }
    const QVariant code = combo_->itemData(index);
    // The divider's row carries no code.
    if (!code.isValid()) {
      return;
    }
    const std::string text = code.toString().toStdString();
    if (text == VornLanguage::systemPreferenceCode) {
      model_.chooseSystem();
    } else if (const auto chosen = VornLanguage::fromRawValue(text)) {
      model_.choose(*chosen);
    }
    // Goes by the model, not by the clicked row. After an explicit choice the model still holds
    // the language shown before unless the host's callback has called setLanguage(); without that
    // call the drop-down returns to the earlier language.
    selectCurrent();
  });
}

QString VornLanguagePicker::title() const { return qs(customTitle_ ? *customTitle_ : model_.titleText()); }

void VornLanguagePicker::setLanguage(VornLanguage language) {
  model_.setLanguage(language);
  rebuild();
}

// Runs again from its own whenKnown() callback. That ends by itself: once the answer is known,
// whenKnown() queues nothing.
void VornLanguagePicker::rebuild() {
  rebuilding_ = true;
  title_->setText(title());
  combo_->clear();
  const auto entries = model_.entries();
  for (size_t index = 0; index < entries.size(); ++index) {
    const auto& entry = entries[index];
    const QString code = entry.selection.isSystem() ? qs(std::string(VornLanguage::systemPreferenceCode))
                                                    : qs(std::string(entry.selection.language()->rawValue()));
    combo_->addItem(qs(entry.label), code);
    // The divider takes row 1, so the system entry is row 0 and the first language, entry 1, is
    // row 2. Rows are therefore looked up by their code, not by their entry's index.
    if (index == 0) {
      combo_->insertSeparator(combo_->count());
    }
  }
  rebuilding_ = false;
  selectCurrent();
  // The languages with texts, once they are known.
  languagePackLookup::whenKnown(this, [this] { rebuild(); });
}

void VornLanguagePicker::selectCurrent() {
  const VornLanguageSelection selection = model_.selection();
  const QString code = selection.isSystem() ? qs(std::string(VornLanguage::systemPreferenceCode))
                                            : qs(std::string(selection.language()->rawValue()));
  // An explicit language is found even when it has no texts, as offeredLanguages() keeps the
  // chosen one in the list.
  combo_->setCurrentIndex(combo_->findData(code));
}

void VornLanguagePicker::showEvent(QShowEvent* event) {
  // Reports a switch between following the system and an explicit language. A different language
  // to show arrives through setLanguage() instead.
  if (model_.syncFromDefaults()) {
    rebuild();
  }
  QWidget::showEvent(event);
}

VornLanguageMenuButton::VornLanguageMenuButton(VornLanguage language, VornLanguagePickerModel::OnSelect onSelect,
                                               QWidget* parent, VornUserDefaults& defaults,
                                               VornLanguagePickerModel::HasTexts hasTexts)
    : QAbstractButton(parent), model_(language, std::move(onSelect), defaults, std::move(hasTexts)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFont(capsuleFont());
  setCursor(Qt::PointingHandCursor);
  setToolTip(qs(model_.titleText()));
  setAccessibleName(toolTip());
  connect(this, &QAbstractButton::clicked, this, [this] {
    QMenu* menu = buildMenu();
    // popup() returns at once while the menu is open, so the menu has to outlive this handler; it
    // stays in `menu_` until the next buildMenu().
    menu->popup(mapToGlobal(QPoint(0, height())));
  });
}

void VornLanguageMenuButton::setLanguage(VornLanguage language) {
  // The language may have been chosen elsewhere (the main menu's Language):
  // whether the system's is followed is read again with it.
  model_.setLanguage(language);
  model_.syncFromDefaults();
  setToolTip(qs(model_.titleText()));
  setAccessibleName(toolTip());
  // The width follows the short code: going from "EN" to "PT-PT" needs a wider capsule, so the
  // layout has to ask for sizeHint() again.
  updateGeometry();
  update();
}

QMenu* VornLanguageMenuButton::buildMenu() {
  // Ticks what is stored now, whoever chose it.
  model_.syncFromDefaults();
  // Takes the old menu's actions with it, and its pending refill too: that was queued with the
  // menu as its context, so it is dropped rather than run for a menu that is gone.
  delete menu_;
  menu_ = new QMenu(this);
  viewParts::scrollWhenTallerThanScreen(*menu_);
  fillMenu();
  return menu_;
}

void VornLanguageMenuButton::fillMenu() {
  // Opened before the languages with texts were known: filled again, open
  // or not, when they are.
  languagePackLookup::whenKnown(menu_, [this] { fillMenu(); });
  const auto entries = model_.entries();
  // Filled again with what it holds already: left as it is.
  QStringList labels;
  // Label and tick are joined to one string per entry, so a moved tick counts as a difference just
  // as a new language does. With the system entry, English and Turkish in the menu, German turning
  // out to have texts makes four strings against three, and the menu is filled anew.
  for (const QAction* action : menu_->actions()) {
    if (!action->isSeparator()) {
      labels.append(action->text() + (action->icon().isNull() ? QString() : QStringLiteral("\u2713")));
    }
  }
  QStringList wanted;
  for (const auto& entry : entries) {
    wanted.append(qs(entry.label) + (entry.checked ? QStringLiteral("\u2713") : QString()));
  }
  // A new menu has no labels yet and always goes on to be filled.
  if (!labels.isEmpty() && labels == wanted) {
    return;
  }
  menu_->clear();
  const QIcon tick = VornSymbolIcon::icon("checkmark", palette().color(QPalette::Text));
  for (size_t index = 0; index < entries.size(); ++index) {
    const auto& entry = entries[index];
    QAction* action = menu_->addAction(qs(entry.label));
    if (entry.checked) {
      action->setIcon(tick);
    }
    const VornLanguageSelection selection = entry.selection;
    connect(action, &QAction::triggered, this, [this, selection] {
      // Stores the choice and calls the host; the short code on the capsule changes once the host
      // calls setLanguage().
      model_.choose(selection);
      update();
    });
    if (index == 0) {
      menu_->addSeparator();
    }
  }
  // A refill can make a menu that is already open taller than it was when it was placed.
  viewParts::fitOpenMenuToScreen(*menu_);
}

// The globe is a square as high as the font's ascent, rounded up. With an ascent of 10.2, a line
// height of 13.4 and a code 14.5 wide, the width is 11 + 4 + 14.5 + 16 = 45.5, so 46, and the
// height 13.4 + 8 = 21.4, so 22.
QSize VornLanguageMenuButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  const double symbol = std::ceil(metrics.ascent());
  const double width =
      symbol + capsuleSpacing + metrics.horizontalAdvance(qs(model_.shortCode())) + 2 * capsuleHorizontalPadding;
  return QSize(static_cast<int>(std::ceil(width)),
               static_cast<int>(std::ceil(metrics.height() + 2 * capsuleVerticalPadding)));
}

void VornLanguageMenuButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  glassShape::fillAndStrokeInside(painter, QRectF(rect()), glassShape::capsuleRadius,
                                  qColor(VornGlassTokens::surface2), qColor(VornGlassTokens::borderSubtle));
  const QFontMetricsF metrics(font());
  const int symbol = static_cast<int>(std::ceil(metrics.ascent()));
  const QColor foreground = qColor(VornGlassTokens::textPrimary);
  const double x = capsuleHorizontalPadding;
  // Divided by 2.0 to keep half pixels: a symbol of 11 in a height of 22 starts at 5.5.
  painter.drawPixmap(QPointF(x, (height() - symbol) / 2.0),
                     VornSymbolIcon::pixmap("globe", symbol, foreground, devicePixelRatioF()));
  painter.setPen(foreground);
  painter.setFont(font());
  painter.drawText(QRectF(x + symbol + capsuleSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   qs(model_.shortCode()));
}

void VornLanguageMenuButton::showEvent(QShowEvent* event) {
  if (model_.syncFromDefaults()) {
    update();
  }
  QAbstractButton::showEvent(event);
}

}  // namespace vorn

#include "moc_VornLanguagePicker.cpp"
