#pragma once
// The application's icon for its windows: the sorvik emblem on its tile of
// the deep emerald ground, the picture the installed hicolor PNGs show.
// GUI thread.

class QWidget;

namespace sorvik {

// Gives `window` the application's icon without drawing it on the GUI
// thread: the nine pictures (up to 512 pixels) are drawn on a worker and
// the icon is set when they are back, if the window is still there. Drawn
// and handed to the window system before the window's first frame, they
// held that frame back by a fifth of its time (docs/benchmarks.md).
void setAppIconLater(QWidget& window);

}  // namespace sorvik
