/*
 * Builds the sign-in widgets once in the constructor and afterwards only updates them: refresh
 * combines a store snapshot, uiState_ and the language through creditsAuth::present and writes the
 * resulting look_ into the widgets. Clicks and typing call the store or a uiState_ setter, and the
 * change comes back as another refresh, through the store subscription or the changed signal. The
 * exception is openNote_, whose text is set by openVerificationPage and which refresh can only
 * hide.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthBlock.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vorn {

// The widget pointers have no initial value in the class, so each one must be assigned here before
// the first refresh, which writes to nearly all of them. Labels are left empty while building,
// because refresh fills them in the current language.
VornCreditsAuthBlock::VornCreditsAuthBlock(std::shared_ptr<VornCreditsAccountStore> store, const QColor& accentColor,
                                           VornLanguage language, bool compact,
                                           std::shared_ptr<UrlOpener> urlOpener, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      urlOpener_(urlOpener ? std::move(urlOpener) : UrlOpener::desktop()),
      accentColor_(accentColor),
      language_(language),
      compact_(compact) {
  // The block checks the addresses of a sign-in on the GUI thread; their
  // reader is opened here first, on a worker, so that the first check does
  // not load it there.
  backgroundWork::run(this, [] { webAddress::openReader(); }, [] {});
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = vorn::viewParts::column(this, 8);

  disclosure_ = new VornDisclosureHeader(VornDisclosureHeader::Style{}, this);
  disclosure_->setObjectName(QStringLiteral("switchAccount"));
  // The click only flips the flag; the setter emits changed, and the refresh that follows folds or
  // unfolds controls_.
  connect(disclosure_, &QAbstractButton::clicked, this,
          [this] { uiState_.setShowReconnectOptions(!uiState_.showReconnectOptions()); });
  column->addWidget(disclosure_);

  // Parent of all the rows below, so that hiding this one widget folds the whole block down to the
  // disclosure row.
  controls_ = new QWidget(this);
  auto* controlsColumn = vorn::viewParts::column(controls_, 8);
  column->addWidget(controls_);

  auto* buttons = new QWidget(controls_);
  auto* flow = new VornFlowLayout(7, 7, buttons);
  flow->setContentsMargins(0, 0, 0, 0);
  connect_ = new VornPrimaryButton(QString(), buttons);
  connect_->setObjectName(QStringLiteral("connect"));
  connect_->setSymbolName(std::string(creditsAuth::connectSymbol));
  connect(connect_, &QAbstractButton::clicked, this, [this] {
    uiState_.setCopiedConnectLink(false);  // a new sign-in's link is not copied yet
    store_->startOneClickSignIn();
  });
  flow->addWidget(connect_);
  device_ = new VornGlassButton(std::string(creditsAuth::deviceSymbol), QString(), buttons);
  device_->setObjectName(QStringLiteral("deviceCode"));
  connect(device_, &QAbstractButton::clicked, this, [this] { store_->startDeviceSignIn(); });
  flow->addWidget(device_);
  manual_ = new VornGlassButton(std::string(creditsAuth::manualSymbol), QString(), buttons);
  manual_->setObjectName(QStringLiteral("manualToken"));
  connect(manual_, &QAbstractButton::clicked, this,
          [this] { uiState_.setShowManualToken(!uiState_.showManualToken()); });
  flow->addWidget(manual_);
  controlsColumn->addWidget(buttons);

  progressRow_ = new QWidget(controls_);
  auto* progress = vorn::viewParts::row(progressRow_, 8);
  progressSpinner_ = new VornActivitySpinner(VornActivitySpinner::smallSide, qColor(VornGlassTokens::textSecondary),
                                             progressRow_);
  progress->addWidget(progressSpinner_);
  progressText_ = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textSecondary), progressRow_);
  progress->addWidget(progressText_);
  progress->addStretch(1);
  cancel_ = new VornGlassButton(QString(), progressRow_);
  cancel_->setObjectName(QStringLiteral("cancelSignIn"));
  // The row is not hidden here. It goes once the store no longer reports a running sign-in and a
  // refresh finds no progress text.
  connect(cancel_, &QAbstractButton::clicked, this, [this] { store_->cancelPendingSignIn(); });
  progress->addWidget(cancel_);
  controlsColumn->addWidget(progressRow_);

  codeRow_ = new QWidget(controls_);
  auto* code = vorn::viewParts::row(codeRow_, 8);
  auto* chip = new VornTintedBox(8, codeRow_);
  chip->setColors(qColor(VornGlassTokens::surface2));
  auto* chipLayout = new QHBoxLayout(chip);
  chipLayout->setContentsMargins(10, 5, 10, 5);
  userCode_ = new QLabel(chip);
  userCode_->setObjectName(QStringLiteral("userCode"));
  // Keeps QLabel from guessing the format: a code that happened to look like markup is still shown
  // character by character.
  userCode_->setTextFormat(Qt::PlainText);
  userCode_->setFont(VornFonts::monospaced(14, QFont::Bold));
  userCode_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextColor(*userCode_, accentColor_);
  chipLayout->addWidget(userCode_);
  code->addWidget(chip);
  copy_ = new VornGlassButton(QString(), codeRow_);
  copy_->setObjectName(QStringLiteral("copyCode"));
  connect(copy_, &QAbstractButton::clicked, this, &VornCreditsAuthBlock::copyCode);
  code->addWidget(copy_);
  open_ = new VornGlassButton(QString(), codeRow_);
  open_->setObjectName(QStringLiteral("openVerification"));
  connect(open_, &QAbstractButton::clicked, this, &VornCreditsAuthBlock::openVerificationPage);
  code->addWidget(open_);
  code->addStretch(1);
  controlsColumn->addWidget(codeRow_);
  openNote_ = textLabel(11, QFont::Normal, qColor(VornGlassTokens::warning), controls_);
  openNote_->setWordWrap(true);
  // Selectable, so that the address named in the note can be copied into a browser by hand.
  openNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Stays hidden until openVerificationPage finds that nothing could open the page.
  openNote_->hide();
  controlsColumn->addWidget(openNote_);

  // The connect page while the browser sign-in waits: read-only, selectable
  // and scrollable (an address is longer than the block is wide).
  linkRow_ = new QWidget(controls_);
  auto* link = vorn::viewParts::column(linkRow_, 4);
  linkHint_ = textLabel(11, QFont::Normal, qColor(VornGlassTokens::textSecondary), linkRow_);
  linkHint_->setWordWrap(true);
  link->addWidget(linkHint_);
  auto* linkLine = new QHBoxLayout;
  linkLine->setSpacing(6);
  linkField_ = new QLineEdit(linkRow_);
  linkField_->setObjectName(QStringLiteral("connectLink"));
  linkField_->setReadOnly(true);
  applyGlassInputField(*linkField_, 8, 8, 6);
  linkField_->setFont(VornFonts::monospaced(11));
  linkLine->addWidget(linkField_, 1);
  copyLink_ = new VornGlassButton(QString(), linkRow_);
  copyLink_->setObjectName(QStringLiteral("copyConnectLink"));
  connect(copyLink_, &QAbstractButton::clicked, this, &VornCreditsAuthBlock::copyConnectLink);
  linkLine->addWidget(copyLink_);
  link->addLayout(linkLine);
  controlsColumn->addWidget(linkRow_);

  tokenRow_ = new QWidget(controls_);
  auto* token = vorn::viewParts::row(tokenRow_, 6);
  tokenField_ = new QLineEdit(tokenRow_);
  tokenField_->setObjectName(QStringLiteral("tokenField"));
  // Masked, and never read back into any text the block shows.
  tokenField_->setEchoMode(QLineEdit::Password);
  applyGlassInputField(*tokenField_, 8, 8, 6);
  // textEdited fires for the user's edits only, not for setText. With textChanged, the setText in
  // refresh would write back into uiState_ and start another refresh.
  connect(tokenField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { uiState_.setManualTokenInput(text.toStdString()); });
  token->addWidget(tokenField_, 1);
  save_ = new VornPrimaryButton(QString(), tokenRow_);
  save_->setObjectName(QStringLiteral("saveToken"));
  connect(save_, &QAbstractButton::clicked, this, &VornCreditsAuthBlock::saveToken);
  token->addWidget(save_);
  controlsColumn->addWidget(tokenRow_);

  // Connected only now that all the parts exist, since refresh dereferences them.
  connect(&uiState_, &VornCreditsAuthUIState::changed, this, &VornCreditsAuthBlock::refresh);
  // subscription_ is the last member declared, so it is destroyed first, while uiState_, look_ and
  // store_ still exist.
  subscription_ = std::make_unique<VornCreditsStoreSubscription>(store_, *this, [this] { refresh(); });
  // Fills in the texts and visibility at once; without it the block would show empty labels until
  // the first change.
  refresh();
}

// Defined here because the header only forward-declares VornCreditsStoreSubscription, and deleting
// it through unique_ptr needs the complete type.
VornCreditsAuthBlock::~VornCreditsAuthBlock() = default;

void VornCreditsAuthBlock::setLanguage(VornLanguage language) {
  language_ = language;
  refresh();
}

// Recomputes look_ as a whole and writes it out, so a call is harmless when nothing has changed
// and no caller has to say what did. It must not call a uiState_ setter: each one emits changed,
// which leads straight back here.
void VornCreditsAuthBlock::refresh() {
  look_ = creditsAuth::present(VornCreditsAccountSnapshot::of(*store_), uiState_.values(), language_);

  disclosure_->setVisible(look_.showsDisclosureRow);
  disclosure_->setState(uiState_.showReconnectOptions(), qs(look_.disclosureText), QString());
  controls_->setVisible(look_.showsControls);

  connect_->setLabel(qs(look_.connectText));
  connect_->setAccessibleName(qs(look_.connectText));
  connect_->setBusy(look_.connectShowsSpinner);
  connect_->setEnabled(look_.connectEnabled);
  device_->setLabel(qs(look_.deviceText));
  device_->setAccessibleName(qs(look_.deviceText));
  device_->setEnabled(look_.deviceEnabled);
  manual_->setLabel(qs(look_.manualText));
  manual_->setAccessibleName(qs(look_.manualText));
  manual_->setActive(look_.manualActive);

  // The optional decides visibility; the empty fallback text goes only into a hidden row.
  progressRow_->setVisible(look_.progressText.has_value());
  progressText_->setText(qs(look_.progressText.value_or(std::string())));
  cancel_->setLabel(qs(look_.cancelText));
  cancel_->setAccessibleName(qs(look_.cancelText));

  codeRow_->setVisible(look_.deviceCodeRow.has_value());
  // A note about a page that would not open is meaningless once its device sign-in has ended.
  // While the code row stays, the note is left alone, so an unrelated refresh does not remove it.
  if (!look_.deviceCodeRow) {
    openNote_->hide();
  }
  if (look_.deviceCodeRow) {
    userCode_->setText(qs(look_.deviceCodeRow->userCode));
    copy_->setLabel(qs(look_.deviceCodeRow->copyText));
    copy_->setAccessibleName(qs(look_.deviceCodeRow->copyText));
    // Without a usable address the button disappears, while the code itself can still be read and
    // copied.
    open_->setVisible(look_.deviceCodeRow->openAddress.has_value());
    open_->setLabel(qs(look_.deviceCodeRow->openText));
    open_->setAccessibleName(qs(look_.deviceCodeRow->openText));
  }

  linkRow_->setVisible(look_.connectLinkRow.has_value());
  if (look_.connectLinkRow) {
    linkHint_->setText(qs(look_.connectLinkRow->hint));
    const QString address = qs(look_.connectLinkRow->address);
    // Written only when it differs, because setText drops the user's selection and moves the
    // cursor, and a refresh can come at any time while the link is being selected.
    if (linkField_->text() != address) {
      linkField_->setText(address);
      // setText leaves the cursor at the end, which would scroll a long address to its tail;
      // position 0 shows its beginning.
      linkField_->setCursorPosition(0);
    }
    linkField_->setAccessibleName(qs(look_.connectLinkRow->fieldName));
    copyLink_->setLabel(qs(look_.connectLinkRow->copyText));
    copyLink_->setAccessibleName(qs(look_.connectLinkRow->copyText));
  }

  tokenRow_->setVisible(look_.showsManualTokenRow);
  tokenField_->setPlaceholderText(qs(look_.tokenPlaceholder));
  tokenField_->setAccessibleName(qs(look_.tokenPlaceholder));
  const QString typed = QString::fromStdString(uiState_.manualTokenInput());
  // While the user types, field and state already agree and nothing is written. Otherwise setText
  // would send the cursor to the end after each key, so a letter inserted in the middle of a token
  // would be followed by the next one at its end. The branch runs when the state is changed from
  // code, as when saveToken clears it.
  if (tokenField_->text() != typed) {
    tokenField_->setText(typed);
  }
  save_->setLabel(qs(look_.saveText));
  save_->setAccessibleName(qs(look_.saveText));
  save_->setEnabled(look_.saveEnabled);
}

// Hands the token to the store and tidies up in the callback. If sign-in fails, the panel and the
// typed token stay as they are, so the user can correct it and try again.
void VornCreditsAuthBlock::saveToken() {
  // As typed: the store trims it.
  const std::string token = uiState_.manualTokenInput();
  // The callback may run after the block is gone. It therefore captures no `this`, only a QPointer
  // that turns null when uiState_ is destroyed with the block.
  QPointer<VornCreditsAuthUIState> state(&uiState_);
  store_->saveManualToken(token, [state](bool signedIn) {
    if (!signedIn || state.isNull()) {
      return;
    }
    // Each of these setters emits changed and so refreshes the block. The first one also empties
    // the token field, through the comparison in refresh; the last one folds the controls if the
    // store reports a signed-in account.
    state->setManualTokenInput(std::string());
    state->setShowManualToken(false);
    state->setShowReconnectOptions(false);
  });
}

// Reads the code from the store, not from look_, which may lag behind by one turn. If the sign-in
// has ended in the meantime, the clipboard is left untouched.
void VornCreditsAuthBlock::copyCode() {
  const auto& pending = store_->pendingDeviceSignIn();
  if (!pending) {
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(pending->userCode));
  // Leads through changed and refresh to the button reading "Copied".
  uiState_.setCopiedCode(true);
}

// Works as copyCode does, for the browser sign-in: the address comes from the store at the time of
// the click, and without one nothing is copied. The flag set at the end is cleared again by the
// next click on Connect.
void VornCreditsAuthBlock::copyConnectLink() {
  const auto& address = store_->pendingConnectURL();
  if (!address) {
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(*address));
  uiState_.setCopiedConnectLink(true);
}

// Chooses the address with the same function that decides whether the Open button is shown, so
// button and action agree. A click that arrives after the sign-in has ended does nothing.
void VornCreditsAuthBlock::openVerificationPage() {
  const auto& pending = store_->pendingDeviceSignIn();
  if (!pending) {
    return;
  }
  if (const auto address = creditsAuth::deviceOpenAddress(*pending)) {
    const bool opened = urlOpener_->open(*address);
    // Nothing opened the page: it is named, for the user to open it.
    openNote_->setText(opened ? QString()
                              : QString::fromStdString(vornText("No web browser was found to open " + *address + ".",
                                                                *address +
                                                                    " adresini açacak bir web tarayıcısı bulunamadı.",
                                                                language_)));
    // A later attempt that succeeds hides the note again and leaves it empty.
    openNote_->setVisible(!opened);
  }
}

}  // namespace vorn

#include "moc_VornCreditsAuthBlock.cpp"
