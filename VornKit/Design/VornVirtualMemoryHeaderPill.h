#pragma once
// A small capsule for a window header that shows the virtual-memory summary
// it was given: a status dot, an icon and a one-line title (VM: Pool 8.00 GB
// + Swap 1.20 GB), shortened with an ellipsis where the header gives it less
// room than it asks for (its tooltip and accessible name keep it whole). A
// click runs the host's action, or brings up the memory sibling when the
// host gave none. It reads no files: the host passes each new summary in.
// GUI thread only.

#include "VornKit/Design/VornSuiteWidgetPresenters.h"

#include <QAbstractButton>

#include <functional>

namespace vorn {

class VornVirtualMemoryHeaderPill : public QAbstractButton {
  Q_OBJECT

 public:
  VornVirtualMemoryHeaderPill(VornVirtualMemorySummary summary, VornLanguage language,
                              std::function<void()> onTap = {}, QWidget* parent = nullptr);

  void setSummary(VornVirtualMemorySummary summary, VornLanguage language);
  const VornVirtualMemoryPillLook& look() const { return look_; }
  QSize sizeHint() const override;
  // The dot, the icon and an ellipsis.
  QSize minimumSizeHint() const override;
  // The title as drawn at the pill's width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VornVirtualMemoryPillLook look_;
  std::function<void()> onTap_;
};

}  // namespace vorn
