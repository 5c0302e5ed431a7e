/*
 * Builds small ELF images in memory, writes them to a temporary folder and asks two questions
 * about them: does a file carry the identity note, and does a program path count as a build of
 * this application. The images hold just headers and segment bytes, enough to be parsed but not to
 * run. The first test varies the file's structure. The second keeps the contents simple and varies
 * name, location, links and ownership.
 */
#include "SorvikCore/Protection/ApplicationBuildIdentity.h"

#include "support/TemporaryFolder.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
namespace identity = ApplicationBuildIdentity;

struct Segment {
  uint32_t type;
  std::string bytes;
};

// Copies the value's bytes as they lie in memory, so T must be trivially copyable and numbers end
// up in the host's byte order.
template <typename T>
void append(std::string& into, const T& value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  into.append(raw, sizeof raw);
}

// A 64-bit ELF file of this machine: its header, one program header per
// segment, then the segments' bytes one after the other.
std::string elfFile(const std::vector<Segment>& segments, unsigned char elfClass = ELFCLASS64) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = elfClass;
  // Has to agree with the byte order append() produces, otherwise a reader would take every
  // multi-byte field the wrong way round.
  header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof(Elf64_Ehdr);
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = static_cast<uint16_t>(segments.size());
  std::string file;
  append(file, header);
  // The first segment's bytes start after the whole program header table. With two segments that
  // is 64 + 2 * 56 = 176, and each later offset adds the size of the segment before it.
  uint64_t offset = sizeof(Elf64_Ehdr) + segments.size() * sizeof(Elf64_Phdr);
  for (const Segment& segment : segments) {
    Elf64_Phdr program{};
    program.p_type = segment.type;
    program.p_offset = offset;
    program.p_filesz = segment.bytes.size();
    program.p_memsz = segment.bytes.size();
    program.p_align = 8;
    append(file, program);
    offset += segment.bytes.size();
  }
  for (const Segment& segment : segments) {
    file += segment.bytes;
  }
  return file;
}

// A GNU property note, 8-aligned, as linkers put before the others.
std::string propertyNote() {
  // Twelve bytes of sizes and type, four of name and sixteen of descriptor make 32, a multiple of
  // 8, so a note appended after this one starts aligned without padding.
  std::string note;
  append(note, uint32_t{4});
  append(note, uint32_t{16});
  append(note, uint32_t{NT_GNU_PROPERTY_TYPE_0});
  // The explicit length keeps the terminating zero, which the name size of 4 includes.
  note.append("GNU\0", 4);
  note.append(16, '\x01');
  return note;
}

TEST(ApplicationBuildIdentityTest, TheNoteIsFoundOnlyInANoteSegmentOfA64BitElfFile) {
  TemporaryFolder folder;
  const std::string note = identity::noteBytes();
  // Header, name and descriptor sizes. The case with another identifier relies on this layout: it
  // keeps the first 20 bytes and replaces just the 20-byte descriptor.
  ASSERT_EQ(note.size(), 12u + 8u + 20u);
  std::string truncated = elfFile({{PT_NOTE, note}});
  // The segment still claims 40 bytes from offset 120, but the file now ends at 152 instead of
  // 160.
  truncated.resize(truncated.size() - 8);
  std::string pointingAway = elfFile({{PT_NOTE, note}});
  // On a little-endian host this moves the table's offset from 64 to 127. One 56-byte header there
  // would end at 183, past the end of the 160-byte file.
  pointingAway[offsetof(Elf64_Ehdr, e_phoff)] = '\x7f';
  struct Case {
    const char* name;
    std::string contents;
    bool carries;
  };
  const std::vector<Case> cases{
      {"alone in a note segment", elfFile({{PT_LOAD, std::string(64, 'x')}, {PT_NOTE, note}}), true},
      {"after an 8-aligned note in the same segment", elfFile({{PT_NOTE, propertyNote() + note}}), true},
      {"in a loaded segment, not a note segment", elfFile({{PT_LOAD, note}, {PT_NOTE, propertyNote()}}), false},
      {"at a place no note can start", elfFile({{PT_NOTE, "xx" + note + "xx"}}), false},
      {"another application's identifier", elfFile({{PT_NOTE, note.substr(0, 20) + std::string("com.velmora.sorvil\0\0", 20)}}), false},
      {"a 32-bit file", elfFile({{PT_NOTE, note}}, ELFCLASS32), false},
      {"a segment reaching past the end", truncated, false},
      {"program headers outside the file", pointingAway, false},
      {"a script", "#!/bin/sh\n" + note, false},
  };
  for (const Case& test : cases) {
    // The case name doubles as the file name, so it must be unique and free of slashes.
    const std::filesystem::path file = folder.writeFile(test.name, test.contents);
    EXPECT_EQ(identity::carriesIdentityNote(file), test.carries) << test.name;
  }
  // A FIFO where a program should be is refused at once, not waited on.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(identity::carriesIdentityNote(folder / "fifo"));
  EXPECT_FALSE(identity::carriesIdentityNote(folder / "missing"));
}

TEST(ApplicationBuildIdentityTest, ABuildIsTheApplicationsOnlyByNameNoteAndAPlaceOnlyItsUserCanChange) {
  TemporaryFolder folder;
  const std::string build = elfFile({{PT_NOTE, propertyNote() + identity::noteBytes()}});
  const std::string other = elfFile({{PT_NOTE, propertyNote()}});
  folder.writeFile("clone/build/sorvik", build);
  folder.writeFile("clone/build/sorvik-helper", build);
  folder.writeFile("elsewhere/sorvik", other);
  folder.writeFile("shared/sorvik", build);
  // The file is the same genuine build as in clone/build; the folder's open permissions alone,
  // which let any account swap the file, must make the answer false.
  std::filesystem::permissions(folder / "shared", std::filesystem::perms::all);
  folder.makeFolder("bin");
  std::filesystem::create_symlink(folder / "clone/build/sorvik", folder / "bin/sorvik");
  // The helper carries the note, so this link and its target are refused for their names and not
  // for their contents.
  std::filesystem::create_symlink(folder / "clone/build/sorvik-helper", folder / "bin/sorvik-link");
  struct Case {
    const char* name;
    std::string program;
    bool isBuild;
  };
  const std::vector<Case> cases{
      {"a build in the user's own folder", (folder / "clone/build/sorvik").string(), true},
      {"a link to it under the same name", (folder / "bin/sorvik").string(), true},
      {"the note under another name", (folder / "clone/build/sorvik-helper").string(), false},
      {"a link named sorvik to that", (folder / "bin/sorvik-link").string(), false},
      {"a program merely named sorvik", (folder / "elsewhere/sorvik").string(), false},
      {"a build another account could replace", (folder / "shared/sorvik").string(), false},
      {"a relative name", "sorvik", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(identity::isBuildOfThisApplication(test.program, ::geteuid()), test.isBuild) << test.name;
  }
  // A build another account owns (and so could change) is not the user's.
  const std::filesystem::path foreign = folder.writeFile("foreign/sorvik", build);
  constexpr uid_t nobody = 65534;
  // Changing the owner normally needs root, so other runs skip these checks instead of failing.
  // The same file is refused for user 0 and accepted for its new owner, even though the folder
  // around it was created by root.
  if (::geteuid() == 0 && ::chown(foreign.c_str(), nobody, nobody) == 0) {
    EXPECT_FALSE(identity::isBuildOfThisApplication(foreign.string(), 0));
    EXPECT_TRUE(identity::isBuildOfThisApplication(foreign.string(), nobody));
  }
}

}  // namespace
}  // namespace sorvik
