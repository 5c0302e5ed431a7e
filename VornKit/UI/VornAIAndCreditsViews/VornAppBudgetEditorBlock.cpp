/*
 * Builds the widgets once and afterwards changes what they show only through refresh(), which
 * turns the editor's state, the store's saving flag and the account's caps into a Look and writes
 * it to them. Typing runs the other way: a field's edit goes into uiState_, whose changed signal
 * calls refresh() again. Saving and clearing hand the work to the store and put their result into
 * uiState_ from a callback, so notices also reach the screen through refresh(). The store's own
 * changes arrive through subscription_.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAppBudgetEditorBlock.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"
#include "VornKit/Design/VornViewParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vorn {
namespace {

QLineEdit* capField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  applyGlassInputField(*field, 8, 8, 5);
  return field;
}

// A keystroke comes back here through refresh() with the text the field already holds.
// QLineEdit::setText would then move the cursor to the end and drop the undo history.
void showText(QLineEdit& field, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  if (field.text() != wanted) {
    field.setText(wanted);  // only when the state changed it: typing keeps its cursor
  }
}

}  // namespace

VornAppBudgetEditorBlock::VornAppBudgetEditorBlock(std::shared_ptr<VornCreditsAccountStore> store,
                                                   VornLanguage language, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), language_(language) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = vorn::viewParts::column(this, 8);

  VornDisclosureHeader::Style headerStyle;
  headerStyle.titleSize = 11.5;
  headerStyle.titleWeight = QFont::DemiBold;
  headerStyle.titleColor = VornGlassTokens::textPrimary;
  header_ = new VornDisclosureHeader(headerStyle, this);
  header_->setObjectName(QStringLiteral("capsHeader"));
  connect(header_, &QAbstractButton::clicked, this, &VornAppBudgetEditorBlock::toggle);
  column->addWidget(header_);

  auto* content = new QWidget;
  auto* panelColumn = vorn::viewParts::column(content, 8);

  auto* fields = new QHBoxLayout;
  fields->setSpacing(8);
  // Label and field are references to the member pointers, so one helper fills both the daily and
  // the monthly pair. The equal stretch of 1 shares the row's width between them.
  const auto addField = [&](QLabel*& label, QLineEdit*& field, const char* name) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(3);
    label = textLabel(10.5, QFont::Medium, qColor(VornGlassTokens::textSecondary), content);
    stack->addWidget(label);
    field = capField(content);
    field->setObjectName(QString::fromLatin1(name));
    stack->addWidget(field);
    fields->addLayout(stack, 1);
  };
  addField(dailyLabel_, dailyField_, "dailyCap");
  addField(monthlyLabel_, monthlyField_, "monthlyCap");
  // textEdited fires for the user's edits but not for setText, so what refresh() writes into a
  // field is not sent back into uiState_. With textChanged, refresh() would re-enter itself.
  connect(dailyField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { uiState_.setDailyLimitText(text.toStdString()); });
  connect(monthlyField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { uiState_.setMonthlyLimitText(text.toStdString()); });
  panelColumn->addLayout(fields);

  // The danger colour is only a starting value: refresh() sets the colour together with each text,
  // as a notice is shown in the success colour.
  feedback_ = textLabel(11, QFont::Normal, qColor(VornGlassTokens::danger), content);
  feedback_->setObjectName(QStringLiteral("capsFeedback"));
  feedback_->setWordWrap(true);
  panelColumn->addWidget(feedback_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // Both buttons start without text because refresh() supplies it, which lets setLanguage() change
  // it later.
  save_ = new VornPrimaryButton(QString(), content);
  save_->setObjectName(QStringLiteral("saveCaps"));
  save_->setLeadingSpacing(5);
  connect(save_, &QAbstractButton::clicked, this, &VornAppBudgetEditorBlock::saveCaps);
  buttons->addWidget(save_);
  clear_ = new VornGlassButton(QString(), content);
  clear_->setObjectName(QStringLiteral("clearCaps"));
  connect(clear_, &QAbstractButton::clicked, this, &VornAppBudgetEditorBlock::clearCaps);
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  panelColumn->addLayout(buttons);

  panel_ = new VornGlassCard(10, 10, content, this);
  panel_->setObjectName(QStringLiteral("capsPanel"));
  column->addWidget(panel_);

  // Connected only now because refresh() writes to every widget pointer, and these have no value
  // until assigned above. The slot runs directly, so each uiState_ setter has redrawn the block by
  // the time it returns.
  connect(&uiState_, &VornBudgetEditorUIState::changed, this, &VornAppBudgetEditorBlock::refresh);
  // subscription_ is the last member declared and so the first destroyed, while the state and look
  // its callback uses still exist.
  subscription_ = std::make_unique<VornCreditsStoreSubscription>(store_, *this, [this] { refresh(); });
  refresh();
}

// Defined here and not in the header, where VornCreditsStoreSubscription is only declared:
// unique_ptr needs the complete type to delete it.
VornAppBudgetEditorBlock::~VornAppBudgetEditorBlock() = default;

void VornAppBudgetEditorBlock::setLanguage(VornLanguage language) {
  language_ = language;
  refresh();
}

// Only reads uiState_ and never sets it, so being connected to its changed signal cannot loop. It
// may be called at any time and as often as needed, since it rewrites the whole look.
void VornAppBudgetEditorBlock::refresh() {
  const VornBudgetEditorUIValues& state = uiState_.values();
  look_ = appBudgetEditor::present(state, store_->isSavingBudget(), store_->currentAppBudget(), language_);
  header_->setState(state.isExpanded, qs(look_.title), qs(look_.hint));
  panel_->setVisible(look_.showsPanel);
  dailyLabel_->setText(qs(look_.dailyLabel));
  monthlyLabel_->setText(qs(look_.monthlyLabel));
  for (QLineEdit* field : {dailyField_, monthlyField_}) {
    field->setPlaceholderText(qs(look_.placeholder));
  }
  dailyField_->setAccessibleName(qs(look_.dailyLabel));
  monthlyField_->setAccessibleName(qs(look_.monthlyLabel));
  showText(*dailyField_, state.dailyLimitText);
  showText(*monthlyField_, state.monthlyLimitText);
  // Without feedback the label is hidden and keeps its old text; the next feedback replaces text
  // and colour together.
  feedback_->setVisible(look_.feedback.has_value());
  if (look_.feedback) {
    feedback_->setText(qs(look_.feedback->text));
    setTextColor(*feedback_, qColor(look_.feedback->color));
  }
  save_->setLabel(qs(look_.saveText));
  save_->setAccessibleName(qs(look_.saveText));
  save_->setBusy(look_.saveShowsSpinner);
  save_->setEnabled(look_.saveEnabled);
  clear_->setVisible(look_.showsClear);
  clear_->setLabel(qs(look_.clearText));
  clear_->setAccessibleName(qs(look_.clearText));
  clear_->setEnabled(look_.clearEnabled);
}

// Only opening seeds the fields, so text typed but not saved is replaced on the next opening: with
// a cap of 50 in the account, an unsaved 80 is back to 50 after folding and reopening. The seeding
// comes before setExpanded(), so the panel appears already filled. hydrate() leaves the notice
// alone, hence the separate reset.
void VornAppBudgetEditorBlock::toggle() {
  if (!uiState_.values().isExpanded) {
    uiState_.hydrate(store_->currentAppBudget());
    uiState_.setSavedNotice(std::nullopt);
  }
  uiState_.setExpanded(!uiState_.values().isExpanded);
}

void VornAppBudgetEditorBlock::saveCaps() {
  // Both messages go first: present() prefers the error, so one left from an earlier attempt would
  // hide the notice of a successful save.
  uiState_.setValidationError(std::nullopt);
  uiState_.setSavedNotice(std::nullopt);
  const VornBudgetEditorUIValues& state = uiState_.values();
  const auto caps = appBudgetEditor::capsToSave(state.dailyLimitText, state.monthlyLimitText);
  // One invalid field stops the whole save; the valid one is not sent alone.
  if (!caps) {
    uiState_.setValidationError(appBudgetEditor::validationErrorText(language_));
    return;
  }
  // The callback may run after the block is gone. QPointer turns null when the widget is
  // destroyed, which a captured this would not.
  QPointer<VornAppBudgetEditorBlock> self(this);
  store_->saveAppBudget(std::nullopt, caps->daily, caps->monthly, std::nullopt, [self](bool saved) {
    if (saved && self) {
      // language_ is read when the answer arrives, so the notice follows a language change made
      // while the save was running.
      self->uiState_.setSavedNotice(appBudgetEditor::savedNoticeText(self->language_));
    }
  });
}

// The fields are emptied only once the store reports success; after a failed removal the typed
// text and messages stay as they were.
void VornAppBudgetEditorBlock::clearCaps() {
  QPointer<VornAppBudgetEditorBlock> self(this);
  store_->deleteAppBudget(std::nullopt, [self](bool deleted) {
    if (!deleted || !self) {
      return;
    }
    self->uiState_.setDailyLimitText(std::string());
    self->uiState_.setMonthlyLimitText(std::string());
    // A leftover input error would take the feedback line before the notice set next.
    self->uiState_.setValidationError(std::nullopt);
    self->uiState_.setSavedNotice(appBudgetEditor::removedNoticeText(self->language_));
  });
}

}  // namespace vorn

#include "moc_VornAppBudgetEditorBlock.cpp"
