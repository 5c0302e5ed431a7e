#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include "support/AccessControlList.h"
#include "support/ActingAsNobody.h"
#include "support/ConcurrentWriters.h"
#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;
namespace acl = sorvik::testing;

TEST(FileTextTest, AtomicWriteCreatesFoldersAndReplacesWhole) {
  TemporaryFolder folder;
  const auto file = folder / "a/b/settings.json";
  ASSERT_FALSE(writeFileAtomically(file, "first"));
  ASSERT_FALSE(writeFileAtomically(file, "second"));
  std::error_code error;
  EXPECT_EQ(readWholeFile(file, error), "second");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Copies of the application write the same file at the same moment: each
// write picks a temporary name of its own, so none fails for want of one
// (forked processes must not share the choice of names).
TEST(FileTextTest, ConcurrentWritersFromForkedProcessesAllSucceed) {
  TemporaryFolder folder;
  const auto file = folder / "shared.json";
  ASSERT_FALSE(writeFileAtomically(file, "parent"));  // the parent has picked a name before forking
  const int failed = sorvik::testing::runInConcurrentProcesses(8, [&](int writer) {
    for (int round = 0; round < 25; ++round) {
      if (writeFileAtomically(file, "writer " + std::to_string(writer))) {
        return false;
      }
    }
    return true;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1) << "no temporary file is left behind";
}

// A write killed before its new file takes the file's place leaves that
// file at a temporary name; the next write of the same file removes it. A
// temporary file a live writer holds, and a file of any other name, stay.
TEST(FileTextTest, AWriteRemovesWhatAKilledWriteOfTheSameFileLeft) {
  TemporaryFolder folder;
  const auto file = folder / "settings.json";
  ASSERT_FALSE(writeFileAtomically(file, "first"));
  for (const bool inFolder : {false, true}) {
    SCOPED_TRACE(inFolder ? "writeFileAtomicallyIn" : "writeFileAtomically");
    if (inFolder) {
      // Its temporary file as a killed write leaves it: made, no longer held.
      ::close(::open((folder / ".settings.json.tmp-abcdefghij").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     0600));
    } else {
      const pid_t child = ::fork();
      if (child == 0) {
        AtomicWriteOptions options;
        options.withTemporaryFile = [](int) {
          ::kill(::getpid(), SIGKILL);
          return std::error_code{};
        };
        writeFileAtomically(file, "killed", options);
        ::_exit(1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_EQ(sorvik::testing::namesIn(folder.path()).size(), 2u);

    // Beside it: a live writer's temporary file, and names that are not
    // temporary files of this file.
    const std::vector<std::string> stay{inFolder ? ".settings.json.tmp-klmnopqrst" : "settings.json.tmp-klmnopqrst",
                                        "settings.json.tmp-short", "other.json.tmp-abcdefghij",
                                        "settings.json.tmp-ABCDEFGHIJ"};
    const UniqueDescriptor live(
        ::open((folder / stay.front()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(live.get(), LOCK_EX), 0);
    for (size_t index = 1; index < stay.size(); ++index) {
      ::close(::open((folder / stay[index]).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    }
    if (inFolder) {
      const UniqueDescriptor place(::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      ASSERT_FALSE(writeFileAtomicallyIn(place.get(), "settings.json", "second"));
    } else {
      ASSERT_FALSE(writeFileAtomically(file, "second"));
    }
    std::set<std::string> expected(stay.begin(), stay.end());
    expected.insert("settings.json");
    EXPECT_EQ(sorvik::testing::namesIn(folder.path()), expected);
    for (const std::string& name : stay) {
      std::filesystem::remove(folder / name);
    }
  }
}

// Written by root (with a umask of 077) among another user's files, a file
// and the folders made for it are that user's, who can change them later.
TEST(FileTextTest, WhatRootWritesAmongAnotherUsersFilesIsTheirs) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  TemporaryFolder folder;
  const auto home = folder.makeFolder("home");
  ASSERT_EQ(::chown(home.c_str(), sorvik::testing::nobodyUser, sorvik::testing::nobodyUser), 0);
  const auto file = home / "a/b/settings.json";
  const mode_t umask = ::umask(077);
  const std::error_code written = writeFileAtomically(file, "by root");
  ::umask(umask);
  ASSERT_FALSE(written);
  for (const auto& path : {home / "a", home / "a/b", file}) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, sorvik::testing::nobodyUser) << path;
    EXPECT_EQ(info.st_gid, sorvik::testing::nobodyUser) << path;
  }
  // Root's own folder: root's file, as before.
  const auto own = folder / "own.json";
  ASSERT_FALSE(writeFileAtomically(own, "root's"));
  struct stat info {};
  ASSERT_EQ(::lstat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);

  const sorvik::testing::ActingAsNobody nobody(home);
  ASSERT_TRUE(nobody.holds()) << nobody.error();
  EXPECT_EQ(readWholeFile(file), "by root");
  EXPECT_FALSE(writeFileAtomically(file, "by the user"));
}

// A rewrite goes where a linked settings file leads and keeps a private
// file private; a dangling link is simply replaced.
// A folder reached through a link into another process's view of the file
// system (/proc/<pid>/root), where a folder of the user's is bound: the
// write is refused, and nothing lands there.
TEST(FileTextTest, AtomicWriteGoesThroughNoMagicLink) {
  TemporaryFolder folder;
  folder.makeFolder("keys");
  folder.makeFolder("spot/b");
  const sorvik::testing::ForeignMountView view(folder / "keys", folder / "spot/b");
  ASSERT_TRUE(view.ready()) << view.error();
  std::filesystem::create_directories(folder / "config");
  std::filesystem::create_symlink(view.root().string() + (folder / "spot").string(), folder / "config/store");

  EXPECT_EQ(writeFileAtomically(folder / "config/store/b/list.json", "{}"),
            std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "keys"));
}

TEST(FileTextTest, AtomicWriteFollowsLinksAndKeepsPermissions) {
  TemporaryFolder folder;
  const auto real = folder.writeFile("dotfiles/settings.json", "{\"old\":1}");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  const auto link = folder / "config/settings.json";
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(real, link);

  ASSERT_FALSE(writeFileAtomically(link, "{\"new\":2}"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::error_code error;
  EXPECT_EQ(readWholeFile(real, error), "{\"new\":2}");
  struct stat status {};
  ASSERT_EQ(::stat(real.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real.parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  // Asking for tighter permissions than the file has narrows them.
  ASSERT_EQ(::chmod(real.c_str(), 0644), 0);
  ASSERT_FALSE(writeFileAtomically(real, "x", {.permissions = 0600}));
  ASSERT_EQ(::stat(real.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // A link that leads to a folder is replaced, as a dangling one is.
  const auto toFolder = folder / "config/folder-link.json";
  std::filesystem::create_directory_symlink(real.parent_path(), toFolder);
  ASSERT_FALSE(writeFileAtomically(toFolder, "plain"));
  EXPECT_FALSE(std::filesystem::is_symlink(toFolder));
  EXPECT_EQ(readWholeFile(toFolder, error), "plain");

  const auto dangling = folder / "config/dangling.json";
  std::filesystem::create_symlink(folder / "nowhere/file.json", dangling);
  ASSERT_FALSE(writeFileAtomically(dangling, "fresh"));
  EXPECT_FALSE(std::filesystem::is_symlink(dangling));
  EXPECT_EQ(readWholeFile(dangling, error), "fresh");

  // Asked not to follow, a link to a file is replaced and the file kept.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(real, link);
  AtomicWriteOptions replacing;
  replacing.followLinks = false;
  ASSERT_FALSE(writeFileAtomically(link, "own", replacing));
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readWholeFile(link, error), "own");
  EXPECT_EQ(readWholeFile(real, error), "x");
}

TEST(FileTextTest, FailedWriteIsReportedAndLeavesFileAlone) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("blocked/keep.json", "old");
  // A file in place of the parent folder makes every write fail.
  EXPECT_TRUE(writeFileAtomically(folder / "blocked/keep.json/child", "new"));
  std::error_code error;
  EXPECT_EQ(readWholeFile(file, error), "old");
  EXPECT_FALSE(readWholeFile(folder / "missing", error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// Only regular files are read: a FIFO without a writer is refused at once
// instead of blocking, a folder is refused, and a size cap holds both for
// files with a size and for kernel files that report none.
TEST(FileTextTest, ReadsRegularFilesOnlyAndHonoursTheCap) {
  TemporaryFolder folder;
  std::error_code error;
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(readWholeFile(folder / "pipe", error));
  EXPECT_EQ(error, std::errc::operation_not_supported);
  EXPECT_FALSE(readWholeFile(folder.path(), error));
  EXPECT_EQ(error, std::errc::is_a_directory);

  const auto file = folder.writeFile("ten.txt", "0123456789");
  EXPECT_EQ(readWholeFile(file, error, 10), "0123456789");
  EXPECT_FALSE(readWholeFile(file, error, 9));
  EXPECT_EQ(error, std::errc::file_too_large);
  EXPECT_FALSE(readWholeFile("/proc/self/mountinfo", error, 4));
  EXPECT_EQ(error, std::errc::file_too_large);
  EXPECT_TRUE(readWholeFile("/proc/self/mountinfo", error).has_value());
}

// Inside an open folder nothing goes through a link: a link in the file's
// place is refused for reading and replaced, as a link, by a write, which
// leaves what it led to alone; the folder opened stays the one written in
// when its path is given to another folder meanwhile.
TEST(FileTextTest, ReadsAndWritesInsideAnOpenFolderWithoutFollowingLinks) {
  TemporaryFolder folder;
  const auto outside = folder.writeFile("outside/precious.txt", "precious");
  folder.writeFile("cache/sizes", "old");
  ::chmod((folder / "cache/sizes").c_str(), 0640);
  const int cache = ::open((folder / "cache").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(cache, 0);
  std::filesystem::rename(folder / "cache", folder / "cache.moved");
  std::filesystem::create_directory_symlink(folder / "outside", folder / "cache");

  std::error_code error;
  unsigned mode = 0;
  EXPECT_EQ(readWholeFileIn(cache, "sizes", error, 100, &mode), "old");
  EXPECT_EQ(mode, 0640u);
  ASSERT_FALSE(writeFileAtomicallyIn(cache, "sizes", "new", mode));
  EXPECT_EQ(readWholeFile(folder / "cache.moved/sizes", error), "new");
  struct stat status {};
  ASSERT_EQ(::stat((folder / "cache.moved/sizes").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  std::filesystem::create_symlink(outside, folder / "cache.moved/linked");
  EXPECT_FALSE(readWholeFileIn(cache, "linked", error));
  EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
  ASSERT_FALSE(writeFileAtomicallyIn(cache, "linked", "replaced"));
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "cache.moved/linked"));
  EXPECT_EQ(readWholeFile(folder / "cache.moved/linked", error), "replaced");
  EXPECT_EQ(readWholeFile(outside, error), "precious");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "cache.moved"),
                          std::filesystem::directory_iterator()),
            2);  // no temporary file left
  ::close(cache);
}

// Asked to, a read refuses a link at the end of the path (a file named as
// one thing that leads to another), and still takes linked folders on the
// way; by default the link is followed.
TEST(FileTextTest, ALinkAtTheEndIsRefusedWhenAsked) {
  TemporaryFolder folder;
  const auto secret = folder.writeFile("keys/id", "secret");
  std::filesystem::create_symlink(secret, folder / "picture.png");
  std::filesystem::create_directory_symlink(folder / "keys", folder / "door");
  std::error_code error;
  EXPECT_FALSE(readWholeFile(folder / "picture.png", error, 100, FinalLink::refused));
  EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(readWholeFile(folder / "door/id", error, 100, FinalLink::refused), "secret");
  EXPECT_EQ(readWholeFile(folder / "picture.png", error, 100), "secret");
}

TEST(FileTextTest, DamagedFileMovesAsideWithoutReplacingEarlierCopy) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("history.json", "{broken");
  const auto first = moveDamagedFileAside(file);
  ASSERT_TRUE(first);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(first->filename().string().find("history.json.damaged-"), std::string::npos);
  folder.writeFile("history.json", "{broken again");
  const auto second = moveDamagedFileAside(file);
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  std::error_code error;
  EXPECT_EQ(readWholeFile(*first, error), "{broken");
}

// The copy is a file of its own: the damaged file stays at its name with
// one link, and an earlier copy is never replaced.
TEST(FileTextTest, DamagedFileCopyLeavesTheFileInPlace) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("history.json", "{broken");
  ::chmod(file.c_str(), 0600);
  std::error_code error;
  const auto first = keepDamagedFileCopy(file, error);
  ASSERT_TRUE(first) << error.message();
  const auto second = keepDamagedFileCopy(file, error);
  ASSERT_TRUE(second) << error.message();
  EXPECT_NE(*first, *second);
  EXPECT_NE(first->filename().string().find("history.json.damaged-"), std::string::npos);
  for (const auto& path : {file, *first, *second}) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u) << path;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    EXPECT_EQ(readWholeFile(path, error), "{broken") << path;
  }
  EXPECT_FALSE(keepDamagedFileCopy(folder.makeFolder("folder"), error));
  EXPECT_EQ(error, std::errc::operation_not_supported);
}

// A file written in place of another, or as a copy beside it, is read by
// exactly those who could read the old one: its mode, group and ACL (a
// named reader while its group may read nothing, which `ls` shows as 0640)
// are kept, and the ACL its folder gives new files is not, where the old
// file had none (the named reader would read what its group bits kept from
// it).
TEST(FileTextTest, ARewriteIsReadByThoseWhoCouldReadTheOldFileAndNoOneElse) {
  const uint32_t reader = 4321;
  const std::string folderDefault = acl::aclBytes({{acl::aclUserObject, 7, acl::aclNoId},
                                                   {acl::aclUser, 4, reader},
                                                   {acl::aclGroupObject, 5, acl::aclNoId},
                                                   {acl::aclMask, 5, acl::aclNoId},
                                                   {acl::aclOther, 0, acl::aclNoId}});
  struct Fixture {
    const char* name;
    std::optional<std::string> fileAcl;
    std::optional<std::string> folderAcl;  // the default for new files
    bool ofAnotherGroup = false;           // than the one new files get
  };
  const Fixture fixtures[] = {
      {"AFileWithANamedReader", acl::namedReaderAcl(reader), {}},
      {"AFileInAFolderThatGivesNewFilesANamedReader", {}, folderDefault},
      {"AFileOfAnotherGroup", {}, {}, true},
  };
  // Each writer gives the file it wrote.
  using Writer = std::function<std::filesystem::path(const std::filesystem::path& file)>;
  const struct {
    const char* name;
    Writer write;
  } writers[] = {
      {"ThroughItsPath",
       [](const std::filesystem::path& file) {
         EXPECT_FALSE(writeFileAtomically(file, "new"));
         return file;
       }},
      {"ThroughALinkToIt",
       [](const std::filesystem::path& file) {
         const auto link = file.parent_path().parent_path() / "link";
         std::filesystem::create_symlink(file, link);
         EXPECT_FALSE(writeFileAtomically(link, "new"));
         return file;
       }},
      {"InsideItsOpenFolder",
       [](const std::filesystem::path& file) {
         const int folder = ::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
         EXPECT_FALSE(writeFileAtomicallyIn(folder, file.filename(), "new"));
         ::close(folder);
         return file;
       }},
      {"AsACopyOfADamagedFile",
       [](const std::filesystem::path& file) {
         std::error_code error;
         return keepDamagedFileCopy(file, error).value_or(file.parent_path() / "no copy");
       }},
  };
  for (const Fixture& fixture : fixtures) {
    for (const auto& writer : writers) {
      SCOPED_TRACE(std::string(fixture.name) + " " + writer.name);
      TemporaryFolder root;
      const auto folder = root.makeFolder("store");
      const auto file = root.writeFile("store/file", "old");
      if (fixture.ofAnotherGroup && ::chown(file.c_str(), -1, ::getegid() + 4321) != 0) {
        GTEST_SKIP() << "another group needs the superuser: " << std::strerror(errno);
      }
      ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
      for (const auto& [bytes, path, name] : {std::tuple(fixture.fileAcl, file, acl::accessAclName),
                                              std::tuple(fixture.folderAcl, folder, acl::defaultAclName)}) {
        if (const std::error_code error = bytes ? acl::setAcl(path, *bytes, name) : std::error_code{}) {
          if (error == std::errc::operation_not_supported) {
            GTEST_SKIP() << "the file system of " << path << " keeps no ACLs";
          }
          FAIL() << error.message();
        }
      }
      struct stat before {};
      ASSERT_EQ(::stat(file.c_str(), &before), 0);

      const auto written = writer.write(file);

      struct stat after {};
      ASSERT_EQ(::stat(written.c_str(), &after), 0);
      EXPECT_NE(after.st_ino, before.st_ino) << "a new file";
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(acl::accessAclOf(written), fixture.fileAcl);
    }
  }
}

// What must happen before the old file goes runs once the new contents are
// on the disk; when it fails, the old file stays.
TEST(FileTextTest, AWriteStopsWhereItsStepBeforeReplacingFails) {
  TemporaryFolder folder;
  const auto file = folder.writeFile("store.json", "old");
  std::string seen;
  const std::error_code refused = writeFileAtomically(file, "new", {.beforeReplacing = [&](const auto& destination) {
    std::error_code error;
    seen = readWholeFile(destination, error).value_or("");
    return std::make_error_code(std::errc::no_space_on_device);
  }});
  EXPECT_EQ(refused, std::errc::no_space_on_device);
  EXPECT_EQ(seen, "old");
  std::error_code error;
  EXPECT_EQ(readWholeFile(file, error), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  EXPECT_FALSE(writeFileAtomically(file, "new", {.beforeReplacing = [](const auto&) { return std::error_code{}; }}));
  EXPECT_EQ(readWholeFile(file, error), "new");
}

TEST(JsonTextTest, SortedKeysAndOptionalSlashEscapes) {
  const nlohmann::json value{{"zeta", 1}, {"alpha", "/Users/x"}, {"mid", {{"b", true}, {"a", nullptr}}}};
  EXPECT_EQ(json::encode(value, {.pretty = false}),
            R"({"alpha":"/Users/x","mid":{"a":null,"b":true},"zeta":1})");
  EXPECT_EQ(json::encode(value, {.pretty = false, .escapeSlashes = true}),
            R"({"alpha":"\/Users\/x","mid":{"a":null,"b":true},"zeta":1})");
  EXPECT_EQ(json::encode(nlohmann::json{{"k", "v"}}), "{\n  \"k\": \"v\"\n}");
  EXPECT_EQ(json::encode(nlohmann::json{{"name", "caf\xE9"}}, {.pretty = false}),
            "{\"name\":\"caf\xEF\xBF\xBD\"}");
  EXPECT_EQ(json::encode(nlohmann::json{{"t", "Türkçe"}}, {.pretty = false}), "{\"t\":\"Türkçe\"}");
}

TEST(JsonTextTest, DecodeRejectsNonJson) {
  EXPECT_FALSE(json::decode("{"));
  EXPECT_FALSE(json::decode(""));
  EXPECT_EQ(json::decode("[1]"), nlohmann::json::array({1}));
}

}  // namespace
}  // namespace vorn
