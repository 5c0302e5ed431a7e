/*
 * Checks how property lists are judged and how the preferences sweep turns that judgement into
 * junk items. The first tests feed bytes straight to PropertyList: whole, cut, foreign, and built
 * to be very deep or to expand enormously. The later ones write files into a temporary home, run
 * the scanner over it and look up the results by file name. The builders of the first part also
 * supply contents for the second, so a change to them affects both.
 */
#include "SorvikCore/SystemJunk/PropertyList.h"
#include "SorvikCore/SystemJunk/SystemJunkScanner.h"

#include "SorvikCore/SystemJunk/JunkFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::JunkHome;

constexpr unsigned char binaryPlist[] = {
    0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd2, 0x01, 0x03, 0x02, 0x04, 0x5b, 0x44, 0x65, 0x76,
    0x69, 0x63, 0x65, 0x20, 0x4e, 0x61, 0x6d, 0x65, 0x5b, 0x4f, 0x66, 0x66, 0x69, 0x63, 0x65, 0x20, 0x69,
    0x50, 0x61, 0x64, 0x5f, 0x10, 0x0f, 0x50, 0x72, 0x6f, 0x64, 0x75, 0x63, 0x74, 0x20, 0x56, 0x65, 0x72,
    0x73, 0x69, 0x6f, 0x6e, 0x54, 0x31, 0x37, 0x2e, 0x34, 0x08, 0x0d, 0x19, 0x25, 0x37, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3c};

constexpr std::string_view xmlPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>NSWindow Frame</key>
  <string>0 0 800 600</string>
  <key>Recent</key>
  <array><string>a</string><integer>3</integer><true/></array>
</dict>
</plist>
)";

// The length is passed explicitly because the data holds zero bytes, at which a plain C-string
// constructor would stop.
std::string binary() { return std::string(reinterpret_cast<const char*>(binaryPlist), sizeof binaryPlist); }

TEST(PropertyListTest, ParsesWellFormedBinaryAndXmlOnly) {
  struct Case {
    const char* label;
    std::string bytes;
    bool parses;
  };
  // The cut cases are made from the two samples that parse, so the cut alone explains the failure.
  // The last-byte case matters because a binary list is read from the fixed-size trailer at its
  // end.
  const Case cases[] = {
      {"binary", binary(), true},
      {"xml", std::string(xmlPlist), true},
      {"json", R"({"NSWindow Frame": "0 0 800 600"})", false},
      {"xml cut in the middle", std::string(xmlPlist.substr(0, xmlPlist.size() / 2)), false},
      {"xml without its closing tag", std::string(xmlPlist.substr(0, xmlPlist.find("</plist>"))), false},
      {"binary cut in the middle", binary().substr(0, sizeof binaryPlist / 2), false},
      {"binary missing its last byte", binary().substr(0, sizeof binaryPlist - 1), false},
      {"magic alone", "bplist00", false},
      {"empty", "", false},
      {"text", "defaults write com.example key value", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(PropertyList::parse(test.bytes).has_value(), test.parses) << test.label;
  }
}

// Binary property list of `count` objects: object i is an array holding
// object i + 1 (or, with `shared`, two references to it); the last is true.
std::string chainedBinaryPlist(uint32_t count, bool shared, bool cycle = false) {
  // Most significant byte first, as the binary format demands: 500 in a width of 4 becomes 00 00
  // 01 F4.
  const auto bigEndian = [](std::string& bytes, uint64_t value, int width) {
    for (int index = width - 1; index >= 0; --index) {
      bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
    }
  };
  // The header takes 8 bytes, so object 0 starts at offset 8. The count must be at least 1, as the
  // trailer names object 0 as the top.
  std::string bytes = "bplist00";
  std::vector<uint64_t> offsets;
  for (uint32_t index = 0; index < count; ++index) {
    offsets.push_back(bytes.size());
    if (index + 1 < count) {
      // The high half of the marker says array and the low half gives its length, so 0xA1 holds
      // one reference and 0xA2 two.
      bytes.push_back(static_cast<char>(shared ? 0xA2 : 0xA1));
      bigEndian(bytes, index + 1, 4);
      // Two references to the same next object double the work per level when expanded: 12 objects
      // reach the last one 2^11 = 2,048 times, 40 objects 2^39 times, though the file itself stays
      // tiny.
      if (shared) {
        bigEndian(bytes, index + 1, 4);
      }
    } else if (cycle) {
      // The last object points back to object 0, so following the references never ends. With a
      // count of 5 the path runs 0, 1, 2, 3, 4, 0.
      bytes.push_back(static_cast<char>(0xA1));
      bigEndian(bytes, 0, 4);
    } else {
      bytes.push_back(static_cast<char>(0x09));
    }
  }
  // The offset table starts right after the objects. For 500 unshared ones that is 8 + 499 * 5 + 1
  // = 2,504.
  const uint64_t table = bytes.size();
  for (const uint64_t offset : offsets) {
    bigEndian(bytes, offset, 4);
  }
  // The trailer must be exactly 32 bytes: six zeros, two width bytes and three 8-byte numbers.
  bytes.append(6, '\0');
  bytes.push_back(4);
  // References are 4 bytes wide because 200,000 objects do not fit in 2. This width must match the
  // one used when the arrays were written above.
  bytes.push_back(4);
  bigEndian(bytes, count, 8);
  bigEndian(bytes, 0, 8);
  bigEndian(bytes, table, 8);
  return bytes;
}

// A level costs 15 bytes of tags, so 500,000 levels make about 7.5 MB of text.
std::string nestedXmlPlist(int depth) {
  std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int level = 0; level < depth; ++level) {
    text += "<array>";
  }
  text += "<true/>";
  for (int level = 0; level < depth; ++level) {
    text += "</array>";
  }
  return text + "</plist>\n";
}

// What libplist cannot parse without running out of stack or memory is
// left unjudged, never handed to it.
TEST(PropertyListTest, DeepOrExplodingDocumentsAreBeyondLimits) {
  struct Case {
    const char* label;
    std::string bytes;
    PropertyList::Verdict verdict;
  };
  // Pairs of the same shape on either side of the limits show that depth and expansion decide, not
  // the shape. The cycle is malformed rather than beyond the limits, since no finite document
  // matches it.
  const Case cases[] = {
      {"binary, 500 levels", chainedBinaryPlist(500, false), PropertyList::Verdict::wellFormed},
      {"binary, 200,000 levels", chainedBinaryPlist(200'000, false), PropertyList::Verdict::beyondLimits},
      {"binary, 40 levels of two shared references", chainedBinaryPlist(40, true),
       PropertyList::Verdict::beyondLimits},
      {"binary, 12 levels of two shared references", chainedBinaryPlist(12, true), PropertyList::Verdict::wellFormed},
      {"binary, a cycle", chainedBinaryPlist(5, false, true), PropertyList::Verdict::malformed},
      {"xml, 500 levels", nestedXmlPlist(500), PropertyList::Verdict::wellFormed},
      {"xml, 500,000 levels", nestedXmlPlist(500'000), PropertyList::Verdict::beyondLimits},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(PropertyList::check(test.bytes), test.verdict) << test.label;
  }
}

// The preferences folder of a home in the original layout, holding healthy,
// damaged and passed-over files side by side.
class BrokenPreferenceSweepTest : public ::testing::Test {
 protected:
  std::map<std::string, SystemJunkItem> sweep() const {
    const SystemJunkScanner scanner(JunkLocationProfile::macOSHome(home_.home()), 4);
    std::map<std::string, SystemJunkItem> found;
    // Keying by file name gives the tests a sorted order whatever order the scan returns. The name
    // is copied into the key before the item is moved.
    for (SystemJunkItem& item : scanner.scanBrokenPreferencesParallel()) {
      found.emplace(item.name, std::move(item));
    }
    return found;
  }
  std::string preference(const std::string& name, std::string_view contents) const {
    return home_.text("Library/Preferences/" + name, contents);
  }

  JunkHome home_;
};

TEST_F(BrokenPreferenceSweepTest, EmptyAndUnparsableFilesAreReportedAndHealthyOnesAreNot) {
  preference("com.example.binary.plist", binary());
  preference("com.example.xml.plist", xmlPlist);
  preference("com.example.json.plist", R"({"key": "value"})");
  // The first 200 characters end inside the dictionary, before any closing tag of it.
  preference("com.example.cut.plist", xmlPlist.substr(0, 200));
  preference("com.example.empty.plist", "");
  // An upper-case extension counts as a preference file too.
  preference("COM.EXAMPLE.UPPER.PLIST", "garbage");
  preference("com.example.notes.txt", "garbage");
  preference(".GlobalPreferences.plist", "garbage");
  home_.folder("Library/Preferences/folder.plist");
  // The link's target is itself broken and reported, so a link that was followed would show up as
  // a second item.
  home_.link("Library/Preferences/link.plist", home_.path("Library/Preferences/com.example.json.plist"));
  // About 1.5 MB, well below the size limit tested further down, so it is the depth that keeps
  // this file off the list.
  preference("com.example.deep.plist", nestedXmlPlist(100'000));

  const auto found = sweep();
  std::vector<std::string> names;
  for (const auto& [name, item] : found) {
    names.push_back(name);
  }
  // Upper-case letters sort before lower-case ones in the map's byte order, hence the first entry.
  EXPECT_EQ(names, (std::vector<std::string>{"COM.EXAMPLE.UPPER.PLIST", "com.example.cut.plist",
                                             "com.example.empty.plist", "com.example.json.plist"}));
  const SystemJunkItem& empty = found.at("com.example.empty.plist");
  EXPECT_EQ(empty.sizeBytes, 1);
  EXPECT_EQ(empty.fileCount, 1);
  EXPECT_EQ(empty.category, SystemJunkCategory::brokenPreferences);
  EXPECT_EQ(empty.safetyLevel, JunkSafetyLevel::safe);
  EXPECT_EQ(empty.detail, "Corrupted or empty preference plist");
  // The identifier joins the category and the full path, so it changes if the file moves.
  EXPECT_EQ(empty.id, "brokenPreferences:" + home_.path("Library/Preferences/com.example.empty.plist"));
  EXPECT_TRUE(empty.modificationDate.has_value());
}

// A file of no blocks (sparse, never written) reads as zeros, which is no
// property list; removing it frees nothing, and so its size is the one byte
// that lists it, as an empty file's is.
TEST_F(BrokenPreferenceSweepTest, ASparseFileIsListedAtTheBlocksItTakes) {
  if (sorvik::testing::makeSparseFile(home_.path("Library/Preferences/com.example.sparse.plist"), 1'000'000) != 0) {
    GTEST_SKIP() << "this file system gives a file blocks it was never written";
  }
  const auto found = sweep();
  // A fatal check, because at() on a missing key would throw instead of giving a readable failure.
  ASSERT_TRUE(found.contains("com.example.sparse.plist"));
  EXPECT_EQ(found.at("com.example.sparse.plist").sizeBytes, 1);
}

TEST_F(BrokenPreferenceSweepTest, FilesUpToFiveMebibytesAreExamined) {
  // 5 * 1,048,576 = 5,242,880 bytes, and the limit itself is still included. Both contents are
  // unparsable, so only the one extra byte separates the results.
  preference("at-the-limit.plist", std::string(5'242'880, 'x'));
  preference("over-the-limit.plist", std::string(5'242'881, 'x'));
  const auto found = sweep();
  ASSERT_TRUE(found.contains("at-the-limit.plist"));
  // At least, not equal: the size follows the blocks taken, which may round up.
  EXPECT_GE(found.at("at-the-limit.plist").sizeBytes, 5'242'880);
  EXPECT_FALSE(found.contains("over-the-limit.plist"));
}

TEST_F(BrokenPreferenceSweepTest, WithoutAPreferencesFolderNothingIsReported) {
  // The home is still empty here, so the folder to sweep does not exist; that must give an empty
  // result and no error.
  EXPECT_TRUE(sweep().empty());
  // The Linux profile has no property-list preferences at all.
  home_.text(".config/app/settings.plist", "garbage");
  const SystemJunkScanner linuxScanner(
      JunkLocationProfile::linuxHome(home_.home(), LinuxHomeFolders::defaults(home_.home())), 2);
  EXPECT_TRUE(linuxScanner.scanBrokenPreferencesParallel().empty());
}

}  // namespace
}  // namespace sorvik
