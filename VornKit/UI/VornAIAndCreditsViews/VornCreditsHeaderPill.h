#pragma once
// The credits pill of a window's toolbar: a capsule with the account's
// health dot, the available credits ("Credits" while no account is
// connected) and a warning badge, with a tooltip that explains it. A click
// opens the credits wallet below it and the next click (or a click
// elsewhere) closes it. Each time the pill comes on screen it asks the store
// to refresh data older than five minutes. It follows the store and, without
// a language of its own, the interface language. GUI thread only.
//
// A toolbar hosts it as it is: `new VornCreditsHeaderPill(store, accent,
// std::nullopt, toolbar)`; it keeps its own width.

#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Platform/UrlOpener.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornLanguageAwareUIState.h"

#include <QAbstractButton>
#include <QColor>

#include <memory>
#include <optional>
#include <string>

namespace vorn {

class VornCreditsAccountStore;
class VornCreditsStoreSubscription;
class VornCreditsWalletPopup;

class VornCreditsHeaderPill : public QAbstractButton {
  Q_OBJECT

 public:
  VornCreditsHeaderPill(std::shared_ptr<VornCreditsAccountStore> store, const QColor& accentColor,
                        std::optional<VornLanguage> language, std::shared_ptr<UrlOpener> urlOpener = nullptr,
                        QWidget* parent = nullptr);
  ~VornCreditsHeaderPill() override;

  VornLanguage language() const;
  VornCreditsHeaderPillUIState& uiState() { return uiState_; }
  // Redraws from the store now (the store's changes arrive one turn later).
  void refresh();

  // What is shown now.
  const QString& pillLabel() const { return label_; }
  const QString& tooltipText() const { return tooltip_; }
  QColor dotColor() const;
  QColor borderColor() const;
  bool showsBadge() const { return showsBadge_; }
  QColor badgeColor() const;
  VornCreditsWalletPopup* popup() const { return popup_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double dotDiameter = 7;
  static constexpr double itemSpacing = 5;
  static constexpr double horizontalPadding = 9;
  static constexpr double verticalPadding = 4.5;
  static constexpr int badgeSide = 11;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void togglePopover();
  void presentationChanged(bool presented);

  std::shared_ptr<VornCreditsAccountStore> store_;
  QColor accentColor_;
  std::optional<VornLanguage> languageOverride_;
  std::shared_ptr<UrlOpener> urlOpener_;
  VornCreditsHeaderPillUIState uiState_;

  VornCreditsAccountSnapshot account_;
  QString label_;
  QString tooltip_;
  bool showsBadge_ = false;
  VornCreditsWalletPopup* popup_ = nullptr;

  std::unique_ptr<VornCreditsStoreSubscription> subscription_;
};

}  // namespace vorn
