// The prepared ignore matcher must answer exactly as the store's own test,
// over members and paths that probe its ancestor walk: equal paths, children,
// look-alike siblings, the root, unnormalised spellings (of paths and of
// members), and composed and decomposed names (also beside names that are
// not UTF-8).

#include "SorvikCore/Safety/IgnoreListStore.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

TEST(IgnoredPathMatcherTest, AnswersAsTheStoreDoesForEveryMemberAndPath) {
  const std::string composed = "/data/proj\xC3\xA9";
  const std::string decomposed = "/data/proje\xCC\x81";
  const std::vector<std::set<std::string>> lists{
      {},
      {"/data/projects"},
      {"/data/projects", "/srv/cache"},
      {"/"},
      {""},
      {composed},
      {decomposed, "/data/projects/app/deep"},
      {"/data/projects/"},
      {"//data//projects//"},
      {"/data/./projects/app/../../projects"},
      {"/srv/x/../cache", "/data/proje\xCC\x81/"},
  };
  const std::vector<std::string> paths{
      "/data/projects",      "/data/projects/",         "/data/projects/app/notes.md", "/data/other/../projects/x",
      "/data/projectsOld",   "/data",                   "/srv/cache/a",                "/srv/cacheX",
      "/",                   "relative/path",           composed + "/x",               decomposed + "/\xFF.txt",
      "/data/proje/\xFF",    "/data/projects/app/deep", "/data/projects/app/deeper",   "//data//projects//a",
  };
  for (const std::set<std::string>& list : lists) {
    const IgnoredPathMatcher matcher(list);
    for (const std::string& path : paths) {
      EXPECT_EQ(matcher.isIgnored(path), IgnoreListStore::isIgnored(path, list))
          << ::testing::PrintToString(path) << " against " << ::testing::PrintToString(list);
    }
  }
}

}  // namespace
}  // namespace sorvik
