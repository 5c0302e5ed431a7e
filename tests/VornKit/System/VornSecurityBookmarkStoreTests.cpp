#include "VornKit/System/VornSecurityBookmarkStore.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <system_error>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

class VornSecurityBookmarkStoreTest : public ::testing::Test {
 protected:
  nlohmann::json stored() const {
    return VornUserDefaults(settingsFile).value(key).value_or(nlohmann::json());
  }

  TemporaryFolder folder;
  std::filesystem::path settingsFile = folder / "config/settings.json";
  std::string key{VornSecurityBookmarkStore::sorvikStorageKey};
  VornUserDefaults defaults{settingsFile};
  VornSecurityBookmarkStore store{key, defaults};
};

TEST_F(VornSecurityBookmarkStoreTest, StoresUnderStandardisedPathAndReplaces) {
  const auto music = folder.makeFolder("Disk/Music");
  store.saveBookmark((folder / "Disk/Projects/../Music/").string());
  store.saveBookmark(music);
  const auto dictionary = stored();
  ASSERT_TRUE(dictionary.is_object());
  ASSERT_EQ(dictionary.size(), 1u);
  EXPECT_TRUE(dictionary.contains(music.string()));
  EXPECT_EQ(store.resolveAllBookmarks(), std::vector<std::filesystem::path>{music});
}

// "link/.." leaves the link's target, not the folder holding the link: the
// folder bookmarked is the one the system opens for that path.
TEST_F(VornSecurityBookmarkStoreTest, PathThroughALinkBookmarksTheFolderItReaches) {
  const auto meant = std::filesystem::canonical(folder.makeFolder("Disk/deep/Music"));
  folder.makeFolder("Disk/deep/sub");
  std::filesystem::create_directory_symlink(folder / "Disk/deep/sub", folder / "link");
  const auto given = folder / "link/../Music";
  const std::string key = (folder / "Music").string();

  // No folder at the lexical form: the save still succeeds.
  store.saveBookmark(given);
  EXPECT_EQ(stored()[key]["path"], meant.string());
  EXPECT_EQ(store.resolveAllBookmarks(), std::vector<std::filesystem::path>{meant});

  // An unrelated folder at the lexical form is not taken for it.
  const auto unrelated = folder.makeFolder("Music");
  store.saveBookmark(given);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(store.resolveAllBookmarks(), std::vector<std::filesystem::path>{meant});
  struct stat status {};
  ASSERT_EQ(::stat(meant.c_str(), &status), 0);
  EXPECT_EQ(stored()[key]["inode"], static_cast<uint64_t>(status.st_ino));
  // Removal still goes by the key the caller named.
  EXPECT_FALSE(store.removeBookmark(key));
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(std::filesystem::exists(unrelated));
}

// A disk plugged in again may come back on another device node with the same
// file system id and inodes; entries stored before the id was kept have only
// the device number and must go on resolving as they did.
TEST_F(VornSecurityBookmarkStoreTest, FileSystemIdDecidesWhereKnownElseTheDeviceNumber) {
  const auto photos = folder.makeFolder("Photos");
  store.saveBookmark(photos);
  const nlohmann::json saved = stored()[photos.string()];
  ASSERT_TRUE(saved.contains("fileSystem")) << saved.dump();
  const auto device = saved.at("device").get<uint64_t>();
  const auto fileSystem = saved.at("fileSystem").get<uint64_t>();

  struct Case {
    const char* what;
    std::optional<uint64_t> device;      // nullopt: as saved
    bool withoutFileSystem;              // stored before the id was kept
    std::optional<uint64_t> fileSystem;  // nullopt: as saved
    bool resolves;
  };
  const Case cases[] = {
      {"as saved", std::nullopt, false, std::nullopt, true},
      {"old entry", std::nullopt, true, std::nullopt, true},
      {"old entry on another device", device + 1, true, std::nullopt, false},
      {"file system without an id", std::nullopt, false, 0, true},
      {"file system without an id on another device", device + 1, false, 0, false},
      {"same file system on another device node", device + 1, false, std::nullopt, fileSystem != 0},
      {"another file system on the same device", std::nullopt, false, fileSystem + 1, fileSystem == 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    nlohmann::json entry = saved;
    if (each.device) {
      entry["device"] = *each.device;
    }
    if (each.withoutFileSystem) {
      entry.erase("fileSystem");
    } else if (each.fileSystem) {
      entry["fileSystem"] = *each.fileSystem;
    }
    ASSERT_FALSE(defaults.set(key, nlohmann::json{{photos.string(), entry}}));
    EXPECT_EQ(store.resolveAllBookmarks().size(), each.resolves ? 1u : 0u);
  }
  if (fileSystem == 0) {
    GTEST_SKIP() << "the test folder's file system gives no file system id";
  }
}


TEST_F(VornSecurityBookmarkStoreTest, MissingItemIsRefusedAndNothingStored) {
  EXPECT_THROW(store.saveBookmark(folder / "absent"), std::system_error);
  EXPECT_TRUE(stored().is_null());
}

TEST_F(VornSecurityBookmarkStoreTest, ResolvesInCodePointOrder) {
  for (const char* name : {"b", "Z", "a", "Library/z"}) {
    store.saveBookmark(folder.makeFolder(name));
  }
  EXPECT_EQ(store.resolveAllBookmarks(),
            (std::vector<std::filesystem::path>{folder / "Library/z", folder / "Z", folder / "a",
                                                folder / "b"}));
}

TEST_F(VornSecurityBookmarkStoreTest, UnresolvableEntriesStayStoredUntilRemoved) {
  const auto kept = folder.makeFolder("kept");
  const auto deleted = folder.makeFolder("deleted");
  const auto moved = folder.makeFolder("moved");
  for (const auto& path : {kept, deleted, moved}) {
    store.saveBookmark(path);
  }
  std::filesystem::remove(deleted);
  std::filesystem::rename(moved, folder / "elsewhere");
  // Another folder at the old path is not the bookmarked one.
  std::filesystem::create_directory(moved);
  EXPECT_EQ(store.resolveAllBookmarks(), std::vector<std::filesystem::path>{kept});
  EXPECT_EQ(stored().size(), 3u);

  // Removal goes by the stored key only.
  store.removeBookmark((folder / "elsewhere").string());
  store.removeBookmark((folder / "never-saved").string());
  EXPECT_EQ(stored().size(), 3u);
  store.removeBookmark(deleted.string());
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_FALSE(stored().contains(deleted.string()));

  // The store is read again from the settings file by a new instance.
  VornUserDefaults reopened(settingsFile);
  EXPECT_EQ(VornSecurityBookmarkStore(key, reopened).resolveAllBookmarks(),
            std::vector<std::filesystem::path>{kept});
}

// JSON holds UTF-8 only, yet a folder name is whatever bytes it is on disk.
TEST_F(VornSecurityBookmarkStoreTest, PathThatIsNotUtf8SurvivesARestart) {
  const auto odd = folder.makeFolder("caf\xE9");
  const auto plain = folder.makeFolder("caf\xC3\xA9 %E9");
  store.saveBookmark(odd);
  store.saveBookmark(plain);

  // A path in UTF-8 is stored as it is.
  const auto dictionary = stored();
  ASSERT_TRUE(dictionary.contains(plain.string()));
  EXPECT_EQ(dictionary[plain.string()]["path"], plain.string());

  VornUserDefaults reopened(settingsFile);
  VornSecurityBookmarkStore restarted(key, reopened);
  EXPECT_EQ(restarted.resolveAllBookmarks(), (std::vector<std::filesystem::path>{plain, odd}));
  EXPECT_FALSE(restarted.removeBookmark(odd.string()));
  EXPECT_EQ(restarted.resolveAllBookmarks(), std::vector<std::filesystem::path>{plain});
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(VornSecurityBookmarkStoreTest, SettingsThatCannotBeWrittenAreReported) {
  const auto music = folder.makeFolder("Music");
  std::filesystem::create_directories(settingsFile);
  EXPECT_THROW(store.saveBookmark(music), std::system_error);
  EXPECT_TRUE(store.removeBookmark(music.string()));
}

TEST_F(VornSecurityBookmarkStoreTest, MisshapenValueReadsAsEmpty) {
  const auto kept = folder.makeFolder("kept");
  store.saveBookmark(kept);
  auto dictionary = stored();
  dictionary["/other"] = "not bookmark data";
  ASSERT_FALSE(defaults.set(key, dictionary));
  EXPECT_TRUE(store.resolveAllBookmarks().empty());
  ASSERT_FALSE(defaults.set(key, "a text"));
  EXPECT_TRUE(store.resolveAllBookmarks().empty());
  // A save over a misshapen value starts a fresh dictionary.
  store.saveBookmark(kept);
  EXPECT_EQ(store.resolveAllBookmarks(), std::vector<std::filesystem::path>{kept});
}

TEST_F(VornSecurityBookmarkStoreTest, ScopedAccessRunsBodyAndPassesItsResultAndErrors) {
  EXPECT_EQ(VornSecurityBookmarkStore::withScopedAccess(folder.path(), [] { return 42; }), 42);
  EXPECT_THROW(VornSecurityBookmarkStore::withScopedAccess(folder.path(), []() -> int { throw 7; }), int);
}

}  // namespace
}  // namespace vorn
