#pragma once
// The window's toast layer: the view model's current toast as the kit's
// toast banner, at the bottom centre of the window, its capsule 18 pixels
// above its edge (the banner's shadow reaches below that). A newer toast
// replaces the shown one; the view model clears it (4.2 seconds after it was
// shown), never this layer. The text is in the interface language shown: a
// toast on screen when the language changes is shown again in the new one.
// GUI thread only.

#include "VornKit/Localization/VornLanguage.h"

#include <QWidget>

#include <optional>
#include <string>

namespace vorn {
class VornToastBanner;
}

namespace sorvik {

class CleanWorkspaceViewModel;

class ToastLayer : public QWidget {
  Q_OBJECT

 public:
  explicit ToastLayer(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  // Reads the toast; the window calls it on every refresh and places the
  // layer in its rectangle with place().
  void sync();
  // Takes the banner's size at the bottom centre of `window`.
  void place(const QRect& window);

  vorn::VornToastBanner* banner() const { return banner_; }
  QString text() const;
  bool isError() const;

  static constexpr int bottomMargin = 18;

 private:
  CleanWorkspaceViewModel& viewModel_;
  vorn::VornToastBanner* banner_ = nullptr;
  std::string shownId_;
  std::optional<vorn::VornLanguage> shownLanguage_;
};

}  // namespace sorvik
