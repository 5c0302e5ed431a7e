#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Platform/UserEntryFolder.h"

#include "support/ActingAsNobody.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// The suite's folders are spelled in ApplicationFolders alone. A part that
// joined a folder of the suite's by hand would write a place the
// protected-path guard, which reads that file's list, does not know.
TEST(ApplicationFoldersTest, TheSuitesFoldersAreNamedInOnePlace) {
  const std::filesystem::path root = std::filesystem::path(SORVIK_TESTS_SOURCE_DIR).parent_path();
  const std::filesystem::path namingFile = root / "VornKit/Platform/ApplicationFolders.cpp";
  ASSERT_TRUE(std::filesystem::is_regular_file(namingFile));
  // A suite folder's name joined to a path ("/ \"Velmora\"") or written in
  // one ("\".../Velmora/...\""); not a name with a version after it ("Velmora/"
  // ending a user agent's text).
  const std::regex joined(
      R"re(/\s*"(Velmora|com\.brannick\.brannick)"|"[^"]*(Velmora|com\.brannick\.brannick)/[^"]+"|"[^"]*/Velmora")re");
  std::vector<std::string> found;
  for (const char* library : {"VornKit", "SorvikCore", "SorvikApp"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / library)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") || entry.path() == namingFile) {
        continue;
      }
      std::ifstream source(entry.path());
      int number = 0;
      for (std::string line; std::getline(source, line);) {
        ++number;
        const size_t code = line.find_first_not_of(" \t");
        const bool named = line.find("Velmora") != std::string::npos || line.find("brannick") != std::string::npos;
        if (named && line.compare(code, 2, "//") != 0 && std::regex_search(line, joined)) {
          found.push_back(std::filesystem::relative(entry.path(), root).string() + ":" + std::to_string(number));
        }
      }
    }
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

// What lives only while a program runs goes to the session's runtime folder,
// else (no session, or a variable naming no folder) to the cache.
TEST(ApplicationFoldersTest, TheRuntimeFolderFallsBackToTheCache) {
  TemporaryFolder folder;
  const ScopedEnvironment cache("XDG_CACHE_HOME", (folder / "cache").string());
  const std::filesystem::path withoutSession = folder / "cache/Velmora/instances";
  const std::pair<std::optional<std::string>, std::filesystem::path> cases[] = {
      {folder.makeFolder("run").string(), folder / "run/Velmora"},
      {std::nullopt, withoutSession},
      {(folder / "missing").string(), withoutSession},
      {"relative/run", withoutSession},
  };
  for (const auto& [variable, expected] : cases) {
    SCOPED_TRACE(variable.value_or("unset"));
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", variable);
    EXPECT_EQ(ownFolderPath(OwnFolder::runtime), expected);
    EXPECT_EQ(ownFolderPath(OwnFolder::runtimeWithoutSession), withoutSession);
  }
}

// A private folder is made closed to everyone else; a link in its place, or
// a folder others may enter, is refused and left as it is.
TEST(ApplicationFoldersTest, APrivateFolderIsNeverALinkNorOpenToOthers) {
  TemporaryFolder folder;
  std::error_code error;
  const UniqueDescriptor made = openPrivateFolder(folder / "made/private", error);
  ASSERT_GE(made.get(), 0) << error.message();
  EXPECT_EQ(std::filesystem::status(folder / "made/private").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  std::filesystem::create_directory_symlink(folder / "made/private", folder / "link");
  EXPECT_LT(openPrivateFolder(folder / "link", error).get(), 0);
  EXPECT_TRUE(error);
  const std::filesystem::path open = folder.makeFolder("open");
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
  EXPECT_LT(openPrivateFolder(open, error).get(), 0);
  EXPECT_EQ(error, std::errc::operation_not_permitted);
  EXPECT_EQ(std::filesystem::status(open).permissions() & std::filesystem::perms::all,
            static_cast<std::filesystem::perms>(0755));
}

// A run as root (a `sudo` that kept the user's home) with a umask of 077
// makes the folders above a private folder, and the configuration and
// autostart folders, in the user's home: they are the user's, whose own
// runs go on writing there.
TEST(ApplicationFoldersTest, FoldersRootMakesInTheUsersHomeAreTheirs) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  TemporaryFolder folder;
  const auto home = folder.makeFolder("home");
  ASSERT_EQ(::chown(home.c_str(), sorvik::testing::nobodyUser, sorvik::testing::nobodyUser), 0);
  const mode_t umask = ::umask(077);
  std::error_code error;
  const vorn::UniqueDescriptor runtime = vorn::openPrivateFolder(home / ".cache/Velmora/instances", error);
  std::optional<vorn::VornBilingualText> refusal;
  const auto entries =
      vorn::UserEntryFolder::open(home / ".config/autostart", {"the login entry", "oturum açılış kaydı"}, true,
                                  refusal, error);
  ::umask(umask);
  ASSERT_TRUE(entries) << error.message();
  for (const auto& made : {home / ".cache", home / ".cache/Velmora", home / ".config", home / ".config/autostart"}) {
    struct stat info {};
    ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_uid, sorvik::testing::nobodyUser) << made;
  }
}

}  // namespace
}  // namespace vorn
