#pragma once
// The progress of the memory sibling's smart RAM offload, from the one
// record it publishes: status (spinner or seal), step badge, phase title,
// byte progress, percentage, a bar, the detail line and, in the full
// layout, the four step pills; a cancel button while the run goes on and a
// dismiss button afterwards, each only when the host supplies the action.
// Stateless: it shows the record it was built with. GUI thread only.

#include "VornKit/Design/VornSuiteWidgetPresenters.h"

#include <QWidget>

#include <functional>

namespace vorn {

class VornOffloadProgressBanner : public QWidget {
  Q_OBJECT

 public:
  VornOffloadProgressBanner(TindleOffloadLiveProgress progress, VornLanguage language, bool compact,
                            std::function<void()> onCancel = {}, std::function<void()> onDismiss = {},
                            QWidget* parent = nullptr);

  const VornOffloadBannerLook& look() const { return look_; }
  // The step pills' grid takes columns of at least this width.
  static constexpr int pillMinimumWidth = 135;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VornOffloadBannerLook look_;
  bool compact_;
};

}  // namespace vorn
