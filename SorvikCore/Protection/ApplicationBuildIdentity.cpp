#include "SorvikCore/Protection/ApplicationBuildIdentity.h"

#include "SorvikCore/Protection/ExecutableLocation.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

namespace sorvik::ApplicationBuildIdentity {
namespace {

// Real programs have a dozen program headers and note segments of a few
// hundred bytes; anything far beyond is not read.
constexpr uint16_t largestHeaderCount = 256;
constexpr uint64_t largestNoteSegment = 64 * 1024;

void appendWord(std::string& bytes, uint32_t word) {
  char raw[sizeof word];
  std::memcpy(raw, &word, sizeof word);
  bytes.append(raw, sizeof raw);
}

void appendPaddedText(std::string& bytes, std::string_view text) {
  bytes.append(text);
  bytes.push_back('\0');
  bytes.append((4 - bytes.size() % 4) % 4, '\0');
}

// `length` bytes at `offset`, all of them, or nothing.
std::optional<std::string> readAt(int descriptor, uint64_t offset, uint64_t length) {
  std::string bytes(length, '\0');
  size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(descriptor, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return std::nullopt;
    }
    done += static_cast<size_t>(got);
  }
  return bytes;
}

bool holdsNoteAtAlignedOffset(std::string_view segment, std::string_view note) {
  for (size_t at = segment.find(note); at != std::string_view::npos; at = segment.find(note, at + 1)) {
    if (at % 4 == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string noteBytes() {
  std::string bytes;
  appendWord(bytes, static_cast<uint32_t>(noteOwner.size() + 1));
  appendWord(bytes, static_cast<uint32_t>(applicationIdentifier.size() + 1));
  appendWord(bytes, noteType);
  appendPaddedText(bytes, noteOwner);
  appendPaddedText(bytes, applicationIdentifier);
  return bytes;
}

bool carriesIdentityNote(const std::string& path) {
  // Not blocking on a FIFO put where a program should be.
  const vorn::UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  const auto size = static_cast<uint64_t>(status.st_size);
  const std::optional<std::string> head = readAt(file.get(), 0, sizeof(Elf64_Ehdr));
  if (!head || head->compare(0, SELFMAG, ELFMAG) != 0 || (*head)[EI_CLASS] != ELFCLASS64) {
    return false;
  }
  constexpr unsigned char nativeOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (static_cast<unsigned char>((*head)[EI_DATA]) != nativeOrder) {
    return false;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, head->data(), sizeof header);
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum > largestHeaderCount ||
      header.e_phoff > size || size - header.e_phoff < uint64_t{header.e_phnum} * sizeof(Elf64_Phdr)) {
    return false;
  }
  const std::optional<std::string> table =
      readAt(file.get(), header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr));
  if (!table) {
    return false;
  }
  const std::string note = noteBytes();
  for (uint16_t index = 0; index < header.e_phnum; ++index) {
    Elf64_Phdr segment;
    std::memcpy(&segment, table->data() + index * sizeof(Elf64_Phdr), sizeof segment);
    if (segment.p_type != PT_NOTE || segment.p_filesz < note.size() || segment.p_filesz > largestNoteSegment ||
        segment.p_offset > size || size - segment.p_offset < segment.p_filesz) {
      continue;
    }
    // Notes of different alignments share one segment (a linker puts the
    // 8-aligned property note beside 4-aligned ones), so the note is looked
    // for whole at every 4-aligned place rather than walked note by note.
    const std::optional<std::string> bytes = readAt(file.get(), segment.p_offset, segment.p_filesz);
    if (bytes && holdsNoteAtAlignedOffset(*bytes, note)) {
      return true;
    }
  }
  return false;
}

bool isBuildOfThisApplication(const std::string& path, uid_t user) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  // The file the path leads to, also through links, is the one judged.
  const std::optional<std::string> file = vorn::realPath(path);
  return file && vorn::lastPathComponent(*file) == programName && ExecutableLocation::isClosedToOthers(*file, user) &&
         carriesIdentityNote(*file);
}

}  // namespace sorvik::ApplicationBuildIdentity
