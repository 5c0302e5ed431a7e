#pragma once
// The application's icon for its windows: the sorvik emblem on its tile of
// the deep emerald ground, the picture the installed hicolor PNGs show.
// GUI thread.

#include <QIcon>

namespace sorvik {

QIcon appIcon();

}  // namespace sorvik
