// The application as a user meets it, end to end: the application's own
// objects (as `sorvik` makes them) in a real window on a private X server
// (Xvfb), on a generated home in a temporary folder with HOME and every XDG
// folder inside it and a private session bus. The user opens every module
// from the sidebar and runs its scan from the toolbar, scans the home, drills
// into the disk map and out, finds the similar photos, sees the Flatpak
// application and the AppImage listed, shreds a dropped file, exports the
// JSON audit and reads it back, moves the safe junk and the duplicates to
// the Trash through the window's confirmation dialog, undoes each from the
// Edit menu (the duplicate groups are listed again), and switches the
// language to Turkish (every module and sheet again) and back. Afterwards nothing outside the generated home has
// changed. With SORVIK_GALLERY_DIR set the run saves a picture of every
// module and sheet in both languages there (scripts/gallery).
//
// Input goes to the real widgets through Qt's test input; every wait is on a
// condition with a deadline. The module-specific steps live in one table
// (moduleSteps): a panel that lands later gets its own steps there.

#include "SorvikApp/App/ApplicationMenus.h"
#include "SorvikApp/App/ApplicationShell.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/TrayIcon.h"
#include "SorvikApp/App/WorkspaceApplication.h"
#include "SorvikApp/Support/QuickLookPreviewController.h"
#include "SorvikApp/Support/UtilityPriority.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Applications/AppLeftoverUninstallerView.h"
#include "SorvikApp/Views/Applications/ApplicationsCenterView.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"
#include "SorvikApp/Views/DiskMap/SunburstDiskMapView.h"
#include "SorvikApp/Views/Duplicates/DuplicateGroupList.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeView.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspaceView.h"
#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"
#include "SorvikApp/Views/Frame/ModuleSidebar.h"
#include "SorvikApp/Views/Frame/SettingsAndIgnoreSheetView.h"
#include "SorvikApp/Views/Frame/WorkspaceSheets.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikApp/Views/Junk/SystemJunkView.h"
#include "SorvikApp/Views/Shared/ConfirmationDialog.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikApp/Views/Tools/FileShredderView.h"
#include "SorvikApp/Views/Tools/VadUdaraView.h"
#include "SorvikCore/Uninstaller/AppFixtures.h"  // the tests' Flatpak fixture
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"
#include "SorvikUI/support/ScreenPictures.h"
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Vision/SyntheticImages.h"      // the tests' generated photos
#include "VornKit/Vision/VornImage.h"
#include "support/FileFixtures.h"
#include "support/GuiThreadFileWatch.h"
#include "support/PrivateSessionBus.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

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
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sorvik {
namespace {

namespace fs = std::filesystem;
using sorvik::testing::contentsOf;
using sorvik::testing::randomBytes;
namespace guiThreadFileWatch = sorvik::testing::guiThreadFileWatch;
using sorvik::testing::PrivateSessionBus;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

constexpr auto stepDeadline = std::chrono::seconds(30);

// An Xvfb server of the test's own; -displayfd reports the display number
// it chose, so two runs never meet on one display. The gallery's run draws
// on the display SORVIK_GALLERY_DISPLAY names instead (scripts/gallery
// starts it with a window manager, so that the window is framed as on a
// user's desktop).
class PrivateXServer {
 public:
  PrivateXServer() {
    if (const char* given = ::getenv("SORVIK_GALLERY_DISPLAY"); given != nullptr && *given != '\0') {
      display_ = given;
      return;
    }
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
    // Nothing else of the test's: a server left running by a test process
    // that crashed must not hold the pipe its death test waits on.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    std::vector<std::string> arguments{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"};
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

// What the desktop gives the application, private to the test: an X
// server, HOME and every XDG folder inside `home`, and a session bus. Qt's
// own dialogs, not the desktop's (those would be another program's window).
class DesktopSession {
 public:
  explicit DesktopSession(const fs::path& home) {
    if (!server_.error().empty()) {
      error_ = server_.error();
      return;
    }
    const std::pair<const char*, std::optional<std::string>> variables[] = {
        {"HOME", home.native()},
        {"XDG_CONFIG_HOME", (home / ".config").native()},
        {"XDG_DATA_HOME", (home / ".local/share").native()},
        {"XDG_CACHE_HOME", (home / ".cache").native()},
        {"XDG_STATE_HOME", (home / ".local/state").native()},
        {"DISPLAY", server_.display()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"XDG_SESSION_TYPE", "x11"},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_QPA_PLATFORMTHEME", std::nullopt},
        {"XDG_CURRENT_DESKTOP", std::nullopt},
    };
    for (const auto& [variable, value] : variables) {
      environment_.push_back(std::make_unique<ScopedEnvironment>(variable, value));
    }
    const fs::path runtimeFolder = home / ".runtime";
    fs::create_directories(runtimeFolder);
    fs::permissions(runtimeFolder, fs::perms::owner_all);
    // The session bus the desktop gives the application (notifications,
    // the tray, the keychain).
    bus_ = std::make_unique<PrivateSessionBus>();
    if (!bus_->unavailableReason().empty()) {
      error_ = bus_->unavailableReason();
      return;
    }
    // The bus takes the runtime folder away (no other bus is found through
    // it); the application gets the home's own back, or Qt would make one
    // in /tmp.
    runtime_ = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", runtimeFolder.native());
  }

  // Empty when the session is ready.
  const std::string& error() const { return error_; }

 private:
  PrivateXServer server_;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
  std::unique_ptr<PrivateSessionBus> bus_;
  std::unique_ptr<ScopedEnvironment> runtime_;  // undone before the bus goes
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
  const auto add = [&](const fs::directory_entry& entry) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[entry.path().native()] = entry.file_size() > 8 * 1024 * 1024
                                          ? "size " + std::to_string(entry.file_size())
                                          : contentsOf(entry.path());
    }
  };
  for (const fs::path& folder : folders) {
    const fs::directory_entry top(folder);
    if (!top.is_directory() || top.is_symlink()) {
      add(top);  // a single file; nothing when it is missing
      continue;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      add(entry);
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

// Clicks `button` once it takes a click, as a user waits for a finished
// scan's overlay to go before the window under it answers; false when it
// never did.
bool pressWhenItTakes(QWidget* button) {
  if (!waitFor([&] { return button->isVisible() && button->isEnabled(); })) {
    return false;
  }
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// The generated home: "home" in the test's temporary folder; for the
// gallery, the folder SORVIK_GALLERY_HOME names, which holds folders but no
// files yet, so that its pictures show a home that reads as a user's
// (scripts/gallery gives /home/alex in a mount namespace of the run's own)
// rather than a temporary folder's path.
fs::path homeFolder(const TemporaryFolder& folder) {
  const char* given = ::getenv("SORVIK_GALLERY_HOME");
  if (given == nullptr || *given == '\0') {
    return folder / "home";
  }
  const fs::path home(given);
  std::error_code error;
  bool fresh = home.is_absolute() && fs::is_directory(fs::symlink_status(home, error));
  for (auto it = fs::recursive_directory_iterator(home, error); fresh && !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    fresh = it->is_directory(error) && !it->is_symlink(error);
  }
  if (!fresh || error) {
    ADD_FAILURE() << "SORVIK_GALLERY_HOME is not a folder without files: " << home;
    return folder / "home";
  }
  return home;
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
    // Similar photos: one picture, a smaller and more compressed copy of
    // it, and another picture that resembles neither.
    const vorn::VornImage photo = vorn::testing::syntheticPhoto(480, 360, 41);
    similarPhotos = {file("Pictures/Beach/DSC_0412.jpg", photo.encodedJpeg(90)).native(),
                     file("Pictures/Beach/DSC_0412 (small).jpg", photo.scaledToFit(320).encodedJpeg(70)).native()};
    file("Pictures/Beach/DSC_0413.jpg", vorn::testing::syntheticPhoto(480, 360, 42).encodedJpeg(90));
    // A model cache, and the X session's log.
    file(".cache/huggingface/hub/models--example--tiny/blobs/weights", randomBytes(30000, 800));
    file(".xsession-errors", std::string(3000, 'x'));
    // A Flatpak application installed for the user, with its data folder,
    // and an AppImage.
    writeFlatpak(folder, home / ".local/share/flatpak",
                 {"org.example.Sketch", "Sketch", "2.4.1", "x86_64", randomBytes(12000, 810)});
    file(".var/app/org.example.Sketch/cache/tiles/tile0", randomBytes(40000, 811));
    file(".var/app/org.example.Sketch/config/sketch.conf", "zoom=2\n");
    file("Applications/Tally-3.1.0-x86_64.AppImage", randomBytes(16000, 812));
    // What the shredder is given.
    toShred = file("Documents/old passwords.txt", "bank: hunter2\n").native();
    // Unique files beside them, and large old ones.
    file("Documents/Budget.ods", randomBytes(9000, 700));
    file("Music/Album/01 Opening.flac", randomBytes(70000, 701));
    unsigned largeSeed = 710;
    for (const char* name : {"Videos/Archive/2019 trip.mkv", "Downloads/installer-2020.iso"}) {
      const fs::path path = file(name, randomBytes(1024 * 1024, largeSeed++));
      fs::resize_file(path, 160ULL * 1024 * 1024);  // sparse beyond the first mebibyte
      if (home != folder / "home") {
        // The gallery's take the blocks a user's large files take, as sizes
        // are counted in blocks: Large & Old lists them.
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0) << path;
        EXPECT_EQ(::posix_fallocate(descriptor, 0, 160LL * 1024 * 1024), 0) << path;
        ::close(descriptor);
      }
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 800));
    }
  }

  TemporaryFolder folder;
  fs::path home = homeFolder(folder);
  fs::path elsewhere = folder / "elsewhere";
  std::vector<std::vector<std::string>> duplicates;
  std::set<std::string> similarPhotos;
  std::string toShred;
};

// What the journey hands a module's steps.
struct Journey {
  WorkspaceApplication& app;
  const fs::path& home;
  // The generated duplicate groups (paths below the home), oldest first.
  const std::vector<std::vector<std::string>>& duplicates;
  // The generated picture and its smaller copy.
  const std::set<std::string>& similarPhotos;
  // The file the shredder is given.
  const std::string& toShred;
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
  ASSERT_TRUE(waitFor([&] { return list.isEnabled(); })) << "the list never took a click";
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
  ASSERT_TRUE(waitFor([&] { return breadcrumbs(*panel) != top; })) << "a click on a folder's row did not drill in";
  EXPECT_EQ(breadcrumbs(*panel).back(), "Projects") << breadcrumbs(*panel).join(" / ").toStdString();
  ASSERT_TRUE(panel->upButton()->isEnabled());
  EXPECT_TRUE(pressWhenItTakes(panel->upButton())) << "upButton never took a click";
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
  EXPECT_TRUE(pressWhenItTakes(panel->keepOldestButton())) << "keepOldestButton never took a click";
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
  EXPECT_TRUE(pressWhenItTakes(panel->trashButton())) << "trashButton never took a click";
  return expected;
}

// The user's own folders, where nothing but what a step chose may change.
std::vector<fs::path> userFolders(const fs::path& home) {
  return {home / "Applications", home / "Desktop", home / "Documents", home / "Downloads", home / "Music",
          home / "Pictures",     home / "Projects", home / "Videos"};
}

// System junk: the safe pre-selection of the scan goes to the Trash through
// "Clean Selected".
std::set<std::string> selectJunk(Journey& journey) {
  CleanWorkspaceViewModel& vm = journey.app.viewModel();
  auto* panel = qobject_cast<SystemJunkView*>(journey.app.content().panel());
  if (panel == nullptr) {
    ADD_FAILURE() << "the system junk panel is not the one these steps drive";
    return {};
  }
  if (!waitFor([&] { return vm.systemJunkReport.get().has_value() && !vm.isScanningSystemJunk.get(); })) {
    ADD_FAILURE() << "the junk scan did not end";
    return {};
  }
  EXPECT_TRUE(pressWhenItTakes(panel->safeOnlyButton())) << "safeOnlyButton never took a click";
  std::set<std::string> expected;
  for (const SystemJunkItem& item : vm.selectedSystemJunkItems()) {
    expected.insert(item.url);
  }
  // The safe junk the home was given: the thumbnails, the Flatpak
  // application's cache and the X session's log.
  for (const char* junk : {".cache/thumbnails", ".var/app/org.example.Sketch/cache", ".xsession-errors"}) {
    EXPECT_TRUE(expected.contains((journey.home / junk).native())) << "not among the safe junk: " << junk;
  }
  if (expected.empty()) {
    std::string found;
    for (const SystemJunkItem& item : vm.systemJunkReport.get()->items) {
      found += "\n  " + item.url + " (" + std::string(rawValue(item.category)) + ")";
    }
    ADD_FAILURE() << "nothing safe was selected among:" << found;
    return {};
  }
  if (!waitFor([&] { return panel->cleanButton()->isEnabled(); })) {
    ADD_FAILURE() << "Clean Selected stays disabled";
    return {};
  }
  EXPECT_TRUE(pressWhenItTakes(panel->cleanButton())) << "cleanButton never took a click";
  return expected;
}

// Duplicates, similar photos: the search finds the picture and its copy,
// and no other photo beside them.
void similarPhotoSteps(Journey& journey) {
  CleanWorkspaceViewModel& vm = journey.app.viewModel();
  auto* panel = qobject_cast<DuplicatesWorkspaceView*>(journey.app.content().panel());
  ASSERT_NE(panel, nullptr) << "the Duplicates tab does not show the duplicates panel";
  EXPECT_TRUE(pressWhenItTakes(panel->similarModeButton())) << "similarModeButton never took a click";
  ASSERT_TRUE(waitFor([&] { return panel->findSimilarButton()->isVisible() && panel->findSimilarButton()->isEnabled(); }));
  EXPECT_TRUE(pressWhenItTakes(panel->findSimilarButton())) << "findSimilarButton never took a click";
  ASSERT_TRUE(waitFor([&] { return !vm.isScanning.get() && !vm.similarPhotoGroups.get().empty(); }))
      << "no similar photos were found";
  std::vector<std::set<std::string>> groups;
  for (const SimilarPhotoGroup& group : vm.similarPhotoGroups.get()) {
    groups.emplace_back(group.files.begin(), group.files.end());
  }
  EXPECT_EQ(groups, std::vector<std::set<std::string>>{journey.similarPhotos});
  EXPECT_TRUE(pressWhenItTakes(panel->exactModeButton())) << "exactModeButton never took a click";
  ASSERT_TRUE(waitFor([&] { return panel->keepOldestButton()->isVisible(); }));
}

// Applications: the catalog lists the Flatpak application installed in the
// home and the AppImage.
void applicationSteps(Journey& journey) {
  CleanWorkspaceViewModel& vm = journey.app.viewModel();
  const std::string flatpak = (journey.home / ".local/share/flatpak/app/org.example.Sketch").native();
  const std::string appImage = (journey.home / "Applications/Tally-3.1.0-x86_64.AppImage").native();
  const auto listed = [&](const std::string& url) {
    for (const auto& app : vm.installedApps.get()) {
      if (app->url == url) {
        return app;
      }
    }
    return decltype(vm.installedApps.get().front()){};
  };
  ASSERT_TRUE(waitFor([&] { return listed(flatpak) && listed(appImage); }))
      << "the catalog lists " << vm.installedApps.get().size() << " applications, not both generated ones";
  EXPECT_EQ(listed(flatpak)->kind, InstalledAppKind::flatpak);
  EXPECT_EQ(listed(flatpak)->bundleIdentifier, "org.example.Sketch");
  EXPECT_EQ(listed(flatpak)->version, "2.4.1");
  EXPECT_EQ(listed(appImage)->kind, InstalledAppKind::appImage);
  EXPECT_EQ(listed(appImage)->version, "3.1.0");
}

// The shredder: a file dropped on the panel is queued; "Shred Permanently"
// and the panel's confirmation shred it. It is gone, and nothing else of
// the user's files changed.
void shredderSteps(Journey& journey) {
  CleanWorkspaceViewModel& vm = journey.app.viewModel();
  auto* panel = qobject_cast<FileShredderView*>(journey.app.content().panel());
  ASSERT_NE(panel, nullptr) << "the File Shredder tab does not show the shredder panel";
  FileContents before = fileContents(userFolders(journey.home));
  ASSERT_TRUE(before.contains(journey.toShred));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(journey.toShred))});
  const QPoint centre = panel->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &enter);
  ASSERT_TRUE(enter.isAccepted()) << "the panel refused a dragged file";
  QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &drop);
  ASSERT_TRUE(waitFor([&] { return vm.shredQueueURLs.get() == std::vector<std::string>{journey.toShred}; }))
      << "the dropped file was not queued alone";
  ASSERT_TRUE(waitFor([&] { return panel->shredButton()->isVisible() && panel->shredButton()->isEnabled(); }));
  EXPECT_TRUE(pressWhenItTakes(panel->shredButton())) << "shredButton never took a click";
  ConfirmationDialog& dialog = panel->confirmation();
  ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); })) << "no confirmation was asked before shredding";
  EXPECT_TRUE(pressWhenItTakes(dialog.confirmButton()));
  ASSERT_TRUE(waitFor([&] { return !vm.isShredding.get() && vm.lastShredOutcome.get().has_value(); }))
      << "the shred did not end";
  EXPECT_TRUE(vm.shredQueueURLs.get().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(journey.toShred)));
  before.erase(journey.toShred);
  EXPECT_EQ(fileContents(userFolders(journey.home)), before) << "the shred changed more than the queued file";
}

const std::vector<ModuleSteps>& moduleSteps() {
  static const std::vector<ModuleSteps> table{
      {CleanModuleTab::systemJunk, nullptr, selectJunk},
      {CleanModuleTab::diskMap, diskMapSteps, nullptr},
      {CleanModuleTab::duplicates, similarPhotoSteps, selectDuplicates},
      {CleanModuleTab::uninstaller, applicationSteps, nullptr},
      {CleanModuleTab::shredder, shredderSteps, nullptr},
  };
  return table;
}

// Chooses a language as a user does: a click on the toolbar's language
// button opens its menu, a click on the entry chooses.
void chooseLanguageFromMenu(MainWorkspaceView& content, const QString& entry) {
  EXPECT_TRUE(pressWhenItTakes(content.toolbar().languageButton()));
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

// With SORVIK_GALLERY_DIR set, the run saves the window as the screen shows
// it (its frame and a sheet over it included) as <folder>/<name>.png: the
// gallery of every module and sheet (scripts/gallery). SORVIK_GALLERY_SIZES
// lists the window sizes to picture ("1320x840,1024x700,1920x1000"): the
// first is saved as <name>.png, each other as <name>-<width>x<height>.png,
// and the window gets its size back afterwards. A picture waits until the
// window manager has framed the window at its size and the content has
// laid itself out for that frame: without one, the content keeps the room
// of buttons the desktop would draw, which no user sees; so the folder
// alone, without the display scripts/gallery gives (SORVIK_GALLERY_DISPLAY),
// is a failure. Without the folder, nothing.
class Gallery {
 public:
  Gallery() {
    if (const char* folder = ::getenv("SORVIK_GALLERY_DIR"); folder != nullptr && *folder != '\0') {
      const char* display = ::getenv("SORVIK_GALLERY_DISPLAY");
      if (display == nullptr || *display == '\0') {
        ADD_FAILURE() << "the gallery is taken on a display with a window manager: run scripts/gallery";
        return;
      }
      folder_ = folder;
      fs::create_directories(folder_);
    }
    const char* sizes = ::getenv("SORVIK_GALLERY_SIZES");
    for (const QString& size : QString::fromUtf8(sizes != nullptr ? sizes : "").split(',', Qt::SkipEmptyParts)) {
      const QStringList sides = size.trimmed().split('x');
      if (sides.size() == 2 && sides[0].toInt() > 0 && sides[1].toInt() > 0) {
        sizes_.emplace_back(sides[0].toInt(), sides[1].toInt());
      }
    }
  }

  void take(QWidget& window, const std::string& name) const {
    if (folder_.empty()) {
      return;
    }
    const QSize journeySize = window.size();
    if (sizes_.empty()) {
      save(window, journeySize, name);
      return;
    }
    for (std::size_t index = 0; index < sizes_.size(); ++index) {
      const QSize size = sizes_[index];
      window.resize(size);
      save(window, size,
           index == 0 ? name : name + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    window.resize(journeySize);
    EXPECT_TRUE(waitFor([&] { return window.size() == journeySize; })) << "the window did not get its size back";
  }

 private:
  void save(const QWidget& window, const QSize& size, const std::string& name) const {
    EXPECT_TRUE(waitFor([&] {
      return window.size() == size && pictures::framedByDesktop(window) && pictures::viewsSettled();
    })) << name << ": the window was not framed at " << size.width() << "x" << size.height()
        << " (scripts/gallery runs it under a window manager)";
    // The panels refresh once per burst of changes, the cards' shadows a
    // frame later: a picture waits for both to settle.
    QTest::qWait(400);
    pictures::paintAll();
    const fs::path path = folder_ / (name + ".png");
    // The picture is the test's own file, written on a thread of its own:
    // the GUI thread's file work is watched for the application's writes
    // (GuiThreadFileWatch), which a save here would be taken for.
    const QImage picture = pictures::grabFramed(window).toImage();
    bool saved = false;
    std::thread([&] { saved = picture.save(QString::fromStdString(path.native())); }).join();
    EXPECT_TRUE(saved) << "could not write " << path;
  }

  fs::path folder_;
  std::vector<QSize> sizes_;
};

// The three sheets, each opened as a user opens it (the toolbar's version
// and preferences buttons, the File menu's cluster planner), pictured and
// closed with Escape.
void takeSheets(MainWorkspaceView& content, MainWindow& window, const Gallery& gallery, const std::string& language) {
  const struct {
    WorkspaceSheet sheet;
    const char* name;
    std::function<void()> open;
  } sheets[] = {
      {WorkspaceSheet::clusterPlanner, "sheet-cluster-planner",
       [&] { window.menus().action("file.scanClusters")->trigger(); }},
      {WorkspaceSheet::versionLogs, "sheet-version-logs",
       [&] { EXPECT_TRUE(pressWhenItTakes(content.toolbar().versionButton())); }},
      {WorkspaceSheet::settings, "sheet-preferences",
       [&] { EXPECT_TRUE(pressWhenItTakes(content.toolbar().control(ToolbarControl::preferences))); }},
  };
  for (const auto& [sheet, name, open] : sheets) {
    SCOPED_TRACE(name);
    open();
    QDialog* shown = nullptr;
    ASSERT_TRUE(waitFor([&] {
      shown = content.sheet(sheet);
      return shown != nullptr && shown->isVisible();
    })) << "the sheet did not open";
    gallery.take(window, std::string(name) + "-" + language);
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return content.sheet(sheet) == nullptr || !content.sheet(sheet)->isVisible(); }))
        << "Escape did not close the sheet";
  }
}

// File > Export JSON Audit: the save dialog opens in the home with a name
// proposed, Return saves there; the file names the scanned folder, the
// duplicate groups and the developer folders found, and the file manager
// is asked to show it.
void exportAuditReport(Journey& journey) {
  const std::set<fs::path> earlier{fs::directory_iterator(journey.home), fs::directory_iterator()};
  QAction* exportJson = journey.app.shell().mainWindow().menus().action("file.exportJson");
  ASSERT_NE(exportJson, nullptr);
  // The dialog is modal: the answer is typed from inside its own loop.
  bool answered = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* name = dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (name == nullptr || !name->isVisible() || answered) {
      return;
    }
    answered = true;
    EXPECT_EQ(QDir(dialog->directory()).absolutePath().toStdString(), journey.home.native());
    EXPECT_TRUE(name->text().startsWith("sorvik-audit-")) << name->text().toStdString();
    QTest::keyClick(name, Qt::Key_Return);
  });
  answer.start(50);
  exportJson->trigger();
  answer.stop();
  ASSERT_TRUE(answered) << "no save dialog was shown";
  // The report is built and written on a worker; its toast says it is saved.
  ASSERT_TRUE(waitFor([&] {
    const auto& toast = journey.app.viewModel().toast.get();
    return toast && toast->text.english.starts_with("Saved audit report to ");
  })) << "the export never said it saved the report";
  std::vector<fs::path> saved;
  for (const fs::directory_entry& entry : fs::directory_iterator(journey.home)) {
    if (!earlier.contains(entry.path())) {
      saved.push_back(entry.path());
    }
  }
  ASSERT_EQ(saved.size(), 1u) << "the export did not save exactly one file in the home";
  EXPECT_TRUE(saved[0].filename().native().ends_with(".json")) << saved[0];
  const nlohmann::json report = nlohmann::json::parse(contentsOf(saved[0]), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << contentsOf(saved[0]);
  EXPECT_EQ(report.value("/scannedRoot/path"_json_pointer, std::string()), journey.home.native());
  EXPECT_EQ(report.value("duplicateGroupCount", -1), static_cast<int>(journey.duplicates.size()));
  std::set<std::string> artifacts;
  for (const nlohmann::json& item : report.value("vadUdaraItems", nlohmann::json::array())) {
    artifacts.insert(item.value("path", std::string()));
  }
  for (const char* folder : {"Projects/atlas/node_modules", "Projects/forge/target", "Projects/lens/.venv"}) {
    EXPECT_TRUE(artifacts.contains((journey.home / folder).native())) << "the report does not name " << folder;
  }
  fs::remove(saved[0]);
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

  const DesktopSession session(home);
  ASSERT_EQ(session.error(), "");

  vorn::setApplicationName("Sorvik");
  int argc = 1;
  char name[] = "sorvik";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ApplicationShell::nameApplication();
  ApplicationShell::applyDarkStyle();
  {
    // The home, opened as the command line opens it: its scan starts while
    // the window is made and shown, and the background pass finds the
    // duplicates after it.
    auto app = std::make_unique<WorkspaceApplication>(std::vector<std::string>{home.native()});
    MainWindow& window = app->shell().mainWindow();
    MainWorkspaceView& content = app->content();
    CleanWorkspaceViewModel& vm = app->viewModel();
    const Gallery gallery;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // From here on the GUI thread never writes, locks or syncs a file: the
    // watch records each time it does, with its stack (see
    // GuiThreadFileWatch), and the test fails on it below.
    guiThreadFileWatch::watchThisThread();
    const struct StopWatching {
      ~StopWatching() { guiThreadFileWatch::stop(); }
    } stopWatching;
    ASSERT_TRUE(waitFor([&] { return !vm.volumes.get().empty(); })) << "the volumes were never listed";

    ASSERT_TRUE(waitFor([&] {
      return vm.diskScanResult.get().has_value() && !vm.isScanning.get() &&
             !vm.isAnalyzingDuplicatesInBackground.get();
    })) << "the scan of the home did not finish";
    ASSERT_EQ(vm.diskScanResult.get()->root.path(), home.native());
    const auto waitIdle = [&] {
      return waitFor([&] {
        return !vm.isScanning.get() && !vm.isAnalyzingDuplicatesInBackground.get() && !vm.isRunningSmartCare.get() &&
               !vm.isScanningSystemJunk.get() && !vm.isScanningAppsCatalog.get() &&
               !vm.isScanningPerformance.get() && !vm.isScanningProtection.get();
      });
    };

    Journey journey{*app, home, duplicates, similarPhotos, toShred};
    // Every module from the sidebar: its panel is shown, the toolbar's scan
    // command runs for it and ends, then the module's own steps.
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      SidebarTabButton* button = content.sidebar().tabButton(tab);
      SCOPED_TRACE(button->title().toStdString());
      EXPECT_TRUE(pressWhenItTakes(button));
      ASSERT_TRUE(waitFor([&] { return content.panelTab() == tab && content.panel() != nullptr; }));
      EXPECT_EQ(vm.selectedTab.get(), tab);
      EXPECT_TRUE(button->isSelectedTab());
      ASSERT_TRUE(waitFor([&] { return content.panel()->isVisible(); }));
      QAbstractButton* rescan = content.toolbar().control(ToolbarControl::rescan);
      ASSERT_NE(rescan, nullptr);
      // The shredder's scan command asks for files in a file dialog: its
      // queue is filled another way.
      if (tab != CleanModuleTab::shredder && rescan->isEnabled()) {
        EXPECT_TRUE(pressWhenItTakes(rescan));
        ASSERT_TRUE(waitIdle()) << "the module's scan did not end";
      }
      for (const ModuleSteps& row : moduleSteps()) {
        if (row.tab == tab && row.steps) {
          row.steps(journey);
        }
      }
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      gallery.take(window, std::string(rawValue(tab)) + "-en");
    }
    takeSheets(app->content(), window, gallery, "en");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // The JSON audit from the File menu, saved where the save dialog
    // proposes (the home), names what the run found.
    exportAuditReport(journey);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Each module that removes files: its selection goes to the Trash
    // through the window's confirmation, the Trash holds each file with its
    // .trashinfo, nothing else of the user's files changed, and the Edit
    // menu's undo puts every file back byte for byte.
    const fs::path trash = home / ".local/share/Trash";
    QAction* undo = window.menus().action("edit.undoLastCleanup");
    ASSERT_NE(undo, nullptr);
    for (const ModuleSteps& row : moduleSteps()) {
      if (!row.selectForTrash) {
        continue;
      }
      SCOPED_TRACE(content.sidebar().tabButton(row.tab)->title().toStdString() + ", move to the Trash and undo");
      EXPECT_TRUE(pressWhenItTakes(content.sidebar().tabButton(row.tab)));
      ASSERT_TRUE(waitFor([&] { return content.panelTab() == row.tab && content.panel() != nullptr; }));
      const std::set<std::string> expected = row.selectForTrash(journey);
      ASSERT_FALSE(expected.empty());
      const std::vector<DuplicateGroup> groupsBefore = vm.duplicateGroups.get();
      // Watched: the user's folders, and each chosen item (a junk folder
      // lies beside the application's own caches, which may change).
      std::vector<fs::path> watched = userFolders(home);
      for (const std::string& path : expected) {
        EXPECT_TRUE(path.starts_with(home.native() + "/")) << "chosen outside the home: " << path;
        EXPECT_FALSE(path.starts_with(trash.native() + "/")) << "a Trash entry chosen: " << path;
        watched.emplace_back(path);
      }
      const FileContents before = fileContents(watched);
      // The item a file lies at or in, if it was chosen.
      const auto chosenItem = [&](const std::string& path) -> std::optional<std::string> {
        for (const std::string& item : expected) {
          if (path == item || path.starts_with(item + "/")) {
            return item;
          }
        }
        return std::nullopt;
      };
      ConfirmationDialog& dialog = content.trashDialog();
      ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); })) << "no confirmation was asked";
      EXPECT_TRUE(dialog.confirmButton()->text().startsWith(
          QStringLiteral("Move %1 Item(s) to Trash").arg(expected.size())))
          << dialog.confirmButton()->text().toStdString();
      EXPECT_TRUE(pressWhenItTakes(dialog.confirmButton()));
      ASSERT_TRUE(waitFor([&] { return !dialog.isVisible() && !vm.isTrashing.get() && vm.canUndoLastCleanup(); }))
          << "the move to the Trash did not end";

      std::map<std::string, fs::path> trashedAs;
      for (const fs::directory_entry& info : fs::directory_iterator(trash / "info")) {
        trashedAs[trashInfoPath(info.path())] = trash / "files" / info.path().stem();
      }
      for (const std::string& item : expected) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(item))) << "still in place: " << item;
        EXPECT_TRUE(trashedAs.contains(item)) << "no .trashinfo names " << item;
      }
      const FileContents moved = fileContents(watched);
      for (const auto& [path, bytes] : before) {
        const std::optional<std::string> item = chosenItem(path);
        if (!item) {
          EXPECT_TRUE(moved.contains(path) && moved.at(path) == bytes) << "changed without being chosen: " << path;
        } else if (trashedAs.contains(*item)) {
          const fs::path inTrash =
              path == *item ? trashedAs[*item] : trashedAs[*item] / fs::path(path).lexically_relative(*item);
          EXPECT_TRUE(contentsOf(inTrash) == bytes) << "not in the Trash as it was: " << path;
        }
      }

      ASSERT_TRUE(waitFor([&] { return undo->isEnabled(); })) << "the Edit menu's undo stays disabled";
      undo->trigger();
      ASSERT_TRUE(waitFor([&] { return !vm.isRestoringTrash.get() && !vm.canUndoLastCleanup(); }))
          << "the undo did not end";
      EXPECT_EQ(fileContents(watched), before) << "the undo did not put every file back as it was";
      for (const std::string& path : expected) {
        EXPECT_FALSE(fs::exists(trashedAs[path])) << "left in the Trash: " << trashedAs[path];
      }
      if (row.tab == CleanModuleTab::duplicates) {
        // The copies are back, and so are their groups: the panel lists them
        // again, and its funnel and the sidebar's badge say the same.
        auto* panel = qobject_cast<DuplicatesWorkspaceView*>(content.panel());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(waitFor([&] {
          return vm.duplicateGroups.get() == groupsBefore && !panel->emptyCard()->isVisible() &&
                 ((panel->treeView() != nullptr && panel->treeView()->isVisible()) ||
                  (panel->groupList() != nullptr && panel->groupList()->isVisible()));
        })) << "after the undo the list shows " << vm.duplicateGroups.get().size() << " group(s)";
        ASSERT_TRUE(vm.duplicateStats.get());
        EXPECT_EQ(vm.duplicateStats.get()->duplicateGroupCount, static_cast<int64_t>(vm.duplicateGroups.get().size()));
        EXPECT_FALSE(content.sidebar().tabButton(CleanModuleTab::duplicates)->badge().isEmpty());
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
    // Every module and sheet in Turkish: each panel is made anew in it.
    for (const CleanModuleTab tab : allCleanModuleTabs()) {
      EXPECT_TRUE(pressWhenItTakes(content.sidebar().tabButton(tab)));
      ASSERT_TRUE(waitFor([&] { return content.panelTab() == tab && content.panel() != nullptr && content.panel()->isVisible(); }));
      gallery.take(window, std::string(rawValue(tab)) + "-tr");
    }
    takeSheets(app->content(), window, gallery, "tr");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    chooseLanguageFromMenu(content, QStringLiteral("English"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] {
      return content.sidebar().tabButton(CleanModuleTab::diskMap)->title() == englishTitle &&
             undo->text() == englishUndo && window.windowTitle() == MainWindow::title(vorn::VornLanguage::en);
    })) << "the window did not come back to English";
    // Following the system's language is a choice stored like the others.
    chooseLanguageFromMenu(content, QStringLiteral("System Language"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return vm.language.get() == vorn::VornLanguage::systemResolved(); }))
        << "the window did not follow the system's language";
    if (vm.language.get() != vorn::VornLanguage::en) {
      chooseLanguageFromMenu(content, QStringLiteral("English"));
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }

    // File > Scan Folder… asks in the open dialog; cancelled, nothing is
    // scanned.
    {
      QAction* scanFolder = window.menus().action("file.scanFolder");
      ASSERT_NE(scanFolder, nullptr);
      const std::optional<std::string> scanned = vm.selectedFolderURL.get();
      bool cancelled = false;
      QTimer cancel;
      QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible() && !cancelled) {
          cancelled = true;
          dialog->reject();
        }
      });
      cancel.start(50);
      scanFolder->trigger();
      cancel.stop();
      ASSERT_TRUE(cancelled) << "no open dialog was shown";
      EXPECT_EQ(vm.selectedFolderURL.get(), scanned);
      EXPECT_FALSE(vm.isScanning.get());
    }

    // Help > Send Feedback: its picture dialog asked twice and cancelled,
    // then the composer closed. Qt's file dialog writes its settings when it
    // goes, which it must not do on this thread.
    {
      QAction* sendFeedback = window.menus().action("help.sendFeedback");
      ASSERT_NE(sendFeedback, nullptr);
      sendFeedback->trigger();
      vorn::VornFeedbackSheet* sheet = nullptr;
      ASSERT_TRUE(waitFor([&] {
        sheet = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (auto* found = top->findChild<vorn::VornFeedbackSheet*>(); found != nullptr && found->isVisible()) {
            sheet = found;
          }
        }
        return sheet != nullptr;
      })) << "the feedback composer was not shown";
      QPointer<QWidget> composer = sheet->window();
      for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(pressWhenItTakes(sheet->chooseButton()));
        QFileDialog* picker = nullptr;
        ASSERT_TRUE(waitFor([&] {
          picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          return picker != nullptr && picker->isVisible();
        })) << "no picture dialog was shown";
        picker->reject();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
      composer->close();
      ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return composer.isNull();
      })) << "the feedback composer stayed";
    }

    guiThreadFileWatch::stop();
    const std::string guiThreadFileWork = guiThreadFileWatch::takeReports();
    EXPECT_EQ(guiThreadFileWork, "") << "file work on the GUI thread:\n" << guiThreadFileWork;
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


// ---- The same user without a mouse ----

// A key as the keyboard gives it: to the window that has the focus, through
// the platform's way in (shortcuts, focus chain, popups), never to a widget.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window has the keyboard";
  QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
  QCoreApplication::processEvents();
}

// Presses Tab until the control with the focus is the one `reached` picks;
// false after a full round of the window and more.
bool tabTo(const std::function<bool(QWidget*)>& reached, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  for (int presses = 0; presses < 400; ++presses) {
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && reached(focus)) {
      return true;
    }
    press(Qt::Key_Tab, modifiers);
    if (::testing::Test::HasFatalFailure()) {
      return false;
    }
  }
  return false;
}

bool tabToWidget(const QWidget* widget) {
  return tabTo([widget](QWidget* focus) { return focus == widget; });
}

const RowActionDelegate* rowsOf(const QAbstractItemView& list) {
  return qobject_cast<const RowActionDelegate*>(list.itemDelegate());
}

// With the list focused: Down (from the top) until the current row is the
// one `wanted` picks by its accessible text, then Right along its controls
// until the one named `control` has the keys.
bool keyToRowControl(QAbstractItemView& list, const std::function<bool(const QString&)>& wanted,
                     const QString& control) {
  const RowActionDelegate* rows = rowsOf(list);
  if (rows == nullptr || QApplication::focusWidget() != &list) {
    return false;
  }
  press(Qt::Key_Home);
  for (int step = 0; step <= list.model()->rowCount() && !wanted(list.currentIndex().data(Qt::AccessibleTextRole).toString());
       ++step) {
    press(Qt::Key_Down);
  }
  if (!wanted(list.currentIndex().data(Qt::AccessibleTextRole).toString())) {
    return false;
  }
  for (int step = 0; step < 12; ++step) {
    // A control named by its kind alone ("Select") is any of that kind on
    // the row, whatever item it names.
    const QString name = rows->targetName(list.currentIndex(), rows->focusedTarget());
    if (name == control || name.startsWith(control + QString::fromUtf8(" “"))) {
      return true;
    }
    press(Qt::Key_Right);
  }
  return false;
}

// Once a sheet or dialog closed, the window has the keys again: a desktop's
// window manager gives them back; the private X server has none.
bool keysBackTo(QWidget& window) {
  if (!window.isActiveWindow()) {
    window.activateWindow();
  }
  return waitFor([&] { return window.isActiveWindow(); });
}

// Text as the keyboard types it, a key at a time.
void typeText(const QString& text) {
  for (const QChar character : text) {
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard";
    QTest::keyClick(window, character.toLatin1());
    QCoreApplication::processEvents();
  }
}

// Ctrl+O, a folder's path typed into the dialog's name field until its list
// of completions shows, Return: the folder scanned is the folder typed, the
// list is gone with the dialog, and Tab moves through the window again.
void scanTypedFolder(QWidget& window, CleanWorkspaceViewModel& vm, const fs::path& folder) {
  bool typed = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (typed || dialog == nullptr || !dialog->isVisible() || !dialog->isActiveWindow()) {
      return;
    }
    typed = true;
    typeText(QString::fromStdString(folder.native()));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([] {
      return QApplication::activePopupWidget() != nullptr && QApplication::activePopupWidget()->isVisible();
    })) << "the name field listed no completions";
    press(Qt::Key_Return);
  });
  user.start(50);
  press(Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return typed && QApplication::activeModalWidget() == nullptr; }))
      << "no folder dialog was answered";
  user.stop();
  ASSERT_TRUE(waitFor([&] { return vm.selectedFolderURL.get() == folder.native(); }))
      << "scanned " << vm.selectedFolderURL.get().value_or("nothing") << " for " << folder;
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list of completions stayed over the window";
  ASSERT_TRUE(keysBackTo(window));
  QWidget* before = QApplication::focusWidget();
  press(Qt::Key_Tab);
  EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() != before; })) << "Tab moved nothing";
}

// The window's confirmation, by keys: Tab to its destructive button (Return
// would press Cancel, the default), Space presses it.
void confirmByKeys(ConfirmationDialog& dialog) {
  ASSERT_TRUE(waitFor([&] { return dialog.isVisible() && dialog.isActiveWindow(); })) << "no confirmation was asked";
  ASSERT_TRUE(tabToWidget(dialog.confirmButton())) << "Tab never reaches the confirmation's button";
  press(Qt::Key_Space);
  ASSERT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
  ASSERT_TRUE(keysBackTo(*dialog.parentWidget()->window()));
}

// A suite of its own: each makes the process's one QApplication, so it runs
// in a process of its own (tests/support/suite-costs.txt).
class KeyboardOnlyEndToEndTest : public ApplicationEndToEndTest {};

TEST_F(KeyboardOnlyEndToEndTest, AUserWithoutAMouseUninstallsRestoresAnIgnoredPathAndTrashesDuplicates) {
  generateHome();
  const DesktopSession session(home);
  ASSERT_EQ(session.error(), "");

  vorn::setApplicationName("Sorvik");
  int argc = 1;
  char name[] = "sorvik";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ApplicationShell::nameApplication();
  ApplicationShell::applyDarkStyle();
  {
    auto app = std::make_unique<WorkspaceApplication>(std::vector<std::string>{home.native()});
    MainWindow& window = app->shell().mainWindow();
    MainWorkspaceView& content = app->content();
    CleanWorkspaceViewModel& vm = app->viewModel();
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The private X server has no window manager to give the new window the
    // keyboard, as a desktop does.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto idle = [&] {
      return waitFor([&] {
        return vm.diskScanResult.get().has_value() && !vm.isScanning.get() &&
               !vm.isAnalyzingDuplicatesInBackground.get() && !vm.isRunningSmartCare.get() &&
               !vm.isScanningSystemJunk.get() && !vm.isScanningAppsCatalog.get() &&
               !vm.isScanningPerformance.get() && !vm.isScanningProtection.get() && !vm.isTrashing.get() &&
               !vm.isRestoringTrash.get();
      });
    };
    ASSERT_TRUE(idle()) << "the scan of the home did not finish";

    // Every module from the Navigate menu's keys: Ctrl+1 to Ctrl+9, Ctrl+0.
    const auto& tabs = allCleanModuleTabs();
    for (size_t n = 0; n < tabs.size(); ++n) {
      SCOPED_TRACE(content.sidebar().tabButton(tabs[n])->title().toStdString());
      press(n < 9 ? Qt::Key_1 + static_cast<int>(n) : Qt::Key_0, Qt::ControlModifier);
      ASSERT_TRUE(waitFor([&] {
        return content.panelTab() == tabs[n] && content.panel() != nullptr && content.panel()->isVisible();
      })) << "Ctrl+" << (n + 1) % 10 << " did not open the module";
    }

    // The developer caches: a row's "Add to Ignore List" by keys.
    press(Qt::Key_3, Qt::ControlModifier);
    auto* sweep = qobject_cast<VadUdaraView*>(content.panel());
    ASSERT_NE(sweep, nullptr);
    QListView& sweepList = *sweep->list();
    ASSERT_TRUE(waitFor([&] { return sweepList.isVisible() && sweepList.model()->rowCount() > 0; }))
        << "the developer caches are not listed";
    ASSERT_TRUE(tabToWidget(&sweepList)) << "Tab never reaches the developer caches";
    const fs::path ignored = home / "Projects/atlas/node_modules";
    ASSERT_TRUE(keyToRowControl(sweepList, [](const QString& row) { return row.contains("atlas/node_modules"); },
                                "Add “node_modules” to Ignore List"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return vm.ignoredPaths.get().contains(ignored.native()); }))
        << "the row's ignore by Return did not ignore the folder";

    // Preferences (Ctrl+,): that path's Restore, by keys; Escape closes.
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] {
      QDialog* sheet = content.sheet(WorkspaceSheet::settings);
      return sheet != nullptr && sheet->isActiveWindow();
    })) << "Ctrl+, did not open the preferences";
    auto* preferences = content.sheet(WorkspaceSheet::settings)->findChild<SettingsAndIgnoreSheetView*>();
    ASSERT_NE(preferences, nullptr);
    QListView& ignoreList = *preferences->ignoreList();
    ASSERT_TRUE(waitFor([&] { return ignoreList.isVisible() && ignoreList.model()->rowCount() > 0; }));
    ASSERT_TRUE(tabToWidget(&ignoreList)) << "Tab never reaches the ignore list";
    const QString restore = QStringLiteral("Restore");
    ASSERT_TRUE(keyToRowControl(ignoreList, [](const QString& row) { return row.contains("node_modules"); }, restore))
        << "no row control named " << restore.toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !vm.ignoredPaths.get().contains(ignored.native()); }))
        << "Restore by Return did not take the path off the ignore list";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !content.sheet(WorkspaceSheet::settings) ||
                                     !content.sheet(WorkspaceSheet::settings)->isVisible(); }))
        << "Escape did not close the preferences";
    ASSERT_TRUE(keysBackTo(window));

    // Applications: the Flatpak application's Uninstall, one leftover
    // unticked, its selection to the Trash.
    press(Qt::Key_9, Qt::ControlModifier);
    auto* applications = qobject_cast<ApplicationsCenterView*>(content.panel());
    ASSERT_NE(applications, nullptr);
    QListView& appList = *applications->appList();
    ASSERT_TRUE(waitFor([&] { return appList.isVisible() && appList.model()->rowCount() > 0; }));
    ASSERT_TRUE(tabToWidget(&appList)) << "Tab never reaches the applications";
    ASSERT_TRUE(keyToRowControl(appList, [](const QString& row) { return row.startsWith("Sketch"); }, "Uninstall “Sketch”"))
        << "no Uninstall on the Sketch row by keys";
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
      return vm.appReport.get().has_value() && vm.appReport.get()->bundleIdentifier == "org.example.Sketch" &&
             !vm.appReport.get()->leftovers.empty();
    })) << "Uninstall did not inspect the application";
    AppLeftoverUninstallerView& inspector = *applications->inspector();
    QListView& leftoverList = *inspector.leftoverList();
    ASSERT_TRUE(waitFor([&] { return leftoverList.isVisible() && leftoverList.model()->rowCount() > 0; }));
    ASSERT_TRUE(waitFor([&] { return !vm.selectedLeftoverIDs.get().empty(); })) << "no leftover is selected";
    // The first selected leftover is the one kept.
    std::string keptLeftover;
    for (const AppLeftoverItem& leftover : vm.appReport.get()->leftovers) {
      if (keptLeftover.empty() && vm.selectedLeftoverIDs.get().contains(leftover.id)) {
        keptLeftover = leftover.url;
      }
    }
    ASSERT_FALSE(keptLeftover.empty());
    ASSERT_TRUE(tabToWidget(&leftoverList)) << "Tab never reaches the leftovers";
    ASSERT_TRUE(keyToRowControl(
        leftoverList, [&](const QString& row) { return row.contains(QString::fromStdString(keptLeftover) + ","); },
        "Select"));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !vm.selectedLeftoverIDs.get().contains(keptLeftover); }))
        << "Space did not untick the leftover";
    const std::set<std::string> trashedLeftovers = vm.selectedLeftoverIDs.get();
    // An uninstall takes the application itself along.
    ASSERT_TRUE(vm.includeAppBundleInTrash.get());
    const std::string installed = vm.appReport.get()->appURL;
    ASSERT_TRUE(fs::exists(installed));
    ASSERT_TRUE(tabToWidget(inspector.trashButton())) << "Tab never reaches the inspector's Trash";
    press(Qt::Key_Space);
    confirmByKeys(content.trashDialog());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitFor([&] { return vm.canUndoLastCleanup(); })) << "the uninstall did not end";
    for (const std::string& leftover : trashedLeftovers) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(leftover))) << "still in place: " << leftover;
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(keptLeftover))) << "the unticked leftover went too: " << keptLeftover;
    EXPECT_FALSE(fs::exists(fs::symlink_status(installed))) << "the application is still installed";

    // Duplicates: Keep Oldest, the Trash, the confirmation; Ctrl+Z undoes.
    press(Qt::Key_5, Qt::ControlModifier);
    auto* duplicatesPanel = qobject_cast<DuplicatesWorkspaceView*>(content.panel());
    ASSERT_NE(duplicatesPanel, nullptr);
    ASSERT_TRUE(waitFor([&] { return duplicatesPanel->keepOldestButton()->isVisible(); }));
    std::set<std::string> copies;
    for (const std::vector<std::string>& group : duplicates) {
      for (std::size_t n = 1; n < group.size(); ++n) {
        copies.insert((home / group[n]).native());
      }
    }
    const FileContents before = fileContents(userFolders(home));
    ASSERT_TRUE(tabToWidget(duplicatesPanel->keepOldestButton())) << "Tab never reaches Keep Oldest";
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return vm.selectedDuplicateURLs.get() == copies; }))
        << "Keep Oldest by Space selected" << listed(vm.selectedDuplicateURLs.get());
    ASSERT_TRUE(waitFor([&] { return duplicatesPanel->trashButton()->isEnabled(); }));
    ASSERT_TRUE(tabToWidget(duplicatesPanel->trashButton())) << "Tab never reaches the Trash button";
    press(Qt::Key_Space);
    confirmByKeys(content.trashDialog());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] {
      return !vm.isTrashing.get() && std::none_of(copies.begin(), copies.end(), [](const std::string& copy) {
        return fs::exists(fs::symlink_status(copy));
      });
    })) << "the copies did not move to the Trash";
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !vm.isRestoringTrash.get() && fileContents(userFolders(home)) == before; }))
        << "Ctrl+Z did not put every copy back";

    // Scan Folder by keys, twice in a row: a folder of the home, then the
    // home itself, each typed into the dialog.
    ASSERT_TRUE(idle());
    scanTypedFolder(window, vm, home / "Documents");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(idle());
    scanTypedFolder(window, vm, home);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(idle());

    window.close();
    app.reset();
    finishBackgroundWork();
  }
}

// Quitting from every state the application can be in: work in flight on
// its pools (a scan, the duplicate pass, a module's scan, a cleanup, a
// restore, a shred), a sheet, a confirmation or the tray popup open, the
// window closed in Turkish. Each state is reached in a process of its own,
// which then quits the way the application does (its Quit command, the
// tray popup's Quit or the closed window), ends as `sorvik`'s main() ends
// and exits: everything the process tears down (the view model while its
// work runs, the window, Qt, the static objects) runs under the sanitizers,
// and a report, a crash or a hang fails the state.

// What a state's steps reach: the application and what it shows.
struct QuitJourney {
  WorkspaceApplication& app;
  const fs::path& home;
  CleanWorkspaceViewModel& vm;
  MainWorkspaceView& content;
};

// How the application is told to quit.
enum class QuitRoad { quitCommand, trayPopup, closedWindow };

struct QuitCase {
  const char* name;
  // Brings the application into the state, through its widgets; says what
  // went wrong, or nothing once the state holds.
  std::function<std::string(QuitJourney&)> reach;
  QuitRoad road = QuitRoad::quitCommand;
  // Reached as main() shows the window, before its event loop runs: the
  // command line's scan of the small home would be over by the first turn.
  bool beforeTheEventLoop = false;
};

bool idle(const CleanWorkspaceViewModel& vm) {
  return !vm.isScanning.get() && !vm.isAnalyzingDuplicatesInBackground.get() && !vm.isRunningSmartCare.get() &&
         !vm.isScanningSystemJunk.get() && !vm.isScanningAppsCatalog.get() && !vm.isScanningPerformance.get() &&
         !vm.isScanningProtection.get() && !vm.isTrashing.get() && !vm.isRestoringTrash.get() &&
         !vm.isShredding.get();
}

// The first scan and its duplicate pass have ended.
std::string scanned(QuitJourney& journey) {
  const bool done = waitFor([&] {
    return journey.vm.diskScanResult.get().has_value() && idle(journey.vm) &&
           !journey.vm.duplicateGroups.get().empty();
  });
  return done ? "" : "the first scan and its duplicate pass did not end";
}

std::string showTab(QuitJourney& journey, CleanModuleTab tab) {
  EXPECT_TRUE(pressWhenItTakes(journey.content.sidebar().tabButton(tab)));
  const bool shown = waitFor([&] {
    return journey.content.panelTab() == tab && journey.content.panel() != nullptr &&
           journey.content.panel()->isVisible();
  });
  return shown ? "" : "the " + std::string(rawValue(tab)) + " panel did not show";
}

// The module's scan from the toolbar, left running: the click returns
// before any of its work can come back.
std::function<std::string(QuitJourney&)> duringModuleScan(CleanModuleTab tab,
                                                          bool (*running)(const CleanWorkspaceViewModel&)) {
  return [tab, running](QuitJourney& journey) {
    if (std::string failed = scanned(journey); !failed.empty()) {
      return failed;
    }
    if (std::string failed = showTab(journey, tab); !failed.empty()) {
      return failed;
    }
    QAbstractButton* rescan = journey.content.toolbar().control(ToolbarControl::rescan);
    if (rescan == nullptr || !waitFor([&] { return rescan->isEnabled(); })) {
      return std::string("the toolbar's scan stays disabled");
    }
    rescan->click();
    return running(journey.vm) ? std::string() : std::string("the module's scan did not start");
  };
}

// The duplicates to the Trash, up to the open confirmation.
std::string confirmationOpen(QuitJourney& journey) {
  if (std::string failed = scanned(journey); !failed.empty()) {
    return failed;
  }
  if (std::string failed = showTab(journey, CleanModuleTab::duplicates); !failed.empty()) {
    return failed;
  }
  auto* panel = qobject_cast<DuplicatesWorkspaceView*>(journey.content.panel());
  if (panel == nullptr) {
    return "the duplicates panel is not shown";
  }
  EXPECT_TRUE(pressWhenItTakes(panel->keepOldestButton())) << "keepOldestButton never took a click";
  if (!waitFor([&] { return panel->trashButton()->isEnabled(); })) {
    return "the Trash button stays disabled";
  }
  EXPECT_TRUE(pressWhenItTakes(panel->trashButton())) << "trashButton never took a click";
  return waitFor([&] { return journey.content.trashDialog().isVisible(); }) ? "" : "no confirmation was asked";
}

std::string cleanupRunning(QuitJourney& journey) {
  if (std::string failed = confirmationOpen(journey); !failed.empty()) {
    return failed;
  }
  journey.content.trashDialog().confirmButton()->click();
  return journey.vm.isTrashing.get() ? "" : "the move to the Trash did not start";
}

std::string restoreRunning(QuitJourney& journey) {
  if (std::string failed = cleanupRunning(journey); !failed.empty()) {
    return failed;
  }
  QAction* undo = journey.app.shell().mainWindow().menus().action("edit.undoLastCleanup");
  if (!waitFor([&] { return !journey.vm.isTrashing.get() && undo->isEnabled(); })) {
    return "the cleanup did not end with something to undo";
  }
  undo->trigger();
  return journey.vm.isRestoringTrash.get() ? "" : "the undo did not start";
}

std::string sheetOpen(QuitJourney& journey, WorkspaceSheet sheet, const std::function<void()>& open) {
  if (std::string failed = scanned(journey); !failed.empty()) {
    return failed;
  }
  open();
  return waitFor([&] { return journey.content.sheet(sheet) != nullptr && journey.content.sheet(sheet)->isVisible(); })
             ? ""
             : "the sheet did not open";
}

const QuitCase quitCases[] = {
    {"AfterTheFirstScan", scanned},
    {"DuringTheFirstScan",
     [](QuitJourney& journey) -> std::string {
       return journey.vm.isScanning.get() ? "" : "the first scan was not running";
     },
     QuitRoad::quitCommand, true},
    {"DuringTheDuplicatePass",
     [](QuitJourney& journey) -> std::string {
       return waitFor([&] { return journey.vm.isAnalyzingDuplicatesInBackground.get(); })
                  ? ""
                  : "the duplicate pass was not seen running";
     }},
    {"DuringSmartCare", duringModuleScan(CleanModuleTab::smartCare,
                                         [](const CleanWorkspaceViewModel& vm) { return vm.isRunningSmartCare.get(); })},
    {"DuringTheJunkScan",
     duringModuleScan(CleanModuleTab::systemJunk,
                      [](const CleanWorkspaceViewModel& vm) { return vm.isScanningSystemJunk.get(); })},
    {"DuringTheProtectionScan",
     duringModuleScan(CleanModuleTab::protection,
                      [](const CleanWorkspaceViewModel& vm) { return vm.isScanningProtection.get(); })},
    {"DuringThePerformanceAudit",
     duringModuleScan(CleanModuleTab::performance,
                      [](const CleanWorkspaceViewModel& vm) { return vm.isScanningPerformance.get(); })},
    {"DuringTheApplicationsCatalog",
     duringModuleScan(CleanModuleTab::uninstaller,
                      [](const CleanWorkspaceViewModel& vm) { return vm.isScanningAppsCatalog.get(); })},
    {"DuringTheDiskMapRescan",
     duringModuleScan(CleanModuleTab::diskMap, [](const CleanWorkspaceViewModel& vm) { return vm.isScanning.get(); })},
    {"WithAConfirmationOpen", confirmationOpen},
    {"DuringACleanup", cleanupRunning},
    {"DuringARestore", restoreRunning},
    {"WithThePreferencesOpen",
     [](QuitJourney& journey) -> std::string {
       return sheetOpen(journey, WorkspaceSheet::settings, [&] {
         EXPECT_TRUE(pressWhenItTakes(journey.content.toolbar().control(ToolbarControl::preferences)));
       });
     }},
    {"WithTheClusterPlannerOpen",
     [](QuitJourney& journey) -> std::string {
       return sheetOpen(journey, WorkspaceSheet::clusterPlanner, [&] {
         journey.app.shell().mainWindow().menus().action("file.scanClusters")->trigger();
       });
     }},
    {"WithTheVersionAndLogsOpen",
     [](QuitJourney& journey) -> std::string {
       return sheetOpen(journey, WorkspaceSheet::versionLogs,
                        [&] { EXPECT_TRUE(pressWhenItTakes(journey.content.toolbar().versionButton())); });
     }},
    {"WithThePreviewOpen",
     [](QuitJourney& journey) -> std::string {
       if (std::string failed = scanned(journey); !failed.empty()) {
         return failed;
       }
       // A row's eye, as the disk map's and the duplicates' lists have it:
       // the preview window shows the file (a text one, in its text view).
       journey.vm.previewWithQuickLook((journey.home / "Projects/atlas/src/main.ts").native());
       return waitFor([] {
         const QWidget* preview = QuickLookPreviewController::shared().panel();
         return preview != nullptr && preview->isVisible();
       })
                  ? ""
                  : "the preview did not show";
     }},
    {"FromTheTrayPopup",
     [](QuitJourney& journey) -> std::string {
       if (std::string failed = scanned(journey); !failed.empty()) {
         return failed;
       }
       TrayIcon* tray = journey.app.shell().trayIcon();
       tray->showPopup(QPoint(400, 300));
       return waitFor([&] { return tray->popup().isVisible(); }) ? "" : "the tray popup did not show";
     },
     QuitRoad::trayPopup},
    {"InTurkishWithTheWindowClosed",
     [](QuitJourney& journey) -> std::string {
       if (std::string failed = scanned(journey); !failed.empty()) {
         return failed;
       }
       chooseLanguageFromMenu(journey.content, QStringLiteral("Türkçe"));
       return journey.vm.language.get() == vorn::VornLanguage::tr ? "" : "the language did not switch";
     },
     QuitRoad::closedWindow},
};

class ApplicationQuitTest : public ApplicationEndToEndTest, public ::testing::WithParamInterface<QuitCase> {
 protected:
  // Duplicate candidates enough for the duplicate pass to be seen running:
  // files of one size that differ only in their middle, which the pass
  // must read to tell apart.
  void generateDuplicateCandidates() {
    const std::string bytes = randomBytes(1024 * 1024, 900);
    for (int n = 0; n < 48; ++n) {
      std::string copy = bytes;
      copy[copy.size() / 2] = static_cast<char>(n);
      const fs::path path = home / "Candidates" / ("part-" + std::to_string(n) + ".bin");
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << copy;
    }
  }

  // In the process of its own: the state, the quit, main()'s end and the
  // exit. Exits 0 when all of it ran, 3 when the state was not reached.
  [[noreturn]] void quitFrom(const QuitCase& quitCase) {
    // A quit that hangs (a wait on work that never ends) fails too.
    ::alarm(180);
    generateHome();
    generateDuplicateCandidates();
    std::string failure;
    int status = 0;
    {
      const DesktopSession session(home);
      if (!session.error().empty()) {
        std::fprintf(stderr, "no desktop session: %s\n", session.error().c_str());
        std::exit(3);
      }
      vorn::setApplicationName("Sorvik");
      int argc = 1;
      char name[] = "sorvik";
      char* argv[] = {name, nullptr};
      QApplication application(argc, argv);
      ApplicationShell::nameApplication();
      ApplicationShell::applyDarkStyle();
      // As main() makes and shows them.
      auto app = std::make_unique<WorkspaceApplication>(std::vector<std::string>{home.native()});
      app->shell().mainWindow().resize(1280, 800);
      app->shell().openPaths({});
      QuitJourney journey{*app, home, app->viewModel(), app->content()};
      const auto reachAndQuit = [&] {
        failure = quitCase.reach(journey);
        if (!failure.empty()) {
          QApplication::exit(3);
          return;
        }
        switch (quitCase.road) {
          case QuitRoad::quitCommand:
            app->shell().mainWindow().menus().action("app.quit")->trigger();
            break;
          case QuitRoad::trayPopup:
            app->shell().trayIcon()->perform(MenuBarMonitorAction::quit);
            break;
          case QuitRoad::closedWindow:
            app->shell().mainWindow().close();
            break;
        }
      };
      if (quitCase.beforeTheEventLoop) {
        reachAndQuit();
      } else {
        QTimer::singleShot(0, reachAndQuit);
      }
      // As main() ends.
      status = QApplication::exec();
      app.reset();
      finishBackgroundWork();
    }
    if (!failure.empty()) {
      std::fprintf(stderr, "state not reached: %s\n", failure.c_str());
      std::exit(3);
    }
    std::fflush(stderr);
    std::exit(status);
  }
};

TEST_P(ApplicationQuitTest, QuitsAndExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(quitFrom(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(States, ApplicationQuitTest, ::testing::ValuesIn(quitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
