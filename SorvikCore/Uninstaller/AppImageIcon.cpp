#include "SorvikCore/Uninstaller/AppImageIcon.h"

#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqfs/compressor.h>
#include <sqfs/data_reader.h>
#include <sqfs/dir_reader.h>
#include <sqfs/error.h>
#include <sqfs/inode.h>
#include <sqfs/io.h>
#include <sqfs/super.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

namespace sorvik::AppImageIcon {
namespace {

// Links followed on the way to the icon, and names looked up in all: an
// icon's link names a file, or one link further a theme's folder.
constexpr int mostLinks = 8;
constexpr int mostSteps = 64;
// The longest link target taken (the system's longest path).
constexpr size_t longestTarget = 4096;
// More fragments than any real image holds: a damaged count must not have
// the library allocate their table (16 bytes each) in the gigabytes.
constexpr uint32_t mostFragments = uint32_t{1} << 20;

uint64_t readNumber(std::string_view bytes, size_t at, size_t width, bool bigEndian) {
  uint64_t value = 0;
  for (size_t index = 0; index < width; ++index) {
    const auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? index : width - 1 - index)]);
    value = (value << 8) | byte;
  }
  return value;
}

// The image, seen by the library as a file of its own: reads at its
// offsets are reads at offset + image start in the AppImage, and never
// beyond the AppImage's end. Read only.
struct ImageFile {
  sqfs_file_t file;  // first: the library is handed its address
  int descriptor = -1;
  uint64_t start = 0;
  uint64_t size = 0;
};
static_assert(std::is_standard_layout_v<ImageFile>);

ImageFile& imageOf(sqfs_file_t* file) { return *reinterpret_cast<ImageFile*>(file); }
const ImageFile& imageOf(const sqfs_file_t* file) { return *reinterpret_cast<const ImageFile*>(file); }

int readAt(sqfs_file_t* file, sqfs_u64 offset, void* buffer, size_t size) {
  const ImageFile& image = imageOf(file);
  if (offset > image.size || size > image.size - offset) {
    return SQFS_ERROR_OUT_OF_BOUNDS;
  }
  auto* into = static_cast<char*>(buffer);
  uint64_t at = image.start + offset;
  while (size > 0) {
    const ssize_t read = ::pread(image.descriptor, into, size, static_cast<off_t>(at));
    if (read < 0 && errno == EINTR) {
      continue;
    }
    if (read <= 0) {
      return SQFS_ERROR_IO;
    }
    into += read;
    at += static_cast<uint64_t>(read);
    size -= static_cast<size_t>(read);
  }
  return 0;
}

int refuseWrite(sqfs_file_t*, sqfs_u64, const void*, size_t) { return SQFS_ERROR_UNSUPPORTED; }
sqfs_u64 sizeOf(const sqfs_file_t* file) { return imageOf(file).size; }
int refuseTruncate(sqfs_file_t*, sqfs_u64) { return SQFS_ERROR_UNSUPPORTED; }
// Lives on the reader's stack: the library never owns it.
void keep(sqfs_object_t*) {}

// The library's objects and inodes, released as the library asks.
struct Destroy {
  void operator()(void* object) const { sqfs_destroy(object); }
};
struct Free {
  void operator()(sqfs_inode_generic_t* inode) const { sqfs_free(inode); }
};
using Compressor = std::unique_ptr<sqfs_compressor_t, Destroy>;
using DirectoryReader = std::unique_ptr<sqfs_dir_reader_t, Destroy>;
using DataReader = std::unique_ptr<sqfs_data_reader_t, Destroy>;
using Inode = std::unique_ptr<sqfs_inode_generic_t, Free>;

bool isDirectory(const sqfs_inode_generic_t& inode) {
  return inode.base.type == SQFS_INODE_DIR || inode.base.type == SQFS_INODE_EXT_DIR;
}
bool isLink(const sqfs_inode_generic_t& inode) {
  return inode.base.type == SQFS_INODE_SLINK || inode.base.type == SQFS_INODE_EXT_SLINK;
}
bool isFile(const sqfs_inode_generic_t& inode) {
  return inode.base.type == SQFS_INODE_FILE || inode.base.type == SQFS_INODE_EXT_FILE;
}

// Splits a link's target into its names, in order.
std::deque<std::string> namesOf(std::string_view path) {
  std::deque<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      names.emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return names;
}

struct Found {
  Outcome outcome = Outcome::noIcon;
  Inode inode;
};

// The regular file ".DirIcon" is or links to, each name looked up in the
// folder the walk has reached; ".." goes back one folder, never above the
// root.
Found findIcon(sqfs_dir_reader_t& reader) {
  std::vector<Inode> folders;  // the root, then each folder entered
  {
    sqfs_inode_generic_t* root = nullptr;
    if (sqfs_dir_reader_get_root_inode(&reader, &root) != 0) {
      return {Outcome::unreadableImage, nullptr};
    }
    folders.emplace_back(root);
    if (!isDirectory(*folders.back())) {
      return {Outcome::unreadableImage, nullptr};
    }
  }
  std::deque<std::string> names{".DirIcon"};
  int links = 0;
  for (int step = 0; !names.empty(); ++step) {
    if (step == mostSteps) {
      return {Outcome::tooManyLinks, nullptr};
    }
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") {
      continue;
    }
    if (name == "..") {
      if (folders.size() == 1) {
        return {Outcome::linkOutside, nullptr};
      }
      folders.pop_back();
      continue;
    }
    if (sqfs_dir_reader_open_dir(&reader, folders.back().get(), 0) != 0) {
      return {Outcome::unreadableImage, nullptr};
    }
    if (const int found = sqfs_dir_reader_find(&reader, name.c_str()); found != 0) {
      return {found == SQFS_ERROR_NO_ENTRY ? Outcome::noIcon : Outcome::unreadableImage, nullptr};
    }
    sqfs_inode_generic_t* entry = nullptr;
    if (sqfs_dir_reader_get_inode(&reader, &entry) != 0) {
      return {Outcome::unreadableImage, nullptr};
    }
    Inode inode(entry);
    if (isLink(*inode)) {
      const size_t length = inode->data.slink.target_size;
      const std::string_view target(reinterpret_cast<const char*>(inode->extra), std::min(length, longestTarget));
      if (++links > mostLinks) {
        return {Outcome::tooManyLinks, nullptr};
      }
      if (length > longestTarget || target.empty() || target.find('\0') != std::string_view::npos) {
        return {Outcome::unreadableImage, nullptr};
      }
      if (target.front() == '/') {
        return {Outcome::linkOutside, nullptr};
      }
      std::deque<std::string> targetNames = namesOf(target);
      names.insert(names.begin(), targetNames.begin(), targetNames.end());
    } else if (isDirectory(*inode) && !names.empty()) {
      folders.push_back(std::move(inode));
    } else if (isFile(*inode) && names.empty()) {
      return {Outcome::read, std::move(inode)};
    } else {
      // A folder where the icon should be, a file taken for a folder, a
      // device or a pipe.
      return {Outcome::noIcon, nullptr};
    }
  }
  return {Outcome::noIcon, nullptr};
}

}  // namespace

std::optional<uint64_t> imageOffset(std::string_view head) {
  if (head.size() < EI_NIDENT || head.substr(0, SELFMAG) != std::string_view(ELFMAG, SELFMAG)) {
    return std::nullopt;
  }
  const auto data = static_cast<uint8_t>(head[EI_DATA]);
  if (data != ELFDATA2LSB && data != ELFDATA2MSB) {
    return std::nullopt;
  }
  const bool bigEndian = data == ELFDATA2MSB;
  uint64_t tableStart = 0;
  uint64_t entrySize = 0;
  uint64_t entryCount = 0;
  switch (static_cast<uint8_t>(head[EI_CLASS])) {
    case ELFCLASS64:
      if (head.size() < sizeof(Elf64_Ehdr)) {
        return std::nullopt;
      }
      tableStart = readNumber(head, offsetof(Elf64_Ehdr, e_shoff), 8, bigEndian);
      entrySize = readNumber(head, offsetof(Elf64_Ehdr, e_shentsize), 2, bigEndian);
      entryCount = readNumber(head, offsetof(Elf64_Ehdr, e_shnum), 2, bigEndian);
      break;
    case ELFCLASS32:
      if (head.size() < sizeof(Elf32_Ehdr)) {
        return std::nullopt;
      }
      tableStart = readNumber(head, offsetof(Elf32_Ehdr, e_shoff), 4, bigEndian);
      entrySize = readNumber(head, offsetof(Elf32_Ehdr, e_shentsize), 2, bigEndian);
      entryCount = readNumber(head, offsetof(Elf32_Ehdr, e_shnum), 2, bigEndian);
      break;
    default:
      return std::nullopt;
  }
  const uint64_t tableSize = entrySize * entryCount;  // at most 2^32
  if (tableStart > UINT64_MAX - tableSize) {
    return std::nullopt;
  }
  return tableStart + tableSize;
}

bool isIsoAppImage(std::string_view head) {
  // The AppImage's mark in the ELF header's padding: "AI" and its type.
  return head.size() >= 11 && head.substr(0, SELFMAG) == std::string_view(ELFMAG, SELFMAG) && head[8] == 'A' &&
         head[9] == 'I' && head[10] == 1;
}

Reading read(const std::string& appImagePath, size_t maximumBytes) {
  const vorn::UniqueDescriptor descriptor = QuietFileReader::open(appImagePath);
  struct stat file {};
  if (descriptor.get() < 0 || ::fstat(descriptor.get(), &file) != 0) {
    return {Outcome::notAnAppImage, {}};
  }
  std::string head(sizeof(Elf64_Ehdr), '\0');
  const ssize_t headRead = ::pread(descriptor.get(), head.data(), head.size(), 0);
  head.resize(headRead > 0 ? static_cast<size_t>(headRead) : 0);
  if (isIsoAppImage(head)) {
    return {Outcome::isoImage, {}};
  }
  const auto fileSize = static_cast<uint64_t>(file.st_size);
  const std::optional<uint64_t> start = imageOffset(head);
  if (!start || *start >= fileSize) {
    return {Outcome::notAnAppImage, {}};
  }

  ImageFile image;
  image.file.base.destroy = keep;
  image.file.base.copy = nullptr;
  image.file.read_at = readAt;
  image.file.write_at = refuseWrite;
  image.file.get_size = sizeOf;
  image.file.truncate = refuseTruncate;
  image.descriptor = descriptor.get();
  image.start = *start;
  image.size = fileSize - *start;

  sqfs_super_t super{};
  if (const int status = sqfs_super_read(&super, &image.file); status != 0) {
    return {status == SFQS_ERROR_SUPER_MAGIC ? Outcome::notAnAppImage : Outcome::unreadableImage, {}};
  }
  if (super.bytes_used > image.size || super.fragment_entry_count > mostFragments) {
    return {Outcome::unreadableImage, {}};
  }
  sqfs_compressor_config_t config{};
  sqfs_compressor_t* made = nullptr;
  if (sqfs_compressor_config_init(&config, static_cast<SQFS_COMPRESSOR>(super.compression_id), super.block_size,
                                  SQFS_COMP_FLAG_UNCOMPRESS) != 0 ||
      sqfs_compressor_create(&config, &made) != 0) {
    return {Outcome::unreadableImage, {}};
  }
  const Compressor compressor(made);
  if ((super.flags & SQFS_FLAG_COMPRESSOR_OPTIONS) != 0 && compressor->read_options(compressor.get(), &image.file) != 0) {
    return {Outcome::unreadableImage, {}};
  }
  const DirectoryReader directories(sqfs_dir_reader_create(&super, compressor.get(), &image.file, 0));
  if (!directories) {
    return {Outcome::unreadableImage, {}};
  }
  Found found = findIcon(*directories);
  if (found.outcome != Outcome::read) {
    return {found.outcome, {}};
  }
  sqfs_u64 size = 0;
  if (sqfs_inode_get_file_size(found.inode.get(), &size) != 0) {
    return {Outcome::unreadableImage, {}};
  }
  // The library reads at most 2 GiB at once.
  if (size > std::min<uint64_t>(maximumBytes, INT32_MAX)) {
    return {Outcome::tooLarge, {}};
  }
  const DataReader data(sqfs_data_reader_create(&image.file, super.block_size, compressor.get(), 0));
  if (!data || sqfs_data_reader_load_fragment_table(data.get(), &super) != 0) {
    return {Outcome::unreadableImage, {}};
  }
  Reading reading{Outcome::read, std::string(size, '\0')};
  if (size > 0 &&
      sqfs_data_reader_read(data.get(), found.inode.get(), 0, reading.bytes.data(), static_cast<sqfs_u32>(size)) !=
          static_cast<sqfs_s32>(size)) {
    return {Outcome::unreadableImage, {}};
  }
  return reading;
}

}  // namespace sorvik::AppImageIcon
