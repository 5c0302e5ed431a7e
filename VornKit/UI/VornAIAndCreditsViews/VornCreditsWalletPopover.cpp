/*
 * Builds the wallet popover once and then redraws it from the account store. The constructor
 * creates both bodies, the wallet and the invitation to connect, mostly without texts; refresh()
 * takes a snapshot, shows one body and fills in its texts in the current language. Store changes
 * reach refresh() through the subscription, language changes through the UI state's signal. Clicks
 * go the other way, straight to the store, whose resulting changes come back as another refresh.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsWalletPopover.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetSummaryBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsHeaderPillPresenter.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"
#include "VornKit/Design/VornViewParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorn {
namespace {

// The button starts without a label; refresh() sets it once the language is known.
VornGlassButton* glassButton(const char* name, QWidget* parent) {
  auto* button = new VornGlassButton(QString(), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// The two button classes have no common setLabel here, hence the casts. A button of another class
// would get only the accessible name. The tooltip is emptied each time, as the label already
// carries the text.
void label(QAbstractButton& button, const std::string& text) {
  if (auto* glass = qobject_cast<VornGlassButton*>(&button)) {
    glass->setLabel(qs(text));
  } else if (auto* primary = qobject_cast<VornPrimaryButton*>(&button)) {
    primary->setLabel(qs(text));
  }
  button.setAccessibleName(qs(text));
  button.setToolTip(QString());
}

}  // namespace

// `store` must not be null: the constructor already reads the app's name and budget from it, and
// the click handlers and refresh() use it unchecked.
VornCreditsWalletPopover::VornCreditsWalletPopover(std::shared_ptr<VornCreditsAccountStore> store,
                                                   const QColor& accentColor, std::optional<VornLanguage> language,
                                                   std::shared_ptr<UrlOpener> urlOpener, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), accentColor_(accentColor), languageOverride_(language) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(fixedWidth);
  // Only the starting language of the child blocks. The handlers below call language() again at
  // the click, so that they follow a later change, and refresh() hands the new language to the
  // blocks.
  const VornLanguage resolved = this->language();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(12);

  // Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  dot_ = new VornColorDot(8, qColor(VornGlassTokens::textMuted), this);
  header->addWidget(dot_);
  title_ = textLabel(13.5, QFont::Bold, qColor(VornGlassTokens::textPrimary), this);
  header->addWidget(title_);
  header->addStretch(1);
  refreshIcon_ = new QToolButton(this);
  refreshIcon_->setObjectName(QStringLiteral("refreshIcon"));
  refreshIcon_->setAutoRaise(true);
  refreshIcon_->setIcon(VornSymbolIcon::icon("arrow.clockwise", qColor(VornGlassTokens::textSecondary), 14));
  refreshIcon_->setIconSize(QSize(14, 14));
  refreshIcon_->setCursor(Qt::PointingHandCursor);
  refreshIcon_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 1px; }"));
  // With `this` as the context object, Qt drops the connection when the popover is destroyed, so
  // the handler never sees a dead pointer.
  connect(refreshIcon_, &QToolButton::clicked, this, [this] { store_->refresh(); });
  header->addWidget(refreshIcon_);
  refreshSpinner_ = new VornActivitySpinner(VornActivitySpinner::miniSide, qColor(VornGlassTokens::textSecondary), this);
  header->addWidget(refreshSpinner_);
  column->addLayout(header);

  // The wallet.
  wallet_ = new QWidget(this);
  auto* walletColumn = vorn::viewParts::column(wallet_, 12);

  // Created without a parent, filled first and handed to the card once its rows are complete.
  auto* cardContent = new QWidget;
  auto* cardColumn = vorn::viewParts::column(cardContent, 4);
  auto* firstRow = new QHBoxLayout;
  firstRow->setSpacing(8);
  balance_ = textLabel(22, QFont::Bold, qColor(VornGlassTokens::textPrimary), cardContent);
  balance_->setObjectName(QStringLiteral("balance"));
  // The balance is set at 22 and the dollars at 11.5; baseline alignment keeps the two sizes on
  // one line of writing.
  firstRow->addWidget(balance_, 0, Qt::AlignBaseline);
  dollars_ = textLabel(11.5, QFont::Normal, qColor(VornGlassTokens::textSecondary), cardContent);
  firstRow->addWidget(dollars_, 0, Qt::AlignBaseline);
  firstRow->addStretch(1);
  cardColumn->addLayout(firstRow);
  auto* secondRow = new QHBoxLayout;
  secondRow->setSpacing(6);
  email_ = textLabel(11.5, QFont::Normal, qColor(VornGlassTokens::textSecondary), cardContent);
  email_->setObjectName(QStringLiteral("email"));
  secondRow->addWidget(email_);
  held_ = textLabel(10.5, QFont::Normal, qColor(VornGlassTokens::textMuted), cardContent);
  secondRow->addWidget(held_);
  secondRow->addStretch(1);
  cardColumn->addLayout(secondRow);
  balanceCard_ = new VornGlassCard(10, 10, cardContent, wallet_);
  walletColumn->addWidget(balanceCard_);

  // Starts from the store's present values; refresh() replaces all four inputs from the snapshot
  // whenever the wallet is shown.
  summary_ = new VornAppBudgetSummaryBlock(store_->currentAppName(), store_->currentAppBudget(),
                                           store_->budgetWarnings(), resolved, wallet_);
  walletColumn->addWidget(summary_);
  walletColumn->addWidget(viewParts::divider(Qt::Horizontal, wallet_));
  editor_ = new VornAppBudgetEditorBlock(store_, resolved, wallet_);
  walletColumn->addWidget(editor_);
  walletColumn->addWidget(viewParts::divider(Qt::Horizontal, wallet_));

  auto* walletButtons = new QWidget(wallet_);
  auto* walletFlow = new VornFlowLayout(7, 7, walletButtons);
  walletFlow->setContentsMargins(0, 0, 0, 0);
  topUp_ = new VornPrimaryButton(QString(), walletButtons);
  topUp_->setObjectName(QStringLiteral("topUp"));
  connect(topUp_, &QAbstractButton::clicked, this, [this] { store_->openTopUpPage(this->language()); });
  walletFlow->addWidget(topUp_);
  manage_ = glassButton("manageInPortal", walletButtons);
  connect(manage_, &QAbstractButton::clicked, this, [this] { store_->openBudgetsPage(this->language()); });
  walletFlow->addWidget(manage_);
  refreshButton_ = glassButton("refresh", walletButtons);
  connect(refreshButton_, &QAbstractButton::clicked, this, [this] { store_->refresh(); });
  walletFlow->addWidget(refreshButton_);
  signOut_ = glassButton("signOut", walletButtons);
  connect(signOut_, &QAbstractButton::clicked, this, [this] { store_->signOut(); });
  walletFlow->addWidget(signOut_);
  walletColumn->addWidget(walletButtons);

  // `urlOpener` is copied here and not moved, because the second sign-in block below needs it too.
  // Each body has its own block, and only the visible body's block gets a new language.
  walletAuth_ = new VornCreditsAuthBlock(store_, accentColor_, resolved, true, urlOpener, wallet_);
  walletColumn->addWidget(walletAuth_);
  column->addWidget(wallet_);

  // The invitation to connect.
  connectPrompt_ = new QWidget(this);
  auto* promptColumn = vorn::viewParts::column(connectPrompt_, 12);
  invitation_ = textLabel(11.5, QFont::Normal, qColor(VornGlassTokens::textSecondary), connectPrompt_);
  invitation_->setObjectName(QStringLiteral("invitation"));
  invitation_->setWordWrap(true);
  promptColumn->addWidget(invitation_);
  connectAuth_ = new VornCreditsAuthBlock(store_, accentColor_, resolved, true, urlOpener, connectPrompt_);
  promptColumn->addWidget(connectAuth_);
  promptColumn->addWidget(viewParts::divider(Qt::Horizontal, connectPrompt_));
  auto* promptButtons = new QWidget(connectPrompt_);
  auto* promptFlow = new VornFlowLayout(7, 7, promptButtons);
  promptFlow->setContentsMargins(0, 0, 0, 0);
  // This button and the next repeat the object names used in the wallet, so a search by name must
  // start from the right body to find the right one.
  connectTopUp_ = glassButton("topUp", promptButtons);
  connect(connectTopUp_, &QAbstractButton::clicked, this, [this] { store_->openTopUpPage(this->language()); });
  promptFlow->addWidget(connectTopUp_);
  connectManage_ = glassButton("manageInPortal", promptButtons);
  connect(connectManage_, &QAbstractButton::clicked, this, [this] { store_->openBudgetsPage(this->language()); });
  promptFlow->addWidget(connectManage_);
  promptColumn->addWidget(promptButtons);
  column->addWidget(connectPrompt_);

  // The store's last error.
  errorRow_ = new VornTintedBox(8, this);
  errorRow_->setObjectName(QStringLiteral("errorRow"));
  QColor errorFill = qColor(VornGlassTokens::danger);
  errorFill.setAlphaF(0.16F);
  // No stroke is given, so the default transparent one leaves the row without an outline.
  errorRow_->setColors(errorFill);
  auto* errorLayout = new QHBoxLayout(errorRow_);
  errorLayout->setContentsMargins(8, 8, 8, 8);
  errorLayout->setSpacing(6);
  // The message can wrap to several lines. The stretch below the symbol holds it at the top, and
  // the 1 pixel margin lowers it slightly against the first line.
  auto* errorSymbol = new QVBoxLayout;
  errorSymbol->setContentsMargins(0, 1, 0, 0);
  errorSymbol->addWidget(symbolLabel("exclamationmark.triangle.fill", 12, qColor(VornGlassTokens::warning), errorRow_));
  errorSymbol->addStretch(1);
  errorLayout->addLayout(errorSymbol);
  error_ = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textPrimary), errorRow_);
  error_->setWordWrap(true);
  errorLayout->addWidget(error_, 1, Qt::AlignTop);
  column->addWidget(errorRow_);

  // Without an override, a change of the interface language alters no account data, so the store
  // would not report it; this signal covers that case.
  connect(&uiState_, &VornLanguageAwareUIState::languageRevisionChanged, this, &VornCreditsWalletPopover::refresh);
  // Made after the widgets, since refresh() touches them all without null checks.
  subscription_ = std::make_unique<VornCreditsStoreSubscription>(store_, *this, [this] { refresh(); });
  // The first fill is direct: the subscription reports only later changes, and until this call the
  // labels and buttons are blank.
  refresh();
}

// Defined here, where the subscription's full type is known, as the unique_ptr needs it to delete
// the object.
VornCreditsWalletPopover::~VornCreditsWalletPopover() = default;

QColor VornCreditsWalletPopover::background() { return QColor::fromRgbF(18 / 255.F, 21 / 255.F, 40 / 255.F, 0.97F); }

// An empty value returns the popover to the interface language. The redraw is immediate and
// doesn't wait for the event loop.
void VornCreditsWalletPopover::setLanguageOverride(std::optional<VornLanguage> language) {
  languageOverride_ = language;
  refresh();
}

VornLanguage VornCreditsWalletPopover::language() const {
  // Read at every redraw: without an override the interface language is
  // the one in force now, and a change of it raises the state's revision.
  return languageOverride_.value_or(VornLanguage::current());
}

void VornCreditsWalletPopover::refresh() {
  const VornLanguage language = this->language();
  // One snapshot serves the whole redraw, so that the dot, the body and the error row describe the
  // same moment.
  const VornCreditsAccountSnapshot account = VornCreditsAccountSnapshot::of(*store_);
  dot_->setColor(qColor(creditsHeaderPill::healthDotColor(account.healthStatus)));
  title_->setText(qs(creditsWallet::title(language)));
  const QString refreshText = qs(creditsWallet::refreshText(language));
  refreshIcon_->setToolTip(refreshText);
  refreshIcon_->setAccessibleName(refreshText);
  // The icon and the spinner take turns: while a refresh runs, only the spinner is visible.
  refreshIcon_->setVisible(!account.isRefreshing);
  refreshIcon_->setEnabled(creditsWallet::refreshEnabled(account));
  refreshSpinner_->setVisible(account.isRefreshing);

  const bool showsWallet = creditsWallet::body(account) == creditsWallet::Body::wallet;
  // Exactly one of the two bodies is visible. Both live as long as the popover, so switching
  // between them creates and deletes nothing.
  wallet_->setVisible(showsWallet);
  connectPrompt_->setVisible(!showsWallet);
  if (showsWallet) {
    // Relies on creditsWallet::body answering `wallet` only when a profile is loaded; a change to
    // that rule must keep this, or the dereference is undefined.
    const VornCreditAccountProfile& profile = *account.profile;
    balance_->setText(qs(creditsWallet::balanceText(profile, language)));
    dollars_->setText(qs(creditsWallet::dollarText(profile)));
    const auto held = creditsWallet::heldText(profile, language);
    held_->setVisible(held.has_value());
    // Set before the e-mail is measured below, because the width left for the address depends on
    // this label's new text.
    held_->setText(qs(held.value_or(std::string())));
    const auto email = creditsWallet::emailText(profile);
    email_->setVisible(email.has_value());
    // One line, shortened in the middle to what the card leaves beside the
    // held amount; the whole address is the tooltip.
    const QString address = qs(email.value_or(std::string()));
    // From the fixed width go the popover's side margins (2 × 14) and the card's (2 × 10), 48 in
    // all, then the held label and the 6 pixels between the two. A held label 80 wide leaves
    // fixedWidth - 134.
    const int room = fixedWidth - 2 * 14 - 2 * 10 - (held ? held_->sizeHint().width() + 6 : 0);
    // At least 40 pixels are granted, so that a very long held amount can't bring the width to
    // zero or below.
    email_->setText(email_->fontMetrics().elidedText(address, Qt::ElideMiddle, std::max(room, 40)));
    email_->setToolTip(address);
    summary_->setInputs(account.currentAppName, account.currentAppBudget, account.budgetWarnings, language);
    editor_->setLanguage(language);
    label(*topUp_, creditsWallet::topUpText(language));
    label(*manage_, creditsWallet::manageText(language));
    label(*refreshButton_, creditsWallet::refreshText(language));
    refreshButton_->setEnabled(creditsWallet::refreshEnabled(account));
    label(*signOut_, creditsWallet::signOutText(language));
    walletAuth_->setLanguage(language);
  } else {
    // The hidden body keeps its old texts. That does no harm, because the refresh that makes a
    // body visible also sets its texts in the current language.
    invitation_->setText(qs(creditsWallet::connectInvitation(language)));
    connectAuth_->setLanguage(language);
    label(*connectTopUp_, creditsWallet::topUpText(language));
    label(*connectManage_, creditsWallet::manageText(language));
  }
  // The error row lies outside both bodies, so an error shows whether or not an account is
  // connected. Without an error the row is hidden and its text emptied.
  const auto error = creditsWallet::errorText(account);
  errorRow_->setVisible(error.has_value());
  error_->setText(qs(error.value_or(std::string())));
}

void VornCreditsWalletPopover::paintEvent(QPaintEvent* /*event*/) {
  // The translucent attribute stops Qt from painting a background, so the popover fills its own,
  // which at 0.97 alpha is almost opaque.
  QPainter painter(this);
  painter.fillRect(rect(), background());
}

void VornCreditsWalletPopover::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // 300 seconds are five minutes, the same limit the header pill uses. What changes in the store
  // reaches the view later through the subscription, so the popover opens at once with the data it
  // has.
  store_->refreshIfStale(300);
}

}  // namespace vorn

#include "moc_VornCreditsWalletPopover.cpp"
