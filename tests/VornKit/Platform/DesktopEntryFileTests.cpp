#include "VornKit/Platform/DesktopEntryFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn {
namespace {

const std::string sample =
    "# A comment\n"
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Sample\n"
    "Name[de]=Beispiel\n"
    "Exec = app --flag=1 \n"
    "Hidden=false\n"
    "Hidden=true\n"
    "\n"
    "# Before the action\n"
    "[Desktop Action New]\n"
    "Name=New\n"
    "Hidden=true\n";

TEST(DesktopEntryFileTest, ReadsTheEntryGroupOnly) {
  const DesktopEntryFile file(sample);
  EXPECT_TRUE(file.hasEntryGroup());
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Type", "Application"},
      {"Name", "Sample"},
      {"Name[de]", "Beispiel"},
      {"Name[tr]", std::nullopt},
      {"Exec", "app --flag=1"},  // spaces around "=" and at the end trimmed
      {"Hidden", "false"},       // the first line of a key
      {"Comment", std::nullopt},
      {"# A comment", std::nullopt},
  };
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(file.value(key), value);
  }
  EXPECT_FALSE(DesktopEntryFile("[Desktop Action New]\nName=New\n").hasEntryGroup());
  EXPECT_EQ(DesktopEntryFile("[Desktop Action New]\nName=New\n").value("Name"), std::nullopt);
}

// What a link is followed to before it is copied into an entry: a file
// whose first group, after blank lines and comments, is the entry's.
TEST(DesktopEntryFileTest, TellsAFileThatIsPlainlyAnEntry) {
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nExec=app\n", true},
      {"# made by hand\n\n  \n[Desktop Entry]\n", true},
      {"", false},
      {"Exec=app\n[Desktop Entry]\n", false},                        // a key before the group
      {"[Desktop Action New]\n[Desktop Entry]\nExec=app\n", false},  // another group first
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n", false},
      {"x[Desktop Entry]\n", false},
  };
  for (const auto& [contents, plainlyAnEntry] : cases) {
    SCOPED_TRACE(contents);
    EXPECT_EQ(DesktopEntryFile(contents).beginsWithEntryGroup(), plainlyAnEntry);
  }
}

TEST(DesktopEntryFileTest, ChangesOnlyTheLinesOfTheKey) {
  const auto changed = [](const std::function<void(DesktopEntryFile&)>& change) {
    DesktopEntryFile file(sample);
    change(file);
    return file.contents();
  };
  EXPECT_EQ(changed([](auto&) {}), sample);

  // The first line rewritten, later duplicates dropped, the action's key kept.
  std::string expected = sample;
  expected.replace(expected.find("Hidden=false\nHidden=true\n"), 25, "Hidden=true\n");
  EXPECT_EQ(changed([](auto& file) { file.set("Hidden", "true"); }), expected);

  expected = sample;
  expected.replace(expected.find("Hidden=false\nHidden=true\n"), 25, "");
  EXPECT_EQ(changed([](auto& file) { file.remove("Hidden"); }), expected);

  // A new key follows the group's last key, before the blank line.
  expected = sample;
  expected.insert(expected.find("\n\n# Before") + 1, "Comment=New\n");
  EXPECT_EQ(changed([](auto& file) { file.set("Comment", "New"); }), expected);

  // A translation is a key of its own.
  expected = sample;
  expected.replace(expected.find("Name[de]=Beispiel"), 17, "Name[de]=Muster");
  EXPECT_EQ(changed([](auto& file) { file.set("Name[de]", "Muster"); }), expected);
}

TEST(DesktopEntryFileTest, FileWithoutTheGroupGetsOneInFront) {
  DesktopEntryFile empty("");
  empty.set("Hidden", "true");
  EXPECT_EQ(empty.contents(), "[Desktop Entry]\nHidden=true\n");
  DesktopEntryFile header("[Desktop Entry]");  // no final line feed
  header.set("Hidden", "true");
  EXPECT_EQ(header.contents(), "[Desktop Entry]\nHidden=true\n");
}

TEST(DesktopEntryFileTest, StringEscapesRoundTrip) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"back\\slash", "back\\\\slash"},
      {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
      {"\\s stays", "\\\\s stays"},
  };
  for (const auto& [text, escaped] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(escapedDesktopValue(text), escaped);
    EXPECT_EQ(unescapedDesktopValue(escaped), text);
  }
  EXPECT_EQ(unescapedDesktopValue("a\\sb"), "a b");
  EXPECT_EQ(unescapedDesktopValue("keep\\q and \\"), "keep\\q and \\");
}

}  // namespace
}  // namespace vorn
