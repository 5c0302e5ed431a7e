// The application as a user meets it, end to end: the application's own
// objects (as `sorvik` makes them) in a real window on a private X server
// (Xvfb), on a generated home in a temporary folder with HOME and every XDG
// folder inside it and a private session bus. The user opens every module
// from the sidebar and runs its scan from the toolbar, scans the home, drills
// into the disk map and out, keeps the oldest of each duplicate group, moves
// the rest to the Trash through the window's confirmation dialog, undoes it
// from the Edit menu, and switches the language to Turkish and back.
// Afterwards nothing outside the generated home has changed.
//
// Input goes to the real widgets through Qt's test input; every wait is on a
// condition with a deadline. The module-specific steps live in one table
// (moduleSteps): a panel that lands later gets its own steps there.

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/ConfirmationDialog.h"
#include "SorvikApp/Views/DiskBreakdownList.h"
#include "SorvikApp/Views/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/MainWorkspaceView.h"
#include "SorvikApp/Views/ModuleSidebar.h"
#include "SorvikApp/Views/SunburstDiskMapView.h"
#include "SorvikApp/Views/WorkspaceToolbar.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"
#include "support/FileFixtures.h"
#include "support/PrivateSessionBus.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using sorvik::testing::contentsOf;
using sorvik::testing::PrivateSessionBus;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

constexpr auto stepDeadline = std::chrono::seconds(30);

// An Xvfb server of the test's own; -displayfd reports the display number
// it chose, so two runs never meet on one display.
class PrivateXServer {
 public:
  PrivateXServer() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
      error_ = "no pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1600x1000x24"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
      ::close(pipe[0]);
      pid_ = -1;
      error_ = "Xvfb could not be started (scripts/install-deps installs it)";
      return;
    }
    std::string announced;
    char buffer[32];
    ssize_t got = 0;
    while (announced.find('\n') == std::string::npos && (got = ::read(pipe[0], buffer, sizeof buffer)) > 0) {
      announced.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    if (announced.find('\n') == std::string::npos || announced.front() == '\n') {
      error_ = "Xvfb did not report its display";
      return;
    }
    display_ = ":" + announced.substr(0, announced.find('\n'));
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

// Every entry below the roots: its kind, size and modification time, and for
// files below a root with `withBytes`, their bytes (the other roots are the
// real user's folders, whose contents the test does not read). Two equal
// snapshots mean nothing there changed.
using TreeSnapshot = std::map<std::string, std::string>;

struct SnapshotRoot {
  fs::path path;
  bool withBytes = false;
};

TreeSnapshot snapshot(const std::vector<SnapshotRoot>& roots) {
  TreeSnapshot entries;
  for (const auto& [root, withBytes] : roots) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error))) {
      entries[root.native()] = "absent";
      continue;
    }
    entries[root.native()] = "present";
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      const fs::file_status status = it->symlink_status(error);
      std::string entry = std::to_string(static_cast<int>(status.type()));
      const auto written = fs::last_write_time(it->path(), error);
      entry += " " + std::to_string(written.time_since_epoch().count());
      if (fs::is_regular_file(status)) {
        entry += " " + std::to_string(fs::file_size(it->path(), error));
        if (withBytes) {
          entry += " " + contentsOf(it->path());
        }
      }
      entries[it->path().native()] = std::move(entry);
    }
  }
  return entries;
}

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator() & 0xFF);
  }
  return bytes;
}

// The percent-decoded Path= of a .trashinfo file.
std::string trashInfoPath(const fs::path& info) {
  std::ifstream in(info);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Path=")) {
      return QUrl::fromPercentEncoding(QByteArray::fromStdString(line.substr(5))).toStdString();
    }
  }
  return {};
}

// The regular files below the folders: each file's bytes, or its size
// alone past 8 MiB (the large sparse files).
using FileContents = std::map<std::string, std::string>;

FileContents fileContents(const std::vector<fs::path>& folders) {
  FileContents files;
  for (const fs::path& folder : folders) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        files[entry.path().native()] = entry.file_size() > 8 * 1024 * 1024
                                            ? "size " + std::to_string(entry.file_size())
                                            : contentsOf(entry.path());
      }
    }
  }
  return files;
}

// Runs the event loop until `condition` holds; false when the deadline
// passed first.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = std::chrono::duration_cast<std::chrono::milliseconds>(stepDeadline)) {
  return QTest::qWaitFor(condition, static_cast<int>(deadline.count()));
}

class ApplicationEndToEndTest : public ::testing::Test {
 protected:
  // The generated home: what a user's home holds that the modules look at.
  void generateHome() {
    const auto file = [&](const fs::path& relative, const std::string& bytes) {
      const fs::path path = home / relative;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << bytes;
      return path;
    };
    // Caches and logs.
    for (int n = 0; n < 6; ++n) {
      file(".cache/thumbnails/large/thumb" + std::to_string(n) + ".png", randomBytes(6000, 100 + n));
      file(".cache/pip/http/entry" + std::to_string(n), randomBytes(5000, 200 + n));
    }
    file(".local/state/tally/log/tally.log", std::string(20000, 'l'));
    file(".cache/tally/logs/session.log", std::string(9000, 'k'));
    // A Trash that already holds an item from an earlier day.
    file(".local/share/Trash/files/old-note.txt", "thrown away earlier");
    file(".local/share/Trash/info/old-note.txt.trashinfo",
         "[Trash Info]\nPath=" + (home / "old-note.txt").native() + "\nDeletionDate=2026-01-02T03:04:05\n");
    // Projects with their dependencies, build output and environments.
    for (int n = 0; n < 12; ++n) {
      file("Projects/atlas/node_modules/package-" + std::to_string(n) + "/index.js", randomBytes(1500, 300 + n));
      file("Projects/forge/target/debug/deps/lib" + std::to_string(n) + ".rlib", randomBytes(2500, 400 + n));
      file("Projects/lens/.venv/lib/python3.11/site-packages/mod" + std::to_string(n) + ".py",
           randomBytes(800, 500 + n));
    }
    file("Projects/atlas/src/main.ts", "export const answer = 42;\n");
    file("Projects/forge/Cargo.toml", "[package]\nname = \"forge\"\n");
    // Duplicates: a pair and a triple, each copy with its own age.
    duplicates = {
        {"Documents/Thesis.pdf", "Downloads/Thesis (1).pdf"},
        {"Pictures/Holiday/IMG_0001.jpg", "Downloads/IMG_0001.jpg", "Desktop/IMG_0001 copy.jpg"},
    };
    unsigned seed = 600;
    for (const std::vector<std::string>& group : duplicates) {
      const std::string bytes = randomBytes(48 * 1024 + seed, seed);
      ++seed;
      int age = 0;
      for (const std::string& name : group) {
        const fs::path path = file(name, bytes);
        // The first of a group is the oldest: it is the one kept.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * (40 - 10 * age)));
        ++age;
      }
    }
    // Unique files beside them, and large old ones.
    file("Documents/Budget.ods", randomBytes(9000, 700));
    file("Music/Album/01 Opening.flac", randomBytes(70000, 701));
    unsigned largeSeed = 710;
    for (const char* name : {"Videos/Archive/2019 trip.mkv", "Downloads/installer-2020.iso"}) {
      const fs::path path = file(name, randomBytes(1024 * 1024, largeSeed++));
      fs::resize_file(path, 160ULL * 1024 * 1024);  // sparse beyond the first mebibyte
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 800));
    }
  }

  TemporaryFolder folder;
  fs::path home = folder / "home";
  fs::path elsewhere = folder / "elsewhere";
  std::vector<std::vector<std::string>> duplicates;
};

// What the journey hands a module's steps.
struct Journey {
  WorkspaceApplication& app;
  const fs::path& home;
  // The generated duplicate groups (paths below the home), oldest first.
  const std::vector<std::vector<std::string>>& duplicates;
};

// What a module's panel adds to the journey, beyond what every module has
// (the sidebar, the toolbar's scan, the panel shown): `steps` right after
// its panel shows; `selectForTrash`, where the module removes files, selects
// some in its panel and presses its Trash button, returning the paths that
// must move. The journey then confirms in the window's dialog, checks the
// Trash, undoes from the Edit menu and checks every byte is back.
struct ModuleSteps {
  CleanModuleTab tab;
  std::function<void(Journey&)> steps;
  std::function<std::set<std::string>(Journey&)> selectForTrash;
};

// The disk map: a click on a folder's row drills in (the breadcrumbs and the
// rows follow), Up drills back out.
QStringList breadcrumbs(const SunburstDiskMapView& panel) {
  QStringList names;
  for (const QAbstractButton* crumb : panel.breadcrumbButtons()) {
    names.append(crumb->text());
  }
  return names;
}

void diskMapSteps(Journey& journey) {
  auto* panel = qobject_cast<SunburstDiskMapView*>(journey.app.content().panel());
  ASSERT_NE(panel, nullptr) << "the Disk Map tab does not show the disk map panel";
  DiskBreakdownListView& list = *panel->breakdownList();
  ASSERT_TRUE(waitFor([&] { return list.model() != nullptr && list.model()->rowCount() > 0; }));
  const QStringList top = breadcrumbs(*panel);
  int projects = -1;
  for (int row = 0; row < list.model()->rowCount() && projects < 0; ++row) {
    if (list.model()->index(row, 0).data(Qt::AccessibleTextRole).toString().startsWith("Projects,")) {
      projects = row;
    }
  }
  ASSERT_GE(projects, 0) << "the home's Projects folder is not listed";
  list.scrollTo(list.model()->index(projects, 0));
  const QRect rect = list.visualRect(list.model()->index(projects, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
  ASSERT_TRUE(waitFor([&] { return breadcrumbs(*panel) != top; })) << "a click on a folder's row did not drill in";
  EXPECT_EQ(breadcrumbs(*panel).back(), "Projects") << breadcrumbs(*panel).join(" / ").toStdString();
  ASSERT_TRUE(panel->upButton()->isEnabled());
  QTest::mouseClick(panel->upButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return breadcrumbs(*panel) == top; })) << "Up did not drill out";
}

std::string listed(const auto& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += "\n  " + path;
  }
  return text;
}

// Duplicates: keep the oldest of each group; the others move.
std::set<std::string> selectDuplicates(Journey& journey) {
  CleanWorkspaceViewModel& vm = journey.app.viewModel();
  auto* panel = qobject_cast<DuplicatesWorkspaceView*>(journey.app.content().panel());
  if (panel == nullptr) {
    ADD_FAILURE() << "the duplicates panel is not the one these steps drive";
    return {};
  }
  std::set<std::string> expected;
  for (const std::vector<std::string>& group : journey.duplicates) {
    for (std::size_t n = 1; n < group.size(); ++n) {
      expected.insert((journey.home / group[n]).native());
    }
  }
  if (!waitFor([&] { return vm.duplicateGroups.get().size() >= journey.duplicates.size(); })) {
    ADD_FAILURE() << "the duplicate groups were not found";
    return {};
  }
  QTest::mouseClick(panel->keepOldestButton(), Qt::LeftButton);
  if (!waitFor([&] { return vm.selectedDuplicateURLs.get() == expected; })) {
    std::string groups;
    for (const DuplicateGroup& group : vm.duplicateGroups.get()) {
      groups += "\ngroup " + group.hash + listed(group.files);
    }
    ADD_FAILURE() << "keeping the oldest selected another set:" << listed(vm.selectedDuplicateURLs.get()) << groups;
    return {};
  }
  if (!waitFor([&] { return panel->trashButton()->isEnabled(); })) {
    ADD_FAILURE() << "the Trash button stays disabled";
    return {};
  }
  QTest::mouseClick(panel->trashButton(), Qt::LeftButton);
  return expected;
}

const std::vector<ModuleSteps>& moduleSteps() {
  static const std::vector<ModuleSteps> table{
      {CleanModuleTab::diskMap, diskMapSteps, nullptr},
      {CleanModuleTab::duplicates, nullptr, selectDuplicates},
  };
  return table;
}

// Chooses a language as a user does: a click on the toolbar's language
// button opens its menu, a click on the entry chooses.
void chooseLanguageFromMenu(MainWorkspaceView& content, const QString& entry) {
  QTest::mouseClick(content.toolbar().languageButton(), Qt::LeftButton);
  QMenu* menu = nullptr;
  ASSERT_TRUE(waitFor([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->isVisible();
  })) << "the language menu did not open";
  QAction* chosen = nullptr;
  QStringList entries;
  for (QAction* action : menu->actions()) {
    entries << action->text();
    if (chosen == nullptr && action->text().startsWith(entry)) {
      chosen = action;
    }
  }
  ASSERT_NE(chosen, nullptr) << "no entry " << entry.toStdString() << " in " << entries.join(", ").toStdString();
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
  ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); })) << "the language menu stayed open";
}

TEST_F(ApplicationEndToEndTest, AUserScansCleansDuplicatesUndoesAndSwitchesLanguage) {
  generateHome();
  // Beside the home: a folder that shares a duplicate with it, and the
  // places the application would write to if it ignored HOME and XDG.
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "Thesis copy.pdf", std::ios::binary) << contentsOf(home / duplicates[0][0]);
  std::ofstream(elsewhere / "notes.txt") << "not in the home";
  const char* realHomeVariable = ::getenv("HOME");
  std::vector<SnapshotRoot> outside{{elsewhere, true},
                                    {realHomeVariable != nullptr ? realHomeVariable : "/nonexistent", true}};
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr) {
    const fs::path userHome = user->pw_dir;
    for (const char* place : {".local/share/Trash", ".config/Sorvik", ".cache/Sorvik", ".local/share/Sorvik",
                              ".config/sorvik", ".cache/sorvik", ".local/share/sorvik"}) {
      outside.push_back({userHome / place, false});
    }
  }
  const TreeSnapshot before = snapshot(outside);

  PrivateXServer server;
  ASSERT_TRUE(server.error().empty()) << server.error();
  ScopedEnvironment environment[] = {
      {"HOME", home.native()},
      {"XDG_CONFIG_HOME", (home / ".config").native()},
      {"XDG_DATA_HOME", (home / ".local/share").native()},
      {"XDG_CACHE_HOME", (home / ".cache").native()},
      {"XDG_STATE_HOME", (home / ".local/state").native()},
      {"DISPLAY", server.display()},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"XDG_SESSION_TYPE", "x11"},
      {"QT_QPA_PLATFORM", "xcb"},
  };
  const fs::path runtimeFolder = home / ".runtime";
  fs::create_directories(runtimeFolder);
  fs::permissions(runtimeFolder, fs::perms::owner_all);
  // The session bus the desktop gives the application (notifications, the
  // tray, the keychain), a private one here.
  PrivateSessionBus bus;
  ASSERT_EQ(bus.unavailableReason(), "");
  // The bus takes the runtime folder away (no other bus is found through
  // it); the application gets the home's own back, or Qt would make one in
  // /tmp.
  const ScopedEnvironment runtime("XDG_RUNTIME_DIR", runtimeFolder.native());

  vorn::setApplicationName("Sorvik");
  int argc = 1;
  char name[] = "sorvik";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ApplicationShell::nameApplication();
  ApplicationShell::applyDarkStyle();
  {
    auto app = std::make_unique<WorkspaceApplication>();
    MainWindow& window = app->shell().mainWindow();
    MainWorkspaceView& content = app->content();
    CleanWorkspaceViewModel& vm = app->viewModel();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitFor([&] { return !vm.volumes.get().empty(); })) << "the volumes were never listed";

    // The home, opened as the command line opens it; the background pass
    // finds the duplicates after the scan.
    app->shell().openPaths({home.native()});
    ASSERT_TRUE(waitFor([&] {
      return vm.diskScanResult.get().has_value() && !vm.isScanning.get() &&
             !vm.isAnalyzingDuplicatesInBackground.get();
    })) << "the scan of the home did not finish";
    ASSERT_EQ(vm.diskScanResult.get()->root.path(), home.native());
    const auto waitIdle = [&] {
      return waitFor([&] {
        return !vm.isScanning.get() && !vm.isAnalyzingDuplicatesInBackground.get() && !vm.isRunningSmartCare.get();
      });
    };

    Journey journey{*app, home, duplicates};
    // Every module from the sidebar: its panel is shown, the toolbar's scan
    // command runs for it and ends, then the module's own steps.
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      SidebarTabButton* button = content.sidebar().tabButton(tab);
      SCOPED_TRACE(button->title().toStdString());
      QTest::mouseClick(button, Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return content.panelTab() == tab && content.panel() != nullptr; }));
      EXPECT_EQ(vm.selectedTab.get(), tab);
      EXPECT_TRUE(button->isSelectedTab());
      ASSERT_TRUE(waitFor([&] { return content.panel()->isVisible(); }));
      QAbstractButton* rescan = content.toolbar().control(ToolbarControl::rescan);
      ASSERT_NE(rescan, nullptr);
      // The shredder's scan command asks for files in a file dialog: its
      // queue is filled another way.
      if (tab != CleanModuleTab::shredder && rescan->isEnabled()) {
        QTest::mouseClick(rescan, Qt::LeftButton);
        ASSERT_TRUE(waitIdle()) << "the module's scan did not end";
      }
      for (const ModuleSteps& row : moduleSteps()) {
        if (row.tab == tab && row.steps) {
          row.steps(journey);
        }
      }
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }

    // Each module that removes files: its selection goes to the Trash
    // through the window's confirmation, the Trash holds each file with its
    // .trashinfo, nothing else of the user's files changed, and the Edit
    // menu's undo puts every file back byte for byte.
    const std::vector<fs::path> userFolders{home / "Desktop", home / "Documents", home / "Downloads",
                                            home / "Music",   home / "Pictures",  home / "Projects",
                                            home / "Videos"};
    const fs::path trash = home / ".local/share/Trash";
    QAction* undo = window.menus().action("edit.undoLastCleanup");
    ASSERT_NE(undo, nullptr);
    for (const ModuleSteps& row : moduleSteps()) {
      if (!row.selectForTrash) {
        continue;
      }
      SCOPED_TRACE(content.sidebar().tabButton(row.tab)->title().toStdString() + ", move to the Trash and undo");
      QTest::mouseClick(content.sidebar().tabButton(row.tab), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return content.panelTab() == row.tab && content.panel() != nullptr; }));
      const FileContents before = fileContents(userFolders);
      const std::set<std::string> expected = row.selectForTrash(journey);
      ASSERT_FALSE(expected.empty());
      ConfirmationDialog& dialog = content.trashDialog();
      ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); })) << "no confirmation was asked";
      EXPECT_TRUE(dialog.confirmButton()->text().startsWith(
          QStringLiteral("Move %1 Item(s) to Trash").arg(expected.size())))
          << dialog.confirmButton()->text().toStdString();
      QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return !dialog.isVisible() && !vm.isTrashing.get() && vm.canUndoLastCleanup(); }))
          << "the move to the Trash did not end";

      std::map<std::string, fs::path> trashedAs;
      for (const fs::directory_entry& info : fs::directory_iterator(trash / "info")) {
        trashedAs[trashInfoPath(info.path())] = trash / "files" / info.path().stem();
      }
      const FileContents moved = fileContents(userFolders);
      for (const auto& [path, bytes] : before) {
        if (!expected.contains(path)) {
          EXPECT_TRUE(moved.contains(path) && moved.at(path) == bytes) << "changed without being chosen: " << path;
          continue;
        }
        EXPECT_FALSE(fs::exists(path)) << path;
        ASSERT_TRUE(trashedAs.contains(path)) << "no .trashinfo names " << path;
        EXPECT_EQ(contentsOf(trashedAs[path]), bytes) << path;
      }

      ASSERT_TRUE(waitFor([&] { return undo->isEnabled(); })) << "the Edit menu's undo stays disabled";
      undo->trigger();
      ASSERT_TRUE(waitFor([&] { return !vm.isRestoringTrash.get() && !vm.canUndoLastCleanup(); }))
          << "the undo did not end";
      EXPECT_EQ(fileContents(userFolders), before) << "the undo did not put every file back as it was";
      for (const std::string& path : expected) {
        EXPECT_FALSE(fs::exists(trashedAs[path])) << "left in the Trash: " << trashedAs[path];
      }
    }
    // The item the Trash held before is still there.
    EXPECT_EQ(contentsOf(trash / "files/old-note.txt"), "thrown away earlier");
    EXPECT_TRUE(fs::exists(trash / "info/old-note.txt.trashinfo"));

    // Turkish and back, from the toolbar's language menu.
    const QString englishTitle = content.sidebar().tabButton(CleanModuleTab::diskMap)->title();
    const QString englishUndo = undo->text();
    chooseLanguageFromMenu(content, QStringLiteral("Türkçe"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] {
      return content.sidebar().tabButton(CleanModuleTab::diskMap)->title() == "Disk Haritası" &&
             undo->text() == "Son Temizliği Geri Al (Çöpten Geri Yükle)" &&
             window.windowTitle() == MainWindow::title(vorn::VornLanguage::tr);
    })) << "the window did not follow the switch to Turkish";
    chooseLanguageFromMenu(content, QStringLiteral("English"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] {
      return content.sidebar().tabButton(CleanModuleTab::diskMap)->title() == englishTitle &&
             undo->text() == englishUndo && window.windowTitle() == MainWindow::title(vorn::VornLanguage::en);
    })) << "the window did not come back to English";

    window.close();
    app.reset();
    finishBackgroundWork();
  }

  const TreeSnapshot after = snapshot(outside);
  for (const auto& [path, entry] : after) {
    const auto was = before.find(path);
    EXPECT_TRUE(was != before.end() && was->second == entry) << "changed outside the home: " << path;
  }
  for (const auto& [path, entry] : before) {
    EXPECT_TRUE(after.contains(path)) << "removed outside the home: " << path;
  }
}

}  // namespace
}  // namespace sorvik
