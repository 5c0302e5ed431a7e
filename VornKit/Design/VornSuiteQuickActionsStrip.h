#pragma once
// A row of chips through which a suite member drives three siblings (the
// memory, process-killer and sensors applications) without leaving its own
// window. A sibling's chips show only when its tool or application is there
// and it is not the host itself; with nothing to offer the strip is hidden
// and takes no space. Which siblings are there is asked off the GUI thread
// when the strip is built and each time it is shown again; the chips follow
// the answer. Each chip runs its command (or opens the sibling's screen) on
// a pool thread and hands the outcome to the host as one line of text, in
// the order the commands finish; the GUI thread never waits. The strip keeps
// no state of its own beyond what it was given. GUI thread only.

#include "VornKit/Design/VornSuiteActions.h"
#include "VornKit/Design/VornSuiteWidgetPresenters.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace vorn {

class VornSuiteQuickActionsStrip : public QWidget {
  Q_OBJECT

 public:
  // Each outcome's message, and whether the action succeeded: the host says
  // a failure as one.
  using Feedback = std::function<void(const std::string& message, bool succeeded)>;

  VornSuiteQuickActionsStrip(VornSuiteApp currentApp, std::optional<int64_t> frozenAppCount,
                             std::optional<int64_t> problematicCount, VornLanguage language, bool compact,
                             Feedback onFeedback = {}, VornSuiteActions actions = VornSuiteActions::system(),
                             QWidget* parent = nullptr);

  // New counts or a new language; the chips are laid out again.
  void setInputs(std::optional<int64_t> frozenAppCount, std::optional<int64_t> problematicCount,
                 VornLanguage language);
  // Asks again, off the GUI thread, which siblings are there.
  void refreshPresence();

  // What the strip shows now, in display order.
  const std::vector<VornSuiteChip>& chips() const { return chips_; }
  QAbstractButton* chipButton(VornSuiteCommandKind kind) const;
  bool isCompact() const { return compact_; }
  // Rounds the full form's background (the host's clipping); square by default.
  void setBackgroundCornerRadius(double radius);

 Q_SIGNALS:
  // The chips were laid out again (after a presence answer or new inputs).
  void chipsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void run(const VornSuiteChip& chip);

  VornSuiteApp currentApp_;
  VornSuiteStripInput input_;
  Feedback onFeedback_;
  VornSuiteActions actions_;
  bool compact_;
  std::vector<VornSuiteApp> present_;  // the last answer
  bool askedOnce_ = false;
  bool presencePending_ = false;  // a question on its way
  bool showingChips_ = false;     // the strip shows itself: no new question
  double cornerRadius_ = 0;
  std::vector<VornSuiteChip> chips_;
  class VornFlowLayout* flow_ = nullptr;
  QWidget* header_ = nullptr;  // the full form's symbol and title
  QLabel* headerTitle_ = nullptr;
  std::vector<QAbstractButton*> buttons_;
};

}  // namespace vorn
