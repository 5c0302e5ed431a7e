// sorvik-make-tree [--seed N] [--files N] [--flat N] [--empty --fanout N
// [--depth D]] FOLDER: writes a seeded folder tree for the scan benchmarks
// (see the description below).

#include "ToolArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-make-tree",
    .usage = "[--seed N] [--files N] [--flat N] [--empty --fanout N [--depth D]] FOLDER",
    .description =
        "Writes a seeded, repeatable folder tree for the scan benchmarks: user\n"
        "folders with documents and photos, and code projects with source trees,\n"
        "\"node_modules\" (many small files, deep nesting), \".git\" object stores and\n"
        "Rust \"target\" folders beside \"Cargo.toml\". Small files hold real bytes;\n"
        "files of 64 KiB and more are sparse, so the tree stays cheap on disk while\n"
        "sizes vary as on a real disk. --flat N instead writes N empty files into\n"
        "FOLDER itself (a crowded folder for listing benchmarks). --empty --fanout N\n"
        "writes a regular tree of empty files for the size-tree benchmarks: D levels\n"
        "of folders (4 unless --depth says otherwise) with N subfolders each, and N\n"
        "empty files in every folder of the last level; --fanout 56 gives 9,834,496\n"
        "files in 178,809 folders. It costs inodes, not bytes, and is written by\n"
        "several threads at once.\n",
    .options = {{"--seed", ToolValue::amount}, {"--files", ToolValue::amount}, {"--flat", ToolValue::amount},
                {"--empty"}, {"--fanout", ToolValue::count}, {"--depth", ToolValue::count}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

// The single source of randomness for the random tree, used from one thread. Each draw shifts the
// ones after it, so an added or removed call to uniform changes the rest of the tree for a given
// seed.
std::mt19937_64 generator;
// The budget of files still to write. writeFile lowers it, and the filling loops stop once it
// reaches 0. It can drop below 0, since fixed files such as README.md and HEAD are written without
// asking it.
long remainingFiles = 0;
long writtenFiles = 0;

// Both ends are included, so uniform(0, 9) == 0 is a chance of one in ten.
long uniform(long low, long high) {
  return std::uniform_int_distribution<long>(low, high)(generator);
}

void makeFolder(const std::string& path) {
  // An existing folder is accepted. fillGit depends on it, as it asks for the same bucket many
  // times.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Sizes spread over five orders of magnitude, most of them small.
long fileSize() {
  // The thresholds are cumulative: 5 % empty, 55 % up to 4 KiB, 30 % below 64 KiB, 9 % up to 4 MiB
  // and 1 % up to 300 MiB. A roll of 0.73 passes the first two tests and gives 4097 to 65535
  // bytes.
  const double roll = std::uniform_real_distribution<double>(0, 1)(generator);
  if (roll < 0.05) return 0;
  if (roll < 0.60) return uniform(1, 4096);
  if (roll < 0.90) return uniform(4097, 65535);
  if (roll < 0.99) return uniform(65536, 4 << 20);
  return uniform(4 << 20, 300L << 20);
}

void writeFile(const std::string& path, long size) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  static char block[65536];
  static bool filled = false;
  // The block is filled once, by the first call, which takes 65536 draws from the shared
  // generator. Small files are prefixes of this one block, so two of the same size have the same
  // content.
  if (!filled) {
    for (size_t index = 0; index < sizeof block; ++index) block[index] = static_cast<char>(generator());
    filled = true;
  }
  // The limit equals the size of the block, so the write cannot read past it. From 65536 bytes on,
  // ftruncate sets the length without writing data. A short write is treated as an error, too.
  if (size < 65536) {
    if (size > 0 && ::write(descriptor, block, static_cast<size_t>(size)) != size) {
      std::perror(path.c_str());
      std::exit(1);
    }
  } else if (::ftruncate(descriptor, size) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(descriptor);
  --remainingFiles;
  ++writtenFiles;
}

const char* const extensions[] = {".txt", ".md", ".json", ".png", ".jpg", ".rs", ".ts", ".js", ".py", ".c", ".h", ".o", ".pdf", ".mp3"};

std::string fileName(long index) {
  return "file-" + std::to_string(index) + extensions[uniform(0, std::size(extensions) - 1)];
}

// A plain random tree of about `files` files below `path`.
void fillTree(const std::string& path, long files, int depth) {
  makeFolder(path);
  // From depth 5 on a folder takes all its files itself, which leaves nothing for subfolders and
  // so ends the recursion.
  const long direct = std::min(files, depth >= 5 ? files : uniform(2, 25));
  for (long index = 0; index < direct && remainingFiles > 0; ++index) {
    writeFile(path + "/" + fileName(index), fileSize());
  }
  long rest = files - direct;
  const long folders = rest > 0 ? uniform(2, 7) : 0;
  for (long index = 0; index < folders && rest > 0; ++index) {
    // Each share is the current rest divided by the number of folders, give or take a quarter of
    // that, and the last folder takes what is left. With 100 files and 4 folders, leaving out the
    // random part, the shares are 25, 18, 14 and 43. The minimum of 1 keeps the rest shrinking.
    const long share = index + 1 == folders ? rest : std::max(1L, rest / folders + uniform(-rest / (4 * folders), rest / (4 * folders)));
    fillTree(path + "/dir-" + std::to_string(depth) + "-" + std::to_string(index), std::min(share, rest), depth + 1);
    rest -= std::min(share, rest);
  }
}

// node_modules: packages of a few small files, nested a few levels deep.
void fillNodeModules(const std::string& path, long files, int nesting) {
  makeFolder(path);
  while (files > 0 && remainingFiles > 0) {
    const std::string package = path + "/pkg-" + std::to_string(uniform(0, 1'000'000));
    makeFolder(package);
    writeFile(package + "/package.json", uniform(200, 2000));
    // The count includes package.json, which is why the loop below starts at 1: a count of 3 puts
    // two files into lib.
    const long count = std::min(files, uniform(3, 30));
    makeFolder(package + "/lib");
    for (long index = 1; index < count; ++index) {
      writeFile(package + "/lib/" + fileName(index), uniform(100, 20000));
    }
    files -= count;
    // About one package in ten gets its own node_modules, at most three levels down. The nested
    // files come out of the same number, so nesting does not add to the total.
    if (nesting < 3 && uniform(0, 9) == 0 && files > 20) {
      const long nested = std::min(files, uniform(20, 200));
      fillNodeModules(package + "/node_modules", nested, nesting + 1);
      files -= nested;
    }
  }
}

void fillGit(const std::string& path, long files) {
  makeFolder(path);
  writeFile(path + "/HEAD", 23);
  writeFile(path + "/config", 300);
  makeFolder(path + "/objects");
  // HEAD and config are the first two files, so the objects start at 2 and the total matches the
  // request from two files up.
  for (long index = 2; index < files; ++index) {
    // Two hex digits and the terminating zero; the draw stops at 255, so 10 becomes "0a" and
    // nothing is cut off.
    char bucket[3];
    std::snprintf(bucket, sizeof bucket, "%02lx", uniform(0, 255));
    makeFolder(path + "/objects/" + bucket);
    writeFile(path + "/objects/" + bucket + "/obj-" + std::to_string(index), uniform(50, 30000));
  }
}

// Splits the files among the parts and gives src the remainder. For 1000 files, .git gets 200 and
// README.md one, leaving 799. A web project then puts 532 into node_modules and one into
// package.json, so 266 go to src; a Rust project gives 399 to target and 399 to src.
void fillProject(const std::string& path, long files) {
  makeFolder(path);
  const long kind = uniform(0, 2);  // 0 web, 1 rust, 2 other
  writeFile(path + "/README.md", uniform(100, 5000));
  const long git = files / 5;
  fillGit(path + "/.git", git);
  long rest = files - git - 1;
  if (kind == 0) {
    writeFile(path + "/package.json", 800);
    const long modules = rest * 2 / 3;
    fillNodeModules(path + "/node_modules", modules, 0);
    rest -= modules + 1;
  } else if (kind == 1) {
    writeFile(path + "/Cargo.toml", 400);
    const long target = rest / 2;
    fillTree(path + "/target", target, 2);
    rest -= target + 1;
  }
  fillTree(path + "/src", std::max(1L, rest), 2);
}

// The regular tree of empty files, written relative to open folders: one
// mkdirat per folder and one mknodat per file, no path resolved twice.
struct EmptyTree {
  // fanout and depth are set before write starts the threads and are just read after that; the two
  // counters are atomic because the threads add to them at the same time.
  long fanout = 0;
  int depth = 0;
  std::atomic<long> files{0};
  std::atomic<long> folders{0};

  // The caller owns the returned descriptor and has to close it.
  static int openFolder(int parent, const char* name) {
    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
      std::perror(name);
      std::exit(1);
    }
    return descriptor;
  }

  static void makeFolderAt(int parent, const char* name) {
    if (::mkdirat(parent, name, 0755) != 0 && errno != EEXIST) {
      std::perror(name);
      std::exit(1);
    }
  }

  // Fills the open folder `folder` at `level` (0 for the root).
  void fill(int folder, int level) {
    char name[32];
    // The root is level 0, so the files go into level depth - 1. A fanout of 2 and a depth of 4
    // give 1 + 2 + 4 + 8 = 15 folders and 16 files. The recursion keeps one descriptor open per
    // level.
    if (level == depth - 1) {
      for (long index = 0; index < fanout; ++index) {
        std::snprintf(name, sizeof name, "file-%ld", index);
        if (::mknodat(folder, name, S_IFREG | 0644, 0) != 0 && errno != EEXIST) {
          std::perror(name);
          std::exit(1);
        }
      }
      // Added once per folder and not once per file, so the threads seldom contend for the
      // counter. Files that already existed are included.
      files += fanout;
      return;
    }
    for (long index = 0; index < fanout; ++index) {
      std::snprintf(name, sizeof name, "dir-%ld", index);
      makeFolderAt(folder, name);
      const int child = openFolder(folder, name);
      ++folders;
      fill(child, level + 1);
      ::close(child);
    }
  }

  // The root's subfolders are shared out among the threads.
  void write(const std::string& root) {
    const int top = openFolder(AT_FDCWD, root.c_str());
    // Counts the root itself, which fill does not count.
    folders = 1;
    if (depth <= 1) {
      fill(top, 0);
    } else {
      std::atomic<long> next{0};
      // Does for one subfolder of the root what fill does at level 0, then continues at level 1.
      // Taking indexes from the shared counter gives each subfolder to one thread.
      const auto worker = [&] {
        char name[32];
        for (long index = next++; index < fanout; index = next++) {
          std::snprintf(name, sizeof name, "dir-%ld", index);
          makeFolderAt(top, name);
          const int child = openFolder(top, name);
          ++folders;
          fill(child, 1);
          ::close(child);
        }
      };
      // An unknown number of processors (0) becomes one thread, and more than eight are not used.
      const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
      std::vector<std::thread> pool;
      for (unsigned index = 0; index < threads; ++index) {
        pool.emplace_back(worker);
      }
      for (std::thread& thread : pool) {
        thread.join();
      }
    }
    ::close(top);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto seed = static_cast<unsigned long>(arguments.integer("--seed", 42));
  const long files = static_cast<long>(arguments.integer("--files", 200'000));
  // The default of -1 stands for "not given", so --flat 0 is a valid request that leaves the
  // folder without new files.
  const long flat = static_cast<long>(arguments.integer("--flat", -1));
  const bool empty = arguments.has("--empty");
  const long fanout = static_cast<long>(arguments.integer("--fanout", 0));
  const int depth = static_cast<int>(arguments.integer("--depth", 4));
  const std::string& folder = arguments.operands()[0];
  if (empty && fanout < 1) {
    arguments.usageError("--empty needs --fanout");
  }
  generator.seed(seed);
  const std::string root = folder;
  makeFolder(root);
  if (empty) {
    EmptyTree tree;
    tree.fanout = fanout;
    tree.depth = depth;
    tree.write(root);
    std::printf("%ld files in %ld folders\n", tree.files.load(), tree.folders.load());
    return 0;
  }
  if (flat >= 0) {
    remainingFiles = flat;
    for (long index = 0; index < flat; ++index) writeFile(root + "/entry-" + std::to_string(index), 0);
    std::printf("%ld files\n", writtenFiles);
    return 0;
  }
  remainingFiles = files;
  // Two fifths go to the six user folders: of 200,000 files, 80,000, or 13,333 each. What the
  // divisions drop stays in the budget for the projects.
  const long userShare = files * 2 / 5;
  const char* const userFolders[] = {"Documents", "Pictures", "Music", "Downloads", "Desktop", "Library"};
  for (const char* user : userFolders) {
    fillTree(root + "/" + user, userShare / static_cast<long>(std::size(userFolders)), 1);
  }
  makeFolder(root + "/projects");
  long project = 0;
  // The loop goes by what has really been written, because the parts may use more or less than
  // their share. Each project writes at least its README.md, so the loop comes to an end.
  while (remainingFiles > 0) {
    fillProject(root + "/projects/project-" + std::to_string(project++), std::min(remainingFiles, uniform(500, 8000)));
  }
  std::printf("%ld files\n", writtenFiles);
  return 0;
}
