#pragma once
// The keyboard focus ring of the suite's windows, drawn in one place for
// every control: a two-pixel rounded line in the focus token just outside
// what has the focus. `paint` draws it; the application's style
// (VornFocusRingStyle) draws it where Qt's own widgets ask for a focus
// rectangle (an item view's current item); and one VornFocusRingTracker per
// application keeps a frame around whichever widget has the keyboard focus,
// the kit's painted controls included, so no control draws a ring of its
// own. An item view that has rows shows the ring on its current item
// instead. The ring shows once the focus moves by the keyboard (or by the
// program) and hides after a click gives the focus, until the next key:
// a click needs no pointer to where it went. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QIcon>
#include <QProxyStyle>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

class QApplication;
class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace vorn {

namespace focusRing {

inline constexpr double lineWidth = 2;
// How far outside a widget its ring lies (the line included).
inline constexpr int margin = 3;

QColor color();
// Draws the ring just outside `around` (its line starts one pixel out),
// rounded by `radius` (plus the offset) at its corners.
void paint(QPainter& painter, const QRectF& around, double radius);

}  // namespace focusRing

// Fusion, with the focus rectangle Qt's widgets and item delegates ask for
// drawn as the ring. Owns its base style.
//
// The overflow buttons of menu bars and tool bars show Fusion's own
// pictures, read with Qt's built-in PNG reader: Fusion hands them over by
// file, and a picture read by file first has every image-format plugin
// loaded and asked whether it reads PNG, which at start-up (the window's
// menu bar makes its overflow button at once) loaded nine plugins and
// eight libraries of codecs before the first frame.
//
// Every standard icon is made once (for each direction and icon theme) and
// handed out again from then on: Fusion reads each one's pictures afresh
// on every request, and a file dialog asks for a dozen of them as it is
// made. An icon handed out is looked up in the icon theme only when it is
// first drawn, measured or asked whether it is empty: a dialog made takes
// icons it shows only at its first frame, and some it never shows. Those
// a file dialog asks for can be looked up ahead, one in each turn of the
// event loop (`lookUpFileDialogIcons`), so that the first dialog finds
// them ready.
class VornFocusRingStyle : public QProxyStyle {
  Q_OBJECT

 public:
  VornFocusRingStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

  // Looks up, `after` from now, the icons a file dialog asks for in the
  // application's direction and icon theme, one in each turn of the event
  // loop with its picture at the small icon size read, until all are ready.
  // Calling it again while they are being looked up changes nothing.
  void lookUpFileDialogIcons(std::chrono::milliseconds after);
  // How many of those are still to be looked up (none before the first
  // call and after the last one is ready).
  std::size_t fileDialogIconsToLookUp() const { return toLookUp_.size(); }

 private:
  class LazyIconEngine;
  struct IconKey {
    StandardPixmap icon;
    bool rightToLeft;
    QString theme;
    friend bool operator<(const IconKey& left, const IconKey& right) {
      return std::tie(left.icon, left.rightToLeft, left.theme) <
             std::tie(right.icon, right.rightToLeft, right.theme);
    }
  };
  QIcon makeStandardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const;
  void lookUpNextFileDialogIcon();

  mutable std::map<IconKey, QIcon> icons_;
  std::vector<StandardPixmap> toLookUp_;
  QTimer lookUpTimer_;
};

class VornFocusRingFrame;

class VornFocusRingTracker : public QObject {
  Q_OBJECT

 public:
  // Installs the style and one tracker on the application (once; later
  // calls return the same tracker).
  static VornFocusRingTracker& install(QApplication& application);
  // Takes its frame away; the style stays.
  ~VornFocusRingTracker() override;

  // The widget the ring is shown around now, if any.
  QWidget* ringedWidget() const;
  // Whether rings show now (not since a click gave the focus): what an item
  // view asks before it rings its current item. True without a tracker.
  static bool showsRings();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit VornFocusRingTracker(QObject* parent);
  static QPointer<VornFocusRingTracker>& instance();
  void follow(QWidget* widget);

  QPointer<VornFocusRingFrame> frame_;
  bool visible_ = true;
};

}  // namespace vorn
