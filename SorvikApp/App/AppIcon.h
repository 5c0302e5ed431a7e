#pragma once
// The application's icon for its windows: the sorvik emblem on its tile of
// the deep emerald ground, the picture the installed hicolor PNGs show.
// GUI thread.

class QWidget;

namespace sorvik {

// The largest picture of the window icon, in pixels.
inline constexpr int windowIconLargestSize = 128;

// Gives `window` the application's icon without drawing it on the GUI
// thread: the pictures of the theme's sizes up to windowIconLargestSize are
// drawn on a worker and the icon is set when they are back, if the window is
// still there. Drawn and handed to the window system before the window's
// first frame, they held that frame back by a fifth of its time
// (docs/benchmarks.md).
void setAppIconLater(QWidget& window);

}  // namespace sorvik
