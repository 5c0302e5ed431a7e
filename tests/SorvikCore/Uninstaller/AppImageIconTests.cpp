// An AppImage's own icon read from its SquashFS image: real images written
// by libsquashfs (tests/support/SquashfsImage.h) behind an ELF header, the
// ".DirIcon" a file or a link within the image; links that leave the image,
// loops, damaged and cut images, and the forms that are not read.

#include "SorvikCore/Uninstaller/AppImageIcon.h"
#include "SorvikCore/Uninstaller/ApplicationIcon.h"

#include "AppFixtures.h"
#include "support/SquashfsImage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace sorvik {
namespace AppImageIcon {

void PrintTo(Outcome outcome, std::ostream* out) {
  static constexpr const char* names[] = {"read",   "notAnAppImage", "isoImage",     "unreadableImage",
                                          "noIcon", "linkOutside",   "tooManyLinks", "tooLarge"};
  *out << names[static_cast<int>(outcome)];
}

}  // namespace AppImageIcon

namespace {

using AppImageIcon::Outcome;
using testing::appImage;
using testing::SquashfsEntry;
using testing::squashfsImage;
using testing::TemporaryFolder;
using Kind = SquashfsEntry::Kind;

// Bytes that stand for a picture: the reader hands them over unread.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'p');
const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"/>";

// A field of the image's super block: 40 the bytes used, 64 where the
// inode table starts, 72 the directory table.
uint64_t superField(std::string_view image, size_t at) {
  uint64_t value = 0;
  std::memcpy(&value, image.data() + at, sizeof value);  // little-endian, as this machine
  return value;
}

SquashfsEntry file(std::string path, std::string contents) { return {std::move(path), Kind::file, std::move(contents)}; }
SquashfsEntry link(std::string path, std::string target) { return {std::move(path), Kind::link, std::move(target)}; }
SquashfsEntry folder(std::string path) { return {std::move(path), Kind::folder, {}}; }

// The parts every AppImage holds beside its icon.
std::vector<SquashfsEntry> withRuntimeParts(std::vector<SquashfsEntry> entries) {
  entries.push_back(file("AppRun", "#!/bin/sh\nexec \"$APPDIR/usr/bin/tool\" \"$@\"\n"));
  entries.push_back(file("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nIcon=tool\nExec=tool\n"));
  entries.push_back(file("usr/bin/tool", std::string(9000, 't')));
  return entries;
}

class AppImageIconTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, std::string_view bytes) const {
    return folder_.writeFile(name, bytes).string();
  }
  std::string writeAppImage(const std::vector<SquashfsEntry>& entries, const testing::SquashfsOptions& options = {},
                            const std::string& name = "Tool-1.0-x86_64.AppImage") const {
    return write(name, appImage(squashfsImage(withRuntimeParts(entries), options)));
  }

  TemporaryFolder folder_;
};

TEST_F(AppImageIconTest, ReadsTheIconFileOrWhereItsLinksLeadInsideTheImage) {
  const std::string large = png + std::string(9000, 'q');  // two 4 KiB blocks and a fragment
  struct Case {
    const char* name;
    std::vector<SquashfsEntry> entries;
    std::string icon;
    testing::SquashfsOptions options = {};
  };
  const Case cases[] = {
      {"the icon itself", {file(".DirIcon", png)}, png},
      {"a link beside it", {link(".DirIcon", "tool.png"), file("tool.png", png)}, png},
      {"a link into the theme's folders",
       {link(".DirIcon", "usr/share/icons/hicolor/scalable/apps/tool.svg"),
        file("usr/share/icons/hicolor/scalable/apps/tool.svg", svg)},
       svg},
      {"a link to a link",
       {link(".DirIcon", "tool.svg"), link("tool.svg", "usr/share/icons/hicolor/scalable/apps/tool.svg"),
        file("usr/share/icons/hicolor/scalable/apps/tool.svg", svg)},
       svg},
      {"a link relative to its own folder",
       {link(".DirIcon", "usr/share/icons/tool.png"), link("usr/share/icons/tool.png", "../pixmaps/./tool.png"),
        file("usr/share/pixmaps/tool.png", png)},
       png},
      {"a link through a linked folder",
       {link(".DirIcon", "icons/tool.png"), link("icons", "usr/share/icons"), file("usr/share/icons/tool.png", png)},
       png},
      {"dots and a folder climbed back into",
       {link(".DirIcon", "./usr/share/../share//icons/tool.png"), file("usr/share/icons/tool.png", png)},
       png},
      {"blocks and a fragment, gzip", {file(".DirIcon", large)}, large, {"gzip", false, 4096}},
      {"blocks and a fragment, xz", {file(".DirIcon", large)}, large, {"xz", false, 4096}},
      {"blocks and a fragment, zstd", {file(".DirIcon", large)}, large, {"zstd", false, 4096}},
      {"nothing compressed", {link(".DirIcon", "tool.png"), file("tool.png", large)}, large, {"gzip", true, 4096}},
      {"an empty icon", {file(".DirIcon", "")}, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const AppImageIcon::Reading reading = AppImageIcon::read(writeAppImage(test.entries, test.options));
    EXPECT_EQ(reading.outcome, Outcome::read);
    EXPECT_EQ(reading.bytes, test.icon);
  }
}

// A link is followed inside the image only: an absolute target would be the
// machine's own file once the image is mounted, a climb above the root the
// folder it is mounted in. Neither is read, even where such a file exists.
TEST_F(AppImageIconTest, LinksOutOfTheImageLoopsAndMissingIconsGiveNoIcon) {
  const std::string hostIcon = write("host/tool.png", png);
  const std::string climb = "../../../../../../../../../../.." + hostIcon;
  struct Case {
    const char* name;
    std::vector<SquashfsEntry> entries;
    Outcome outcome;
    size_t limit = AppImageIcon::largestIconBytes;
  };
  const Case cases[] = {
      {"an absolute link to an existing file", {link(".DirIcon", hostIcon)}, Outcome::linkOutside},
      {"a climb out of the root", {link(".DirIcon", climb)}, Outcome::linkOutside},
      {"a climb out from a folder",
       {link(".DirIcon", "usr/share/icon.png"), link("usr/share/icon.png", "../../../outside.png")},
       Outcome::linkOutside},
      {"an absolute link further on", {link(".DirIcon", "tool.png"), link("tool.png", hostIcon)}, Outcome::linkOutside},
      {"a loop", {link(".DirIcon", "a.png"), link("a.png", ".DirIcon")}, Outcome::tooManyLinks},
      {"a link to itself", {link(".DirIcon", "./.DirIcon")}, Outcome::tooManyLinks},
      {"a link to nothing", {link(".DirIcon", "gone.png")}, Outcome::noIcon},
      {"no .DirIcon", {file("tool.png", png)}, Outcome::noIcon},
      {"a folder", {folder(".DirIcon")}, Outcome::noIcon},
      {"a link to a folder", {link(".DirIcon", "usr"), folder("usr/share")}, Outcome::noIcon},
      {"a file taken for a folder", {link(".DirIcon", "tool.png/x"), file("tool.png", png)}, Outcome::noIcon},
      {"an icon over the bound", {file(".DirIcon", png)}, Outcome::tooLarge, png.size() - 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const AppImageIcon::Reading reading = AppImageIcon::read(writeAppImage(test.entries), test.limit);
    EXPECT_EQ(reading.outcome, test.outcome);
    EXPECT_TRUE(reading.bytes.empty());
  }
  // At the bound itself the icon is read.
  EXPECT_EQ(AppImageIcon::read(writeAppImage({file(".DirIcon", png)}), png.size()).outcome, Outcome::read);
}

TEST_F(AppImageIconTest, OtherFilesTypeOneAndDamagedImagesAreNotRead) {
  const std::string image = squashfsImage(withRuntimeParts({link(".DirIcon", "tool.png"), file("tool.png", png)}));
  const std::string whole = appImage(image);
  std::string damagedTables = whole;
  // The inode and directory tables overwritten with noise.
  for (size_t at = superField(image, 64); at < superField(image, 72) + 16; ++at) {
    damagedTables[testing::appImageOffset + at] = static_cast<char>(at * 37);
  }
  std::string wrongVersion = whole;
  wrongVersion[testing::appImageOffset + 28] = 9;  // version_major
  const std::string fifo = (folder_ / "Pipe.AppImage").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a program", testing::writeProgram(folder_, "Plain.AppImage", std::string(5000, 'x')).string(),
       Outcome::notAnAppImage},
      {"a text", write("Text.AppImage", "not a program\n"), Outcome::notAnAppImage},
      {"no file", (folder_ / "Gone.AppImage").string(), Outcome::notAnAppImage},
      {"a pipe (not waited on)", fifo, Outcome::notAnAppImage},
      {"the image alone, without its runtime", write("Bare.AppImage", image), Outcome::notAnAppImage},
      {"type 1", write("Old.AppImage", appImage(image, 1)), Outcome::isoImage},
      {"cut in half", write("Cut.AppImage", whole.substr(0, testing::appImageOffset + superField(image, 40) / 2)),
       Outcome::unreadableImage},
      {"its tables damaged", write("Damaged.AppImage", damagedTables), Outcome::unreadableImage},
      {"another SquashFS version", write("Version.AppImage", wrongVersion), Outcome::unreadableImage},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const AppImageIcon::Reading reading = AppImageIcon::read(test.path);
    EXPECT_EQ(reading.outcome, test.outcome);
    EXPECT_TRUE(reading.bytes.empty());
  }
}

// Every byte of an image changed in turn, two ways: the reader gives the
// icon (its bytes may have changed with them: the image keeps no sums) or
// says why not, and never reads past the image or crashes (the suite runs
// under AddressSanitizer).
TEST_F(AppImageIconTest, NoChangedByteOfTheImageBreaksTheReader) {
  const std::string image = squashfsImage(
      {file("AppRun", "#!/bin/sh\n"), link(".DirIcon", "usr/share/tool.png"), file("usr/share/tool.png", png)},
      {"gzip", true, 4096});
  const std::string path = write("Tool.AppImage", appImage(image));
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(AppImageIcon::read(path).bytes, png);
  const uint64_t used = superField(image, 40);  // without the padding to 4 KiB
  ASSERT_LT(used, image.size());
  int read = 0;
  for (size_t at = 0; at < used; ++at) {
    for (const unsigned char change : {0xFF, 0x01}) {
      const auto changed = static_cast<char>(static_cast<unsigned char>(image[at]) ^ change);
      const off_t offset = static_cast<off_t>(testing::appImageOffset + at);
      ASSERT_EQ(::pwrite(descriptor, &changed, 1, offset), 1);
      const AppImageIcon::Reading reading = AppImageIcon::read(path);
      if (reading.outcome == Outcome::read) {
        ++read;
        EXPECT_LE(reading.bytes.size(), AppImageIcon::largestIconBytes);
      } else {
        EXPECT_TRUE(reading.bytes.empty());
      }
      ASSERT_EQ(::pwrite(descriptor, image.data() + at, 1, offset), 1);
    }
  }
  ::close(descriptor);
  // Most changes of the tables stop the reading; changed picture bytes do not.
  EXPECT_GT(read, 0);
  EXPECT_LT(read, static_cast<int>(2 * used));
}

TEST(AppImageOffsetTest, TheImageStartsWhereTheSectionHeaderTableEnds) {
  // 64-bit: e_shoff 0x2000, 30 headers of 64 bytes.
  std::string elf64 = testing::elfHeader(62);
  elf64[0x28] = 0x00;
  elf64[0x29] = 0x20;
  elf64[0x3A] = 64;
  elf64[0x3C] = 30;
  EXPECT_EQ(AppImageIcon::imageOffset(elf64), 0x2000u + 30 * 64);
  // 32-bit, big-endian: e_shoff 0x1000, 4 headers of 40 bytes.
  std::string elf32 = testing::elfHeader(8, true, false);
  elf32[0x22] = 0x10;
  elf32[0x2F] = 40;
  elf32[0x31] = 4;
  EXPECT_EQ(AppImageIcon::imageOffset(elf32), 0x1000u + 4 * 40);
  EXPECT_EQ(AppImageIcon::imageOffset(elf32.substr(0, 40)), std::nullopt);
  EXPECT_EQ(AppImageIcon::imageOffset("#!/bin/sh\n"), std::nullopt);
  // No overflow past the largest offset.
  std::string far = elf64;
  for (size_t at = 0x28; at < 0x30; ++at) {
    far[at] = static_cast<char>(0xFF);
  }
  EXPECT_EQ(AppImageIcon::imageOffset(far), std::nullopt);
  EXPECT_FALSE(AppImageIcon::isIsoAppImage(testing::appImage("", 2)));
  EXPECT_TRUE(AppImageIcon::isIsoAppImage(testing::appImage("", 1)));
}

// The catalogue names an AppImage that no entry gives an icon by its own
// path; the views then read the icon inside it.
TEST(ApplicationIconTest, AnAppImageWithoutAnEntrysIconNamesItself) {
  EXPECT_EQ(ApplicationIcon::find("/home/u/Applications/Tool.AppImage", InstalledAppKind::appImage, {}),
            "/home/u/Applications/Tool.AppImage");
  EXPECT_EQ(ApplicationIcon::find("/home/u/opt/tool", InstalledAppKind::desktopEntry, {}), "");
  EXPECT_TRUE(ApplicationIcon::namesAppImage("/home/u/Applications/tool.appimage"));
  EXPECT_FALSE(ApplicationIcon::namesAppImage("/home/u/.AppImage/tool.png"));
  EXPECT_FALSE(ApplicationIcon::namesAppImage("tool"));
}

}  // namespace
}  // namespace sorvik
