#include "SorvikApp/App/AppIcon.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"
#include "VornKit/Platform/DesktopEntryFile.h"

#include "support/FileFixtures.h"

#include <QIcon>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace sorvik {
namespace {

const std::filesystem::path resources = std::filesystem::path(SORVIK_TESTS_SOURCE_DIR) / "../SorvikApp/Resources";

// The entry `cmake --install` puts into share/applications: the desktop
// starts sorvik with the chosen files and folders as URLs and offers it for
// folders.
TEST(DesktopEntryTest, StartsSorvikWithURLsAndOpensFolders) {
  const vorn::DesktopEntryFile entry(sorvik::testing::contentsOf(resources / "sorvik.desktop"));
  ASSERT_TRUE(entry.hasEntryGroup());
  EXPECT_EQ(entry.value("Type"), "Application");
  EXPECT_EQ(entry.value("Exec"), "sorvik %U");
  EXPECT_EQ(entry.value("MimeType"), "inode/directory;");
  EXPECT_EQ(entry.value("Icon"), "sorvik");
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_TRUE(std::filesystem::is_regular_file(resources / "icons/hicolor" / folder / "apps/sorvik.png")) << folder;
  }
  // Matches the window's class, so the desktop ties the window to the entry.
  EXPECT_EQ(entry.value("StartupWMClass"), "sorvik");
}

// The window's icon carries the theme's small sizes only: every window the
// application makes hands its icon to the X server (a dialog takes its
// parent's), and the 256 and 512 pixel pictures alone are 1.3 MB of it. The
// launchers read those from the installed theme (above).
TEST(DesktopEntryTest, TheWindowIconCarriesTheThemesSmallSizesOnly) {
  testing::qtApplication();
  QWidget window;
  setAppIconLater(window);
  sorvik::testing::WorkspaceTestBed::deliverUntil([&] { return !window.windowIcon().availableSizes().isEmpty(); });
  QList<int> sides;
  for (const QSize size : window.windowIcon().availableSizes()) {
    sides.append(size.width());
  }
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, (QList<int>{16, 22, 24, 32, 48, 64, 128}));
}

TEST(DesktopEntryTest, PassesTheDesktopsOwnCheck) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps brings it)";
  }
  const std::string command = "desktop-file-validate '" + (resources / "sorvik.desktop").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace sorvik
