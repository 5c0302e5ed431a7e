/*
 * Builds squashfs images in memory with libsquashfs, and AppImage-like files around them.
 * squashfsImage() turns the flat list of entries into a tree of nodes, which Writer walks three
 * times: to number the nodes, to write the file data, and to write inodes and directory listings.
 * The order matters, because an inode records where its data lies and a listing records where its
 * entries' inodes lie. The super block is written first to hold its place and again at the end,
 * when the positions of the tables are known. appImage() puts a minimal ELF header in front of an
 * image.
 */
#include "support/SquashfsImage.h"

#include <elf.h>

#include <sqfs/block.h>
#include <sqfs/compressor.h>
#include <sqfs/dir_writer.h>
#include <sqfs/error.h>
#include <sqfs/frag_table.h>
#include <sqfs/id_table.h>
#include <sqfs/inode.h>
#include <sqfs/io.h>
#include <sqfs/meta_writer.h>
#include <sqfs/super.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace sorvik::testing {
namespace {

// The image being written, as the library sees a file.
struct MemoryFile {
  sqfs_file_t file;  // first: the library is handed its address
  std::string bytes;
};
// The cast between the struct and its first member, in memoryOf() and sizeOf(), is defined only
// for a standard-layout type.
static_assert(std::is_standard_layout_v<MemoryFile>);

MemoryFile& memoryOf(sqfs_file_t* file) { return *reinterpret_cast<MemoryFile*>(file); }

int readAt(sqfs_file_t* file, sqfs_u64 offset, void* buffer, size_t size) {
  const std::string& bytes = memoryOf(file).bytes;
  // Compared in two steps because offset + size could overflow. With 100 bytes, offset 90 and size
  // 20, only 10 are left and the read is refused.
  if (offset > bytes.size() || size > bytes.size() - offset) {
    return SQFS_ERROR_OUT_OF_BOUNDS;
  }
  std::memcpy(buffer, bytes.data() + offset, size);
  return 0;
}

int writeAt(sqfs_file_t* file, sqfs_u64 offset, const void* buffer, size_t size) {
  std::string& bytes = memoryOf(file).bytes;
  // A write past the end grows the image and fills the gap with zeros: with 96 bytes held, 4 bytes
  // written at 100 make it 104.
  if (bytes.size() < offset + size) {
    bytes.resize(offset + size);
  }
  std::memcpy(bytes.data() + offset, buffer, size);
  return 0;
}

sqfs_u64 sizeOf(const sqfs_file_t* file) { return reinterpret_cast<const MemoryFile*>(file)->bytes.size(); }

int truncateTo(sqfs_file_t* file, sqfs_u64 size) {
  memoryOf(file).bytes.resize(size);
  return 0;
}

// The file is a member of Writer and not an allocation of its own, so destroying it through the
// library must free nothing.
void keep(sqfs_object_t*) {}

void check(int status, const char* step) {
  // Only negative values are errors; several of the checked calls return a number that is used
  // afterwards, such as a compressor's id or a size.
  if (status < 0) {
    throw std::runtime_error(std::string("squashfs image: ") + step + " failed (" + std::to_string(status) + ")");
  }
}

// For the library's creating functions, which report failure as null: passes the object through so
// that it can go straight into its owner.
template <typename T>
T* made(T* object, const char* step) {
  if (object == nullptr) {
    throw std::runtime_error(std::string("squashfs image: ") + step + " failed");
  }
  return object;
}

struct Destroy {
  void operator()(void* object) const { sqfs_destroy(object); }
};
// An inode is one plain block of memory without the destroy callback that sqfs_destroy() calls, so
// it is freed directly.
struct FreeInode {
  void operator()(sqfs_inode_generic_t* inode) const { std::free(inode); }
};
using Inode = std::unique_ptr<sqfs_inode_generic_t, FreeInode>;

// The extra bytes follow the struct in the same allocation and are reached through inode->extra:
// block sizes for a file, the target for a link. Fields not set later stay zero.
Inode newInode(size_t extraBytes) {
  return Inode(static_cast<sqfs_inode_generic_t*>(std::calloc(1, sizeof(sqfs_inode_generic_t) + extraBytes)));
}

// One file, link or folder of the tree. The kind starts as folder, so a parent that is only named
// within a longer path becomes one.
struct Node {
  SquashfsEntry::Kind kind = SquashfsEntry::Kind::folder;
  std::string contents;
  std::map<std::string, Node> children;  // in the byte order the directory table keeps
  uint32_t number = 0;
  // A file's data.
  uint64_t blocksStart = 0;
  // As writeBlock() returns them, with the mark for blocks that are not compressed.
  std::vector<uint32_t> blockSizes;
  // Stays at this value when the file has no tail, that is when its size is 0 or a multiple of the
  // block size.
  uint32_t fragmentIndex = 0xFFFFFFFF;
  uint32_t fragmentOffset = 0;
};

// Good for one write(), which moves the finished bytes out. The options are held by reference and
// must outlive it.
class Writer {
 public:
  explicit Writer(const SquashfsOptions& options) : options_(options) {
    image_.file.base.destroy = keep;
    image_.file.base.copy = nullptr;
    image_.file.read_at = readAt;
    image_.file.write_at = writeAt;
    image_.file.get_size = sizeOf;
    image_.file.truncate = truncateTo;
  }

  std::string write(Node& root) {
    const int compressorId = sqfs_compressor_id_from_name(options_.compressor.c_str());
    check(compressorId, "naming the compressor");
    check(sqfs_super_init(&super_, options_.blockSize, 0, static_cast<SQFS_COMPRESSOR>(compressorId)),
          "the super block");
    // Reserves the start of the image, so that everything appended from here on lies behind the
    // super block.
    check(sqfs_super_write(&super_, file()), "writing the super block");
    sqfs_compressor_config_t config{};
    check(sqfs_compressor_config_init(&config, static_cast<SQFS_COMPRESSOR>(compressorId), options_.blockSize, 0),
          "configuring the compressor");
    sqfs_compressor_t* compressor = nullptr;
    check(sqfs_compressor_create(&config, &compressor), "making the compressor");
    compressor_.reset(compressor);
    if (options_.stored) {
      // Every block is then kept as it is, marked as not compressed.
      compressor->do_block = [](sqfs_compressor_t*, const sqfs_u8*, sqfs_u32, sqfs_u8*, sqfs_u32) -> sqfs_s32 {
        return 0;
      };
    }
    const int options = compressor->write_options(compressor, file());
    check(options, "writing the compressor's options");
    // A positive result means that options were written behind the super block. The flag tells
    // readers to expect them; without it they are taken to be absent.
    if (options > 0) {
      super_.flags |= SQFS_FLAG_COMPRESSOR_OPTIONS;
    }

    uint32_t count = 0;
    // Numbers come before all inodes because a child's folder is written ahead of its parent's
    // inode and yet records the parent's number.
    number(root, count);
    fragments_.reset(made(sqfs_frag_table_create(0), "the fragment table"));
    writeData(root);
    // The last, partly filled fragment has to be out before the inode table starts.
    flushFragment();

    super_.inode_table_start = image_.bytes.size();
    inodes_.reset(made(sqfs_meta_writer_create(file(), compressor, 0), "the inode writer"));
    // Inodes and listings are produced in turns, but their tables lie one after the other in the
    // image. The listings therefore wait in memory until the inode table is complete.
    directoryBlocks_.reset(
        made(sqfs_meta_writer_create(file(), compressor, SQFS_META_WRITER_KEEP_IN_MEMORY), "the directory blocks"));
    directories_.reset(made(sqfs_dir_writer_create(directoryBlocks_.get(), 0), "the directory writer"));
    ids_.reset(made(sqfs_id_table_create(0), "the ID table"));
    check(sqfs_id_table_id_to_index(ids_.get(), 0, &rootId_), "root's ID");
    // The root has the highest number, count, so count + 1 as its parent belongs to no node: with
    // two files in the root, the files are 1 and 2, the root 3 and its parent 4.
    super_.root_inode_ref = writeFolder(root, count + 1);
    check(sqfs_meta_writer_flush(inodes_.get()), "the inode table");
    // Read only after the flush above, which may still append the last block of inodes.
    super_.directory_table_start = image_.bytes.size();
    // Finishes the last block in memory; the next call copies all of them to the image.
    check(sqfs_meta_writer_flush(directoryBlocks_.get()), "the directory table");
    check(sqfs_meta_write_write_to_file(directoryBlocks_.get()), "writing the directory table");
    // This and the ID table get the super block as well, to enter their positions in it, so its
    // final copy is written after both.
    check(sqfs_frag_table_write(fragments_.get(), file(), &super_, compressor), "writing the fragment table");
    check(sqfs_id_table_write(ids_.get(), file(), &super_, compressor), "writing the ID table");
    super_.inode_count = count;
    // Taken before the padding, which is not part of the file system.
    super_.bytes_used = image_.bytes.size();
    check(sqfs_super_write(&super_, file()), "the final super block");
    // Rounds up to a multiple of 4096: 5000 bytes become 8192, while 4096 stay 4096.
    image_.bytes.resize((image_.bytes.size() + 4095) / 4096 * 4096, '\0');
    return std::move(image_.bytes);
  }

 private:
  sqfs_file_t* file() { return &image_.file; }

  // The children first, the root last, as image tools number them.
  static void number(Node& node, uint32_t& count) {
    for (auto& [name, child] : node.children) {
      number(child, count);
    }
    // Counted up first, so numbers start at 1 and the count ends as the number of nodes, the root
    // included.
    node.number = ++count;
  }

  // One block at the end of the image: its size as an inode or the
  // fragment table records it.
  uint32_t writeBlock(std::string_view block) {
    // No larger than the input, so a result that saves nothing has no room; the compressor then
    // returns 0 and the block is stored as it is.
    std::vector<sqfs_u8> packed(block.size());
    const sqfs_s32 size =
        compressor_->do_block(compressor_.get(), reinterpret_cast<const sqfs_u8*>(block.data()),
                              static_cast<sqfs_u32>(block.size()), packed.data(), static_cast<sqfs_u32>(packed.size()));
    check(size, "compressing a block");
    if (size > 0) {
      image_.bytes.append(reinterpret_cast<const char*>(packed.data()), static_cast<size_t>(size));
      return static_cast<uint32_t>(size);
    }
    image_.bytes.append(block);
    // Bit 24 marks a block that is not compressed: 5 stored bytes are recorded as 16777216 + 5 =
    // 16777221.
    return static_cast<uint32_t>(block.size()) | (1u << 24);
  }

  // Writes the collected tails as one block and enters it in the fragment table. Does nothing when
  // there are none, so no empty fragment is recorded.
  void flushFragment() {
    if (fragment_.empty()) {
      return;
    }
    const uint64_t location = image_.bytes.size();
    const uint32_t size = writeBlock(fragment_);
    check(sqfs_frag_table_append(fragments_.get(), location, size, nullptr), "recording a fragment");
    fragment_.clear();
    // Now the index of the fragment that is filled next, which is what writeData() notes in a
    // node.
    ++fragmentCount_;
  }

  void writeData(Node& node) {
    if (node.kind == SquashfsEntry::Kind::file) {
      const std::string_view contents = node.contents;
      const size_t blockSize = options_.blockSize;
      node.blocksStart = image_.bytes.size();
      size_t at = 0;
      // Only full blocks go out here. With blocks of 4096, a file of 10000 bytes gives two and
      // leaves a tail of 1808.
      for (; contents.size() - at >= blockSize; at += blockSize) {
        node.blockSizes.push_back(writeBlock(contents.substr(at, blockSize)));
      }
      if (at < contents.size()) {
        const std::string_view tail = contents.substr(at);
        // A tail is never split between fragments. If 3000 bytes are collected, 1808 more would
        // make 4808, over 4096, so the old fragment goes out and the tail starts the next one at
        // offset 0.
        if (fragment_.size() + tail.size() > blockSize) {
          flushFragment();
        }
        node.fragmentIndex = fragmentCount_;
        node.fragmentOffset = static_cast<uint32_t>(fragment_.size());
        fragment_.append(tail);
      }
    }
    for (auto& [name, child] : node.children) {
      writeData(child);
    }
  }

  sqfs_u64 writeInode(sqfs_inode_generic_t& inode, const Node& node, uint16_t mode) {
    inode.base.mode = mode;
    inode.base.inode_number = node.number;
    inode.base.uid_idx = rootId_;
    inode.base.gid_idx = rootId_;
    sqfs_u64 block = 0;
    sqfs_u32 offset = 0;
    // Asked before the write, since the reference must point at the start of this inode.
    sqfs_meta_writer_get_position(inodes_.get(), &block, &offset);
    check(sqfs_meta_writer_write_inode(inodes_.get(), &inode), "writing an inode");
    // The block's position in the inode table goes above the low 16 bits, the offset within the
    // unpacked block into them: block 8194 and offset 32 give 8194 * 65536 + 32 = 537002016.
    return (block << 16) | offset;
  }

  sqfs_u64 writeFile(const Node& node) {
    const size_t count = node.blockSizes.size();
    Inode inode = newInode(count * sizeof(sqfs_u32));
    inode->base.type = SQFS_INODE_FILE;
    inode->data.file.blocks_start = static_cast<sqfs_u32>(node.blocksStart);
    inode->data.file.fragment_index = node.fragmentIndex;
    inode->data.file.fragment_offset = node.fragmentOffset;
    inode->data.file.file_size = static_cast<sqfs_u32>(node.contents.size());
    for (size_t index = 0; index < count; ++index) {
      inode->extra[index] = node.blockSizes[index];
    }
    // Tells the library how many bytes of block sizes follow the struct, 4 for each block; the
    // tail in a fragment has no entry there.
    inode->payload_bytes_available = static_cast<sqfs_u32>(count * sizeof(sqfs_u32));
    inode->payload_bytes_used = inode->payload_bytes_available;
    return writeInode(*inode, node, SQFS_INODE_MODE_REG | 0644);
  }

  sqfs_u64 writeLink(const Node& node) {
    Inode inode = newInode(node.contents.size() + 1);
    inode->base.type = SQFS_INODE_SLINK;
    inode->data.slink.nlink = 1;
    inode->data.slink.target_size = static_cast<sqfs_u32>(node.contents.size());
    std::memcpy(inode->extra, node.contents.data(), node.contents.size());
    // The one byte more is the terminating zero left by the allocation; it is not counted as used.
    // A target of 5 characters has 6 available and 5 used.
    inode->payload_bytes_available = static_cast<sqfs_u32>(node.contents.size() + 1);
    inode->payload_bytes_used = static_cast<sqfs_u32>(node.contents.size());
    return writeInode(*inode, node, SQFS_INODE_MODE_LNK | 0777);
  }

  // The folder's children (a folder's own children before it), its
  // directory listing, then its inode.
  sqfs_u64 writeFolder(const Node& node, uint32_t parentNumber) {
    struct Listed {
      const std::string* name;
      uint32_t number;
      sqfs_u64 reference;
      uint16_t mode;
    };
    // Collected before the listing begins: the one directory writer handles one directory at a
    // time, and the child folders use it for themselves in the recursion.
    std::vector<Listed> listed;
    size_t folders = 0;
    for (const auto& [name, child] : node.children) {
      switch (child.kind) {
        case SquashfsEntry::Kind::folder:
          listed.push_back({&name, child.number, writeFolder(child, node.number), SQFS_INODE_MODE_DIR | 0755});
          ++folders;
          break;
        case SquashfsEntry::Kind::file:
          listed.push_back({&name, child.number, writeFile(child), SQFS_INODE_MODE_REG | 0644});
          break;
        case SquashfsEntry::Kind::link:
          listed.push_back({&name, child.number, writeLink(child), SQFS_INODE_MODE_LNK | 0777});
          break;
      }
    }
    check(sqfs_dir_writer_begin(directories_.get(), 0), "starting a directory");
    for (const Listed& entry : listed) {
      check(sqfs_dir_writer_add_entry(directories_.get(), entry.name->c_str(), entry.number, entry.reference,
                                      entry.mode),
            "listing an entry");
    }
    check(sqfs_dir_writer_end(directories_.get()), "ending a directory");
    sqfs_inode_generic_t* folder =
        made(sqfs_dir_writer_create_inode(directories_.get(), 2 + folders, 0xFFFFFFFF, parentNumber),
             "a directory's inode");
    Inode inode(folder);
    return writeInode(*inode, node, SQFS_INODE_MODE_DIR | 0755);
  }

  const SquashfsOptions& options_;
  MemoryFile image_;
  sqfs_super_t super_{};
  // Members are destroyed in reverse order, so the writers declared below go before the compressor
  // and the image they work on.
  std::unique_ptr<sqfs_compressor_t, Destroy> compressor_;
  std::unique_ptr<sqfs_frag_table_t, Destroy> fragments_;
  std::unique_ptr<sqfs_meta_writer_t, Destroy> inodes_;
  std::unique_ptr<sqfs_meta_writer_t, Destroy> directoryBlocks_;
  std::unique_ptr<sqfs_dir_writer_t, Destroy> directories_;
  std::unique_ptr<sqfs_id_table_t, Destroy> ids_;
  sqfs_u16 rootId_ = 0;
  std::string fragment_;
  uint32_t fragmentCount_ = 0;
};

}  // namespace

std::string squashfsImage(const std::vector<SquashfsEntry>& entries, const SquashfsOptions& options) {
  Node root;
  for (const SquashfsEntry& entry : entries) {
    Node* node = &root;
    size_t start = 0;
    while (start < entry.path.size()) {
      // Without a further slash the name runs to the end of the path. For "usr/bin/tool" end is 3,
      // 7 and then 12, and start becomes 13, which ends the loop.
      const size_t end = std::min(entry.path.find('/', start), entry.path.size());
      node = &node->children[entry.path.substr(start, end - start)];
      start = end + 1;
    }
    // If a path is listed twice, the later entry's kind and contents replace the earlier ones.
    node->kind = entry.kind;
    node->contents = entry.contents;
  }
  return Writer(options).write(root);
}

std::string appImage(std::string_view image, int type) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  // The AppImage's mark in the identification's padding.
  header.e_ident[8] = 'A';
  // The type is stored as a number, not as a digit: type 2 gives the byte 2.
  header.e_ident[9] = 'I';
  header.e_ident[10] = static_cast<unsigned char>(type);
  header.e_type = ET_EXEC;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  // The section table follows the header directly and is the last part of the ELF file, so its
  // end, 64 + 3 * 64 = 256, is where the image begins.
  header.e_shoff = sizeof(Elf64_Ehdr);
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  // Zeroed section headers are of the unused type; they only have to take up the room that e_shnum
  // announces.
  bytes.append(3 * sizeof(Elf64_Shdr), '\0');
  static_assert(sizeof(Elf64_Ehdr) + 3 * sizeof(Elf64_Shdr) == appImageOffset);
  bytes.append(image);
  return bytes;
}

}  // namespace sorvik::testing
