// sorvik-appimage-fixture APPDIR OUTPUT: packs the folder APPDIR (its
// files, folders and symbolic links, as they are) into a SquashFS image and
// writes OUTPUT as an AppImage of type 2 holding it (SquashfsImage.h), for
// the picture scripts' generated homes. Nothing is run or mounted.

#include "support/SquashfsImage.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sorvik-appimage-fixture APPDIR OUTPUT\n");
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    std::vector<sorvik::testing::SquashfsEntry> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      // Lexically: a link is an entry of its own, not where it leads.
      sorvik::testing::SquashfsEntry packed{entry.path().lexically_relative(folder).string(),
                                            sorvik::testing::SquashfsEntry::Kind::file, {}};
      if (entry.is_symlink()) {
        packed.kind = sorvik::testing::SquashfsEntry::Kind::link;
        packed.contents = fs::read_symlink(entry.path()).string();
      } else if (entry.is_directory()) {
        packed.kind = sorvik::testing::SquashfsEntry::Kind::folder;
      } else if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        packed.contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      } else {
        continue;
      }
      entries.push_back(std::move(packed));
    }
    sorvik::testing::SquashfsOptions options;
    options.compressor = "zstd";
    std::ofstream out(argv[2], std::ios::binary);
    out << sorvik::testing::appImage(sorvik::testing::squashfsImage(entries, options));
    out.close();
    if (!out) {
      std::fprintf(stderr, "sorvik-appimage-fixture: could not write %s\n", argv[2]);
      return 1;
    }
    fs::permissions(argv[2], fs::perms(0755));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sorvik-appimage-fixture: %s\n", error.what());
    return 1;
  }
  return 0;
}
