/*
 * Builds the AI settings card from three sections, credits, provider and model catalogue, either
 * all at once or one per turn of the event loop while the card is shown. Widgets are made mostly
 * empty; showCredits and showProvider then fill them from the credits store, the configuration
 * binding and the key state, and run again whenever one of these changes. A language change throws
 * the body away and builds it anew, carrying the user's input over in the pending members. Saving
 * or clearing a key goes to the host, whose answer counts only while its request is the latest.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"

#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAISettingsPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIViewParts.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogCard.h"
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vorn {
namespace {

using namespace aiViewParts;

// The account's health as a 9-pixel dot.
class HealthDot : public QWidget {
 public:
  explicit HealthDot(QWidget* parent = nullptr) : QWidget(parent) {
    setFixedSize(9, 9);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  // The colour lives in a dynamic property that paintEvent reads back. Setting such a property
  // does not repaint the widget, hence the update.
  void setColor(const QColor& color) {
    setProperty("dotColor", color);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(property("dotColor").value<QColor>());
    painter.drawEllipse(QRectF(rect()));
  }
};

// A provider tile: symbol, title and subtitle on a rounded tile, raised and
// outlined in the accent colour with a check mark while chosen.
class ProviderTile : public QAbstractButton {
 public:
  // The tile keeps its own copy of the description, as the list it comes from lasts only while the
  // section is being made.
  ProviderTile(const VornAIProviderTile& tile, QColor accent, QWidget* parent)
      : QAbstractButton(parent), tile_(tile), accent_(std::move(accent)) {
    // The title's font; the subtitle is drawn smaller.
    setFont(VornFonts::system(12, QFont::DemiBold));
    setText(qs(tile.title));
    setAccessibleName(qs(tile.title + " — " + tile.subtitle));
    // A click flips the check mark by itself, even on the tile already chosen. The card therefore
    // sets the marks of all tiles again after each choice.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  VornAIProvider provider() const { return tile_.provider; }

  // The height adds up the same steps paintEvent draws: padding 10, symbol 14, gap 4, title, gap
  // 4, subtitle, padding 10. With a title 15 high and a subtitle 13 high that is 70. Change the
  // two together, or the texts no longer fit the tile.
  QSize sizeHint() const override {
    const QFontMetrics title(font());
    const QFontMetrics subtitle(VornFonts::system(10.5));
    const int width = std::max(title.horizontalAdvance(text()), subtitle.horizontalAdvance(qs(tile_.subtitle)));
    return {std::max(width, 60) + 20, 10 + 14 + 4 + title.height() + 4 + subtitle.height() + 10};
  }
  // Narrower than the texts may need: the layout can shrink a tile to 80, and the painting then
  // shortens title and subtitle with an ellipsis.
  QSize minimumSizeHint() const override { return {80, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    glassShape::fillAndStrokeInside(painter, QRectF(rect()), 10,
                                    token(selected ? VornGlassTokens::surface3 : VornGlassTokens::surface1),
                                    selected ? withAlphaScaled(accent_, 0.85) : token(VornGlassTokens::borderSubtle));
    // The focus ring is drawn inside the tile's own outline, so a chosen tile with the keyboard
    // focus shows both.
    if (hasFocus()) {
      painter.setPen(QPen(withAlphaScaled(Qt::white, 0.6), 1));
      painter.drawPath(glassShape::roundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 8));
    }
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(10, 10, -10, -10);
    // Mirrors a horizontal position within the padded area for right-to-left layouts. In a tile
    // 120 wide that area runs from 10 to 109, so a symbol of width 14 at 10 moves to 10 + 109 - 10
    // - 14 + 1 = 96 and ends at 109. The 1 is there because QRect::right() is the last pixel
    // inside.
    const auto alignedLeft = [&](int x, int width) { return mirrored ? inner.left() + inner.right() - x - width + 1 : x; };
    painter.drawPixmap(QRect(alignedLeft(inner.left(), 14), inner.top(), 14, 14),
                       VornSymbolIcon::pixmap(tile_.symbolName, 14,
                                              selected ? accent_ : token(VornGlassTokens::textSecondary),
                                              devicePixelRatioF()));
    if (selected) {
      // Starting 11 before the last pixel, a mark 12 wide ends exactly on the inner edge.
      painter.drawPixmap(QRect(alignedLeft(inner.right() - 11, 12), inner.top() + 1, 12, 12),
                         VornSymbolIcon::pixmap("checkmark.circle.fill", 12, accent_, devicePixelRatioF()));
    }
    const Qt::Alignment side = mirrored ? Qt::AlignRight : Qt::AlignLeft;
    const QFont titleFont = font();
    const QFont subtitleFont = VornFonts::system(10.5);
    int y = inner.top() + 14 + 4;
    painter.setFont(titleFont);
    painter.setPen(token(VornGlassTokens::textPrimary));
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.drawText(QRect(inner.left(), y, inner.width(), titleHeight), side | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, inner.width()));
    y += titleHeight + 4;
    painter.setFont(subtitleFont);
    painter.setPen(token(VornGlassTokens::textSecondary));
    painter.drawText(QRect(inner.left(), y, inner.width(), QFontMetrics(subtitleFont).height()), side | Qt::AlignVCenter,
                     QFontMetrics(subtitleFont).elidedText(qs(tile_.subtitle), Qt::ElideRight, inner.width()));
  }

 private:
  VornAIProviderTile tile_;
  QColor accent_;
};

QColor healthColor(VornCreditsHealthStatus status, const QColor& accent) {
  return toneColor(VornAISettingsPresenter::healthTone(status), accent);
}

}  // namespace

VornAIUnifiedSettingsCard::VornAIUnifiedSettingsCard(VornAIConfigBinding& config, bool hasSavedAPIKey,
                                                     VornAIUnifiedSettingsCallbacks callbacks, QColor accent,
                                                     std::optional<VornLanguage> language,
                                                     std::shared_ptr<VornCreditsAccountStore> creditsStore,
                                                     std::shared_ptr<VornAIModelCatalogStore> catalogStore,
                                                     std::optional<uint64_t> physicalMemoryBytes, QWidget* parent,
                                                     Assembly assembly)
    : QWidget(parent),
      config_(config),
      hasSavedAPIKey_(hasSavedAPIKey),
      callbacks_(std::move(callbacks)),
      accent_(std::move(accent)),
      languageOverride_(language),
      language_(language.value_or(VornLanguage::current())),
      creditsStore_(std::move(creditsStore)),
      catalogStore_(std::move(catalogStore)),
      physicalMemoryBytes_(physicalMemoryBytes),
      assembly_(assembly) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The card's own layout has to exist before build, which adds the body to it.
  column(this, 0);
  build();

  // Catches configuration changes from elsewhere too, such as the host setting the binding's
  // value.
  connect(&config_, &VornAIConfigBinding::changed, this, [this] { showProvider(); });
  // A card given a fixed language never follows the interface language.
  if (!languageOverride_) {
    // The interface language may change on any thread; the card follows on
    // its own.
    languageObserver_ = VornNotificationCenter::shared().addObserver(
        std::string(vornLanguageDidChange), [this](const VornNotification&) {
          // Queued with the card as context, so the rebuild runs on the card's own thread and is
          // dropped if the card is destroyed first.
          QMetaObject::invokeMethod(this, [this] { followInterfaceLanguage(); }, Qt::QueuedConnection);
        });
  }
  QPointer<VornAIUnifiedSettingsCard> self(this);
  // The provider section is refreshed as well, because its credits note depends on whether the
  // user is signed in.
  creditsObserver_ = creditsStore_->addObserver([self] {
    if (!self.isNull()) {
      self->showCredits();
      self->showProvider();
    }
  });
  // The sections made so far show the stores and the configuration as they
  // are (each made later shows them when it is made).
  showCredits();
  showProvider();
}

// The language callback holds a bare pointer to the card, so its registration is let go first. The
// credits store is shared and may live longer than the card, so the observer has to be taken off
// it explicitly.
VornAIUnifiedSettingsCard::~VornAIUnifiedSettingsCard() {
  languageObserver_.reset();
  creditsStore_->removeObserver(creditsObserver_);
}

// Starts a new body and makes its first section right away. The new build number makes a timer
// left from the previous body do nothing. Pointers into the provider and catalogue sections are
// cleared because those may come later, and the null values tell the other methods so. The credits
// pointers need no clearing, as that section is replaced before build returns.
void VornAIUnifiedSettingsCard::build() {
  ++build_;
  sectionsMade_ = 0;
  sectionScheduled_ = false;
  // The parts of the sections made before are going with the body.
  tiles_.clear();
  connectXandril_ = nullptr;
  keyPart_ = nullptr;
  keyField_ = nullptr;
  saveKey_ = nullptr;
  clearKey_ = nullptr;
  savedSecurely_ = nullptr;
  keyFeedback_ = nullptr;
  creditsNote_ = nullptr;
  creditsNoteSymbol_ = nullptr;
  creditsNoteText_ = nullptr;
  catalog_ = nullptr;
  setLayoutDirection(language_.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  body_ = transparentWidget(this);
  auto* stack = column(body_, 14);
  stack->addStretch(1);
  layout()->addWidget(body_);
  // The credits section is never postponed: showCredits uses its widgets without checking them.
  makeNextSection();
  if (assembly_ == Assembly::atOnce) {
    while (!isComplete()) {
      makeNextSection();
    }
  } else if (isVisible()) {
    // This matters for a rebuild while the card is on screen, when no show event follows. During
    // construction the card is not visible yet, and showEvent starts the schedule instead.
    scheduleNextSection();
  }
}

void VornAIUnifiedSettingsCard::makeNextSection() {
  // Each goes above the stretch that ends the column, after those made
  // before: the order of a card made at once, in its layout and in the
  // focus chain (a widget joins its window's chain at the end).
  auto* stack = static_cast<QVBoxLayout*>(body_->layout());
  // The stretch is the last item. With nothing but the stretch the count is 1 and the section goes
  // to place 0; with one section before it the count is 2 and the place is 1.
  const int place = stack->count() - 1;
  switch (sectionsMade_) {
    case 0:
      stack->insertWidget(place, makeCreditsSection());
      break;
    case 1:
      stack->insertWidget(place, makeProviderSection());
      // Gives back a key typed before a rebuild, or one the host failed to save while there was no
      // field. The exchange empties the waiting text, so it is not put in a second time.
      if (!pendingTypedKey_.isEmpty()) {
        keyField_->setText(std::exchange(pendingTypedKey_, {}));
      }
      break;
    default:
      catalog_ = new VornModelCatalogCard(catalogStore_, config_, accent_, language_, physicalMemoryBytes_, body_);
      // A filter or search text that waited for the catalogue is applied before it joins the
      // layout, so it appears with them already set.
      if (pendingCategory_) {
        catalog_->setSelectedCategory(*std::exchange(pendingCategory_, std::nullopt));
      }
      if (pendingQuery_) {
        catalog_->setSearchQuery(*std::exchange(pendingQuery_, std::nullopt));
      }
      stack->insertWidget(place, catalog_);
      break;
  }
  // Counted only once the section is in place and before completed is announced, so a listener
  // finds the card complete.
  ++sectionsMade_;
  if (isComplete()) {
    Q_EMIT completed();
  }
}

// At most one timer waits at a time. The zero delay lets the event loop handle other events
// between two sections, which keeps the window responsive while the card grows.
void VornAIUnifiedSettingsCard::scheduleNextSection() {
  if (isComplete() || sectionScheduled_) {
    return;
  }
  sectionScheduled_ = true;
  // The captured number is the build the timer belongs to. A timer from an older build returns
  // without touching sectionScheduled_, since that flag may by now stand for a timer of the new
  // build.
  QTimer::singleShot(0, this, [this, build = build_] {
    if (build != build_) {
      return;  // the sections were made anew since
    }
    // Cleared before the next call to scheduleNextSection, which would otherwise return at once
    // and leave the card unfinished.
    sectionScheduled_ = false;
    makeNextSection();
    // The provider section shows the configuration and the key as they are
    // now (the credits section is made with the body and shown with it; the
    // catalogue shows its store as it is made).
    if (keyPart_ != nullptr && sectionsMade_ == 2) {
      showProvider();
    }
    // Only while shown: a hidden card goes on when it shows again.
    if (isVisible()) {
      scheduleNextSection();
    }
  });
}

// Runs some time after the change was announced, so it reads the language afresh. If the language
// has meanwhile gone back to the one shown, nothing is rebuilt.
void VornAIUnifiedSettingsCard::followInterfaceLanguage() {
  const VornLanguage language = VornLanguage::current();
  if (languageOverride_ || language == language_) {
    return;
  }
  // Everything is made again in the new language; what the user set stays
  // (the key notice keeps the words it was given), given to each section as
  // it is made again. A section not made yet still holds what waits for it.
  if (catalog_ != nullptr) {
    pendingCategory_ = catalog_->selectedCategory();
    pendingQuery_ = catalog_->searchQuery();
  }
  // Read here because build sets keyField_ to null. If there is no field, the text already waiting
  // is left as it is.
  if (keyField_ != nullptr) {
    pendingTypedKey_ = keyField_->text();
  }
  language_ = language;
  // deleteLater acts only when control returns to the event loop, so the old body is hidden first;
  // otherwise both bodies would show until then.
  body_->hide();
  body_->deleteLater();
  build();
  showCredits();
  showProvider();
}

// Makes both faces of the section, signed in and signed out, and the error banner below them.
// Balance, e-mail and error texts start empty, so showCredits has to run after this and before the
// card is seen.
QWidget* VornAIUnifiedSettingsCard::makeCreditsSection() {
  auto* content = transparentWidget();
  auto* stack = column(content, 12);

  auto* header = row(nullptr, 8);
  auto* dot = new HealthDot;
  healthDot_ = dot;
  header->addWidget(healthDot_);
  creditsTitle_ = textLabel(qs(VornAISettingsPresenter::creditsTitle(language_)), VornFonts::system(13.5, QFont::Bold),
                            token(VornGlassTokens::textPrimary));
  header->addWidget(creditsTitle_);
  header->addStretch(1);
  refreshSpinner_ = new VornActivitySpinner(12, token(VornGlassTokens::textSecondary));
  header->addWidget(refreshSpinner_);
  auto* refresh = new VornGlassButton("arrow.clockwise", qs(VornAISettingsPresenter::refreshText(language_)));
  refresh->setLabelFont(VornFonts::system(11.5, QFont::Medium));
  refresh->setAccessibleName(refresh->label());
  refresh_ = refresh;
  header->addWidget(refresh_);
  stack->addLayout(header);
  connect(refresh_, &QAbstractButton::clicked, this, [this] { creditsStore_->refresh(); });

  // Signed in with a profile.
  signedIn_ = transparentWidget();
  auto* signedInStack = column(signedIn_, 12);
  balanceRow_ = transparentWidget();
  auto* balance = row(nullptr, 12);
  balanceRow_->setLayout(balance);
  auto* figures = transparentWidget();
  auto* figuresColumn = column(figures, 3);
  auto* amounts = row(nullptr, 8);
  QFont creditsFont = VornFonts::system(21, QFont::Bold);
  creditsFont.setStyleHint(QFont::SansSerif);
  credits_ = textLabel({}, creditsFont, token(VornGlassTokens::textPrimary));
  dollars_ = textLabel({}, VornFonts::system(12), token(VornGlassTokens::textSecondary));
  amounts->addWidget(credits_, 0, Qt::AlignBaseline);
  amounts->addWidget(dollars_, 0, Qt::AlignBaseline);
  amounts->addStretch(1);
  figuresColumn->addLayout(amounts);
  email_ = textLabel({}, VornFonts::system(11.5), token(VornGlassTokens::textSecondary));
  figuresColumn->addWidget(email_);
  balance->addWidget(figures);
  balance->addStretch(1);
  auto* buttons = transparentWidget();
  // A flow layout, so the three buttons can wrap onto further lines when the balance leaves them
  // too little width.
  auto* flow = new VornFlowLayout(6, 6, buttons);
  auto* topUp = new VornPrimaryButton(qs(VornAISettingsPresenter::topUpText(language_)), buttons);
  topUp->setAccessibleName(topUp->label());
  auto* portal = new VornGlassButton(qs(VornAISettingsPresenter::portalText(language_)), buttons);
  portal->setAccessibleName(portal->label());
  auto* signOut = new VornGlassButton(qs(VornAISettingsPresenter::signOutText(language_)), buttons);
  signOut->setAccessibleName(signOut->label());
  topUp_ = topUp;
  portal_ = portal;
  signOut_ = signOut;
  for (QAbstractButton* button : {topUp_, portal_, signOut_}) {
    flow->addWidget(button);
  }
  balance->addWidget(buttons);
  connect(topUp_, &QAbstractButton::clicked, this, [this] { creditsStore_->openTopUpPage(language_); });
  connect(portal_, &QAbstractButton::clicked, this, [this] { creditsStore_->openBudgetsPage(language_); });
  connect(signOut_, &QAbstractButton::clicked, this, [this] { creditsStore_->signOut(); });
  signedInStack->addWidget(balanceRow_);
  signedInStack->addWidget(divider());
  // The summary follows the store with the rest of the section (showCredits).
  spendSummary_ = new VornAppBudgetSummaryBlock({}, std::nullopt, {}, language_);
  signedInStack->addWidget(spendSummary_);
  capEditor_ = new VornAppBudgetEditorBlock(creditsStore_, language_);
  signedInStack->addWidget(capEditor_);
  stack->addWidget(signedIn_);

  // Signed out, or the profile still on its way.
  signedOut_ = transparentWidget();
  auto* signedOutStack = column(signedOut_, 12);
  invitation_ = textLabel(qs(VornAISettingsPresenter::invitationText(language_)), VornFonts::system(12),
                          token(VornGlassTokens::textSecondary));
  invitation_->setWordWrap(true);
  signedOutStack->addWidget(invitation_);
  signIn_ = new VornCreditsAuthBlock(creditsStore_, accent_, language_, false);
  signedOutStack->addWidget(signIn_);
  stack->addWidget(signedOut_);

  // The store's last error.
  errorBanner_ = new RoundedPanel(withAlphaScaled(token(VornGlassTokens::danger), 0.16), 8);
  auto* bannerRow = row(nullptr, 6);
  bannerRow->setContentsMargins(9, 9, 9, 9);
  auto* warningSymbol = symbolLabel("exclamationmark.triangle.fill", 11, token(VornGlassTokens::warning));
  warningSymbol->setContentsMargins(0, 1, 0, 0);
  bannerRow->addWidget(warningSymbol, 0, Qt::AlignTop);
  errorText_ = textLabel({}, VornFonts::system(11.5), token(VornGlassTokens::textPrimary));
  errorText_->setWordWrap(true);
  bannerRow->addWidget(errorText_, 1);
  errorBanner_->setLayout(bannerRow);
  stack->addWidget(errorBanner_);
  return new VornGlassCard(16, 14, content);
}

// Makes the tiles, the key part and the credits note together; showProvider later hides the parts
// that do not belong to the chosen provider.
QWidget* VornAIUnifiedSettingsCard::makeProviderSection() {
  auto* content = transparentWidget();
  auto* stack = column(content, 12);

  auto* header = row(nullptr, 6);
  header->addWidget(symbolLabel("cpu", 14, token(VornGlassTokens::textPrimary)));
  header->addWidget(textLabel(qs(VornAISettingsPresenter::providerHeading(language_)),
                              VornFonts::system(13.5, QFont::Bold), token(VornGlassTokens::textPrimary)));
  header->addStretch(1);
  // Without the host's callback there is no button at all, and connectXandril_ stays null.
  if (callbacks_.onConnectXandril) {
    auto* connectButton =
        new VornGlassButton("bolt.fill", qs(VornAISettingsPresenter::connectXandrilText(language_)));
    connectButton->setLabelFont(VornFonts::system(11.5, QFont::DemiBold));
    connectButton->setAccessibleName(connectButton->label());
    connectXandril_ = connectButton;
    connect(connectXandril_, &QAbstractButton::clicked, this, [this] { callbacks_.onConnectXandril(); });
    header->addWidget(connectXandril_);
  }
  stack->addLayout(header);

  auto* tiles = row(nullptr, 8);
  for (const VornAIProviderTile& tile : VornAISettingsPresenter::providerTiles(language_)) {
    auto* button = new ProviderTile(tile, accent_, content);
    button->setObjectName(qs(aiProvider::rawValue(tile.provider)));
    // The provider is captured by value, because the tile description belongs to a list that is
    // gone once the section is made.
    connect(button, &QAbstractButton::clicked, this, [this, provider = tile.provider] { selectProvider(provider); });
    tiles_.push_back(button);
    tiles->addWidget(button, 1);
  }
  stack->addLayout(tiles);

  // The key of the OpenAI-compatible provider.
  keyPart_ = transparentWidget();
  auto* keyStack = column(keyPart_, 6);
  keyStack->addWidget(divider());
  auto* keyHeader = row(nullptr, 6);
  keyHeader->addWidget(textLabel(qs(VornAISettingsPresenter::apiKeyHeading(language_)),
                                 VornFonts::system(11.5, QFont::DemiBold), token(VornGlassTokens::textSecondary)));
  keyHeader->addStretch(1);
  auto* savedBox = transparentWidget();
  auto* savedRow = row(nullptr, 4);
  savedRow->addWidget(symbolLabel("checkmark.shield.fill", 11, token(VornGlassTokens::success)));
  savedSecurely_ = textLabel(qs(VornAISettingsPresenter::savedSecurelyText(language_)),
                             VornFonts::system(11, QFont::Medium), token(VornGlassTokens::success));
  savedRow->addWidget(savedSecurely_);
  savedBox->setLayout(savedRow);
  // showProvider finds the box by this name to show or hide it. With a different name here the box
  // would stay visible even without a saved key.
  savedBox->setObjectName("savedSecurely");
  keyHeader->addWidget(savedBox);
  keyStack->addLayout(keyHeader);
  auto* keyRow = row(nullptr, 8);
  keyField_ = new QLineEdit;
  keyField_->setEchoMode(QLineEdit::Password);
  applyGlassInputField(*keyField_, 9, 10, 7);
  keyField_->setAccessibleName(qs(VornAISettingsPresenter::apiKeyHeading(language_)));
  keyRow->addWidget(keyField_, 1);
  auto* save = new VornPrimaryButton(qs(VornAISettingsPresenter::saveKeyText(language_)));
  save->setAccessibleName(save->label());
  saveKey_ = save;
  keyRow->addWidget(saveKey_);
  auto* clear = new VornGlassButton(qs(VornAISettingsPresenter::clearKeyText(language_)));
  clear->setAccessibleName(clear->label());
  clearKey_ = clear;
  keyRow->addWidget(clearKey_);
  keyStack->addLayout(keyRow);
  keyFeedback_ = textLabel({}, VornFonts::system(11), token(VornGlassTokens::success));
  keyFeedback_->setWordWrap(true);  // a failure says what went wrong, in a sentence or two
  keyStack->addWidget(keyFeedback_);
  stack->addWidget(keyPart_);
  // Every edit checks again whether Save can be pressed. It is connected after the field is set
  // up, and also fires for text set by the card itself.
  connect(keyField_, &QLineEdit::textChanged, this, [this] { showProvider(); });
  connect(saveKey_, &QAbstractButton::clicked, this, [this] { saveKey(); });
  connect(clearKey_, &QAbstractButton::clicked, this, [this] { clearKey(); });

  // The credits provider's note.
  creditsNote_ = transparentWidget();
  auto* noteRow = row(nullptr, 6);
  creditsNoteSymbol_ = symbolLabel("info.circle", 12, accent_);
  noteRow->addWidget(creditsNoteSymbol_);
  creditsNoteText_ = textLabel({}, VornFonts::system(11.5), token(VornGlassTokens::textSecondary));
  creditsNoteText_->setWordWrap(true);
  noteRow->addWidget(creditsNoteText_, 1);
  creditsNote_->setLayout(noteRow);
  stack->addWidget(creditsNote_);
  return new VornGlassCard(16, 14, content);
}

// Copies the store's present state into the credits section. It can be called at any time after
// build, as often as the store changes.
void VornAIUnifiedSettingsCard::showCredits() {
  const VornCreditsAccountStore& store = *creditsStore_;
  // The cast holds because makeCreditsSection is the only place that sets healthDot_, and it sets
  // a HealthDot.
  static_cast<HealthDot*>(healthDot_)->setColor(healthColor(store.healthStatus(), accent_));
  refresh_->setVisible(store.isSignedIn());
  refresh_->setEnabled(!store.isRefreshing());
  refreshSpinner_->setVisible(store.isSignedIn() && store.isRefreshing());
  // Being signed in is not enough: until the profile has arrived there is no balance to show, and
  // the signed-out face stays. The Refresh button depends on the sign-in alone, so it can be
  // visible beside that face.
  const bool showsBalance = store.isSignedIn() && store.profile().has_value();
  signedIn_->setVisible(showsBalance);
  signedOut_->setVisible(!showsBalance);
  if (showsBalance) {
    const VornCreditAccountProfile& profile = *store.profile();
    credits_->setText(qs(creditsWallet::balanceText(profile, language_)));
    dollars_->setText(qs(creditsWallet::dollarText(profile)));
    const std::string email = profile.email.value_or("");
    email_->setVisible(!email.empty());
    email_->setText(qs(email));
  }
  const VornCreditsAccountSnapshot account = VornCreditsAccountSnapshot::of(store);
  spendSummary_->setInputs(account.currentAppName, account.currentAppBudget, account.budgetWarnings, language_);
  const std::string error = store.lastError().value_or("");
  errorBanner_->setVisible(!error.empty());
  errorText_->setText(qs(error));
}

void VornAIUnifiedSettingsCard::showProvider() {
  if (keyPart_ == nullptr) {
    return;  // the section is not made yet: it shows all this when it is
  }
  const VornAIProvider provider = config_.value().provider;
  // tiles_ holds nothing but ProviderTile buttons, which the cast relies on. Each mark follows the
  // configuration, not the click, so a tile shows as chosen only when its provider is really set.
  for (QAbstractButton* tile : tiles_) {
    tile->setChecked(static_cast<ProviderTile*>(tile)->provider() == provider);
  }
  keyPart_->setVisible(provider == VornAIProvider::openAI);
  if (QWidget* saved = keyPart_->findChild<QWidget*>("savedSecurely")) {
    saved->setVisible(hasSavedAPIKey_);
  }
  keyField_->setPlaceholderText(qs(VornAISettingsPresenter::apiKeyPlaceholder(hasSavedAPIKey_, language_)));
  // The same check saveKey makes, so a field holding only spaces leaves the button disabled.
  saveKey_->setEnabled(VornAISettingsPresenter::keyToSave(keyField_->text().toStdString()).has_value());
  // Clear needs both a saved key and a host that can remove it.
  clearKey_->setVisible(hasSavedAPIKey_ && static_cast<bool>(callbacks_.onClearAPIKey));
  keyFeedback_->setVisible(apiKeyFeedback_.has_value());
  keyFeedback_->setText(qs(apiKeyFeedback_.value_or("")));
  setTextColor(*keyFeedback_, token(apiKeyFeedbackIsFailure_ ? VornGlassTokens::danger : VornGlassTokens::success));

  creditsNote_->setVisible(provider == VornAIProvider::velmoraCredits);
  // Kept up to date even while the note is hidden, so it is right as soon as the credits provider
  // is chosen.
  const VornCreditsProviderNote note =
      VornAISettingsPresenter::creditsProviderNote(creditsStore_->isSignedIn(), language_);
  setSymbol(*creditsNoteSymbol_, note.symbolName, 12, toneColor(note.tone, accent_));
  creditsNoteText_->setText(qs(note.text));
}

// The answer to a save or clear request changes only the notice, not this flag, so the host
// reports here whether a key is now stored.
void VornAIUnifiedSettingsCard::setHasSavedAPIKey(bool saved) {
  hasSavedAPIKey_ = saved;
  showProvider();
}

void VornAIUnifiedSettingsCard::selectProvider(VornAIProvider provider) {
  const VornAIProviderChoice choice =
      VornAISettingsPresenter::selectProvider(provider, catalogStore_->discoveredLocalModels().size());
  // Dropped before the configuration is set, because setValue may call showProvider through its
  // signal, and the old notice would be shown once more.
  apiKeyFeedback_.reset();
  ++keyRequest_;  // an outcome still to come is no longer shown
  config_.setValue(choice.config);
  if (catalog_ != nullptr) {
    catalog_->setSelectedCategory(choice.category);
  } else {
    pendingCategory_ = choice.category;  // the catalogue starts on it
  }
  // Needed even though a changed configuration already leads here: choosing the same provider
  // again may leave the configuration equal, so no signal comes, while the click has taken the
  // check mark off the tile.
  showProvider();
}

// Shared start of saving and clearing: empties the field, removes the old notice and returns the
// function the host calls with the outcome, which is a failure text or nothing for success. That
// function changes widgets directly, so it has to be called on the GUI thread.
VornAIUnifiedSettingsCallbacks::KeyOutcome VornAIUnifiedSettingsCard::startKeyRequest(
    std::string succeeded, std::optional<std::string> key) {
  keyField_->clear();
  apiKeyFeedback_.reset();  // nothing is said before the host knows
  // Each request takes a new number. If a save gets 4 and a clear then gets 5, a late answer to
  // the save finds 5 and changes nothing, neither the notice nor the field.
  const uint64_t request = ++keyRequest_;
  showProvider();
  return [self = QPointer<VornAIUnifiedSettingsCard>(this), request, succeeded = std::move(succeeded),
          key = std::move(key)](std::optional<std::string> failure) {
    if (self.isNull() || self->keyRequest_ != request) {
      return;
    }
    self->apiKeyFeedbackIsFailure_ = failure.has_value();
    self->apiKeyFeedback_ = failure ? std::move(*failure) : succeeded;
    // Only a save hands over its key, so a failed clear has nothing to put back. The key returns
    // only to an empty field: whatever the user has typed since then stays.
    if (failure && key) {
      // Not saved: not lost either (kept for a field being made again).
      if (self->keyField_ != nullptr && self->keyField_->text().isEmpty()) {
        self->keyField_->setText(qs(*key));
      } else if (self->keyField_ == nullptr && self->pendingTypedKey_.isEmpty()) {
        self->pendingTypedKey_ = qs(*key);
      }
    }
    // Setting the field's text refreshes the section as well, but a success, or a field left
    // alone, would otherwise not show the notice.
    self->showProvider();
  };
}

void VornAIUnifiedSettingsCard::saveKey() {
  if (keyField_ == nullptr) {
    return;  // no field, nothing typed
  }
  const std::optional<std::string> key = VornAISettingsPresenter::keyToSave(keyField_->text().toStdString());
  if (!key) {
    return;
  }
  // The key was copied above, because this call empties the field it came from. It is passed along
  // so that a failure can put it back.
  auto done = startKeyRequest(VornAISettingsPresenter::keySavedFeedback(language_), key);
  if (callbacks_.onSaveAPIKey) {
    callbacks_.onSaveAPIKey(*key, std::move(done));
  }
}

void VornAIUnifiedSettingsCard::clearKey() {
  if (keyField_ == nullptr) {
    return;  // no Clear button yet
  }
  // Also empties the field, so a key typed but not yet saved goes with the stored one.
  auto done = startKeyRequest(VornAISettingsPresenter::keyRemovedFeedback(language_));
  if (callbacks_.onClearAPIKey) {
    callbacks_.onClearAPIKey(std::move(done));
  }
}

void VornAIUnifiedSettingsCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Starts the remaining sections on the first showing and resumes them after the card was hidden
  // halfway. Once the card is complete the call does nothing.
  if (assembly_ == Assembly::overEvents) {
    scheduleNextSection();
  }
  // Each time the card comes on screen: the account when it is stale, then
  // the catalogue with the local servers.
  QPointer<VornAIUnifiedSettingsCard> self(this);
  creditsStore_->refreshIfStale(300, [self] {
    // The card may be hidden or gone by the time the account step ends; the catalogue is then not
    // refreshed until the next showing.
    if (!self.isNull() && self->isVisible()) {
      self->catalogStore_->refresh(false, true);
    }
  });
}

}  // namespace vorn

#include "moc_VornAIUnifiedSettingsCard.cpp"
