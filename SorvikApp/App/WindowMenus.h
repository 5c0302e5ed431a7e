#pragma once
// Who puts the workspace's menus into the main window's menu bar: the window
// itself (tests, tools), or the kit's launcher, which the application starts
// through (MainWindow::installMenus).

namespace sorvik {

enum class WindowMenus { builtByWindow, installedByLauncher };

}  // namespace sorvik
