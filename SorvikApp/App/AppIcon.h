#pragma once
// The application's emblem for its windows: an emerald pie chart with one
// slice set apart, the picture of the installed sorvik.svg. GUI thread.

#include <QIcon>

namespace sorvik {

QIcon appIcon();

}  // namespace sorvik
