#pragma once
// A small capsule showing the running version: "v1.1.2", or "v1.1.2 (107)"
// with the build. Monospaced semibold 10-pixel text in the theme's secondary
// text colour, padded 7 pixels left and right and 2.5 pixels above and below,
// on a capsule filled with the raised-surface token and outlined inside its
// edge by a 1-pixel hairline border. Its size follows its text; squeezed
// narrower by its layout, the text ends in an ellipsis ("v1.…"), down to the
// ellipsis alone.

#include "VornKit/System/VornAppVersion.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace vorn {

class VornVersionBadge : public QWidget {
  Q_OBJECT

 public:
  explicit VornVersionBadge(VornAppVersion version, bool showBuild = false, QWidget* parent = nullptr);

  const VornAppVersion& version() const { return version_; }
  bool showBuild() const { return showBuild_; }
  void setVersion(VornAppVersion version, bool showBuild);

  // The text shown: the version's tag, or its detailed form with the build.
  QString text() const;
  // The font of the text.
  static QFont badgeFont();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text as it fits the capsule's width now.
  QString shownText() const;

  static constexpr double horizontalPadding = 7.0;
  static constexpr double verticalPadding = 2.5;
  static constexpr double borderWidth = 1.0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VornAppVersion version_;
  bool showBuild_;
};

}  // namespace vorn
