#pragma once
// Makes a header row the window's title bar inside a window the window
// manager decorates: a press and drag on the header's empty background (its
// own surface, labels, pictures: nothing that takes clicks or focus) moves
// the window through the window system, and a double click there does what
// the desktop's title-bar preference says (maximise or restore, minimise, or
// nothing). The preference is read once on a pool thread; until it arrives
// a double click maximises, the default. It installs itself as an event
// filter of the header and lives as long as it. GUI thread only.

#include "VornKit/Design/VornUnifiedTitlebar.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <string>

class QWidget;

namespace vorn {

class VornTitlebarHeader : public QObject {
  Q_OBJECT

 public:
  // What the header does to its window; the defaults act on the real one.
  struct WindowActions {
    std::function<bool(QWidget& window)> startMove;  // false when the window system refuses
    std::function<void(QWidget& window)> zoom;       // maximise, or restore a maximised window
    std::function<void(QWidget& window)> minimize;
  };
  static WindowActions systemActions();

  // `readPreference` runs on a pool thread.
  explicit VornTitlebarHeader(QWidget& header,
                              std::function<std::string()> readPreference = defaultPreferenceReader(),
                              WindowActions actions = systemActions());

  static std::function<std::string()> defaultPreferenceReader();

  // The header's empty background at `position` (header coordinates).
  bool isEmptyBackground(QPoint position) const;
  VornTitlebarDoubleClick doubleClickAction() const { return doubleClick_; }
  bool hasPreference() const { return hasPreference_; }

 Q_SIGNALS:
  void preferenceRead();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& header_;
  WindowActions actions_;
  VornTitlebarDoubleClick doubleClick_ = VornTitlebarDoubleClick::zoom;
  bool hasPreference_ = false;
  bool pressed_ = false;
  QPoint pressAt_;
};

}  // namespace vorn
