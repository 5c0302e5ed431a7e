#pragma once
// A glass card for a memory panel that shows the virtual-memory summary it
// was given: a header with state badges and the buttons that command the
// memory sibling (Smart Offload, Thaw, Disk Lab), a physical-memory gauge, a
// virtual-memory gauge and four stat tiles (swap, disk pools, virtual disk,
// RAM disk and frozen applications). It reads no files: the host passes
// each new summary in. Whether the memory sibling is there is asked off the
// GUI thread when the card is built and each time it is shown again; the
// buttons run their commands on a pool thread and hand each outcome to the
// host as one line of text, even when the card is gone by then. GUI thread
// only.

#include "VornKit/Design/VornSuiteActions.h"
#include "VornKit/Design/VornSuiteWidgetPresenters.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>

class QVBoxLayout;

namespace vorn {

class VornVirtualMemoryGaugeCard : public QWidget {
  Q_OBJECT

 public:
  // Each command's message, and whether it succeeded: the host says a
  // failure as one.
  using Feedback = std::function<void(const std::string& message, bool succeeded)>;

  VornVirtualMemoryGaugeCard(VornVirtualMemorySummary summary, VornLanguage language, VornColor accentColor,
                             VornSuiteApp sourceApp, Feedback onFeedback = {},
                             VornSuiteActions actions = VornSuiteActions::system(), QWidget* parent = nullptr);

  void setSummary(VornVirtualMemorySummary summary, VornLanguage language);
  // Asks again, off the GUI thread, whether the memory sibling is there.
  void refreshPresence();

  const VornVirtualMemoryCardLook& look() const { return look_; }
  QAbstractButton* actionButton(VornSuiteCommandKind kind) const;
  // Whether the header stands in one row (else badges above the buttons).
  bool headerInOneRow() const;

 Q_SIGNALS:
  void lookChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void press(const VornMemoryCardButton& button);

  VornVirtualMemorySummary summary_;
  VornLanguage language_;
  VornColor accent_;
  VornSuiteApp sourceApp_;
  Feedback onFeedback_;
  VornSuiteActions actions_;
  VornMemorySiblingPresence presence_;
  bool askedOnce_ = false;
  VornVirtualMemoryCardLook look_;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  class HeaderArrangement* header_ = nullptr;
  std::vector<std::pair<VornSuiteCommandKind, QAbstractButton*>> buttons_;
};

}  // namespace vorn
