// sorvik-make-dupes [--seed N] (--media | --modules) FOLDER: writes a seeded
// corpus for the duplicate-finder comparison (see the description below).

#include "ToolArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

// Writes a repeatable corpus of duplicates and near-duplicates in one of two shapes, without
// keeping file bytes in memory. A file is described by a seed, a size and optional overridden
// ranges, and its bytes are computed from seed and position as it is written, so reusing a
// description gives an exact copy. The media mode mixes new files with copies and same-size traps
// of earlier ones; the modules mode first plans package versions and then installs them again and
// again. Both draw from one generator, which main seeds first, and both loop on the count of
// written files that writeFile keeps.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-make-dupes",
    .usage = "[--seed N] (--media | --modules) FOLDER",
    .description =
        "Writes a seeded, repeatable corpus for the duplicate-finder comparison.\n"
        "\n"
        "--media: 20,000 files and about 5.7 GB in a home-like tree (photos, music,\n"
        "  videos, documents, downloads, backups). Sizes run from a few bytes to\n"
        "  24 MB. About a fifth of the files are extra copies of others, in sets of\n"
        "  two to four; about 600 are traps of the same size as another file that\n"
        "  share its first 4096 bytes, its last 4096 bytes, or both ends with a\n"
        "  small change in the middle.\n"
        "--modules: 100,000 small files shaped like a JavaScript dependency tree:\n"
        "  packages with manifests, licences, sources, bundles and maps, several\n"
        "  versions of a package sharing some files, and the same package version\n"
        "  installed under several parents. Nested dependency folders are called\n"
        "  \"deps\": the workspace's duplicate rules skip \"node_modules\" below the\n"
        "  scanned folder, which the peer tools do not, and the comparison needs\n"
        "  all tools to look at the same files.\n"
        "\n"
        "Contents are counter-based pseudo-random bytes, so any byte range of any\n"
        "file can be regenerated without keeping files in memory. No links, no\n"
        "folder names that a duplicate rule skips, no junk file names.\n",
    .options = {{"--seed", ToolValue::amount}, {"--media"}, {"--modules"}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

std::mt19937_64 generator;
long writtenFiles = 0;
long long writtenBytes = 0;

// Scrambles a value with the SplitMix64 steps. Each step can be undone, so different inputs give
// different outputs. It keeps no state and draws nothing from the generator.
uint64_t mix(uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

long uniform(long low, long high) { return std::uniform_int_distribution<long>(low, high)(generator); }
double unit() { return std::uniform_real_distribution<double>(0, 1)(generator); }
// Spreads sizes evenly over their logarithm, so each doubling is equally likely: between 4096 and
// 131072 half of the results lie below about 23170. `low` must be above zero.
long logUniform(long low, long high) {
  return static_cast<long>(std::exp(std::log(static_cast<double>(low)) +
                                    unit() * (std::log(static_cast<double>(high)) - std::log(static_cast<double>(low)))));
}

// Which seed produces the bytes of [begin, end) of a file; later pieces win.
struct Piece {
  long begin;
  long end;
  uint64_t seed;
};

// Equal seed, size and overrides mean equal files. The same seed with a different size gives files
// that share their beginning.
struct Content {
  uint64_t seed = 0;
  long size = 0;
  std::vector<Piece> overrides;
};

// Eight bytes per counter step; position-addressable.
void fill(const Content& content, long offset, char* buffer, long length) {
  for (long index = 0; index < length;) {
    const long position = offset + index;
    uint64_t seed = content.seed;
    // Goes through all pieces without stopping, which is what lets a later one win.
    for (const Piece& piece : content.overrides) {
      if (position >= piece.begin && position < piece.end) seed = piece.seed;
    }
    // Only the seed changes inside a piece, not the position. An override therefore yields the
    // bytes that the other file has at the same offset, and the traps depend on this.
    const uint64_t word = mix(seed ^ mix(static_cast<uint64_t>(position / 8)));
    // Takes the bytes of a word from the lowest up: position 10 is byte 2 of word 1, so the shift
    // is 16.
    buffer[index] = static_cast<char>(word >> (8 * (position % 8)));
    ++index;
  }
}

// Faster fill for the common case: no overrides, whole words.
void fillPlain(uint64_t seed, long offset, char* buffer, long length) {
  long index = 0;
  // Single bytes up to the next multiple of 8: an offset of 5 needs three. writeFile passes
  // multiples of 1 MiB, for which this loop does nothing.
  while (index < length && (offset + index) % 8 != 0) {
    const long position = offset + index;
    buffer[index++] = static_cast<char>(mix(seed ^ mix(static_cast<uint64_t>(position / 8))) >> (8 * (position % 8)));
  }
  for (; index + 8 <= length; index += 8) {
    const uint64_t word = mix(seed ^ mix(static_cast<uint64_t>((offset + index) / 8)));
    // Copies the word in the machine's byte order, which equals the shifts in `fill` on a
    // little-endian machine. The two must agree, because one file can have chunks from both.
    std::memcpy(buffer + index, &word, 8);
  }
  // The rest of the last word: 1076 bytes from offset 0 are 134 whole words and 4 single bytes.
  for (; index < length; ++index) {
    const long position = offset + index;
    buffer[index] = static_cast<char>(mix(seed ^ mix(static_cast<uint64_t>(position / 8))) >> (8 * (position % 8)));
  }
}

void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void makeFolders(const std::string& path) {
  // The search starts at 1 so that a leading slash does not produce an empty path. "/a/b/c" makes
  // "/a", "/a/b" and then the whole path; levels that exist are accepted.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    makeFolder(path.substr(0, slash));
  }
  makeFolder(path);
}

void writeFile(const std::string& path, const Content& content, long modificationTime = 0) {
  // O_EXCL ends the run on a repeated path instead of overwriting a file that was already counted.
  // Callers must therefore give unique paths.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  static std::vector<char> buffer(1 << 20);
  // A size of 0 skips the loop and leaves an empty file.
  for (long offset = 0; offset < content.size;) {
    const long length = std::min<long>(static_cast<long>(buffer.size()), content.size - offset);
    // Decided per chunk of up to 1 MiB: a large trap that differs only in its first 4096 bytes
    // uses the slower fill for its first chunk alone.
    const bool overridden = std::any_of(content.overrides.begin(), content.overrides.end(), [&](const Piece& piece) {
      return piece.begin < offset + length && piece.end > offset;
    });
    if (overridden) {
      fill(content, offset, buffer.data(), length);
    } else {
      fillPlain(content.seed, offset, buffer.data(), length);
    }
    if (::write(descriptor, buffer.data(), static_cast<size_t>(length)) != length) {
      std::perror(path.c_str());
      std::exit(1);
    }
    offset += length;
  }
  // Zero keeps the time of writing. The media mode passes seeded times; the modules mode uses the
  // default.
  if (modificationTime > 0) {
    const timespec times[2] = {{modificationTime, 0}, {modificationTime, 0}};
    ::futimens(descriptor, times);
  }
  ::close(descriptor);
  ++writtenFiles;
  writtenBytes += content.size;
}

// ---------------------------------------------------------------------------
// --media

struct Original {
  std::string name;
  Content content;
};

long mediaSize() {
  // One roll is compared with rising limits, so the shares are the differences: 10% below 4096
  // bytes, 61% up to 128 KiB, 28% up to 1.5 MiB and 1% up to 24 MiB.
  const double roll = unit();
  if (roll < 0.10) return uniform(64, 4095);
  if (roll < 0.71) return logUniform(4096, 128 << 10);
  if (roll < 0.99) return logUniform(128 << 10, 1536 << 10);
  return logUniform(1536 << 10, 24 << 20);
}

std::vector<std::string> mediaFolders(const std::string& root) {
  static const char* const categories[][2] = {{"Photos", "IMG_%ld.jpg"},   {"Music", "track %ld.mp3"},
                                               {"Videos", "clip-%ld.mp4"},  {"Documents", "report %ld.pdf"},
                                               {"Downloads", "file-%ld.zip"}, {"Backups", "copy-%ld.dat"},
                                               {"Projects", "asset-%ld.bin"}};
  std::vector<std::string> folders;
  for (const auto& category : categories) {
    const std::string top = root + "/" + category[0];
    folders.push_back(top);
    for (long sub = 0, subs = uniform(6, 12); sub < subs; ++sub) {
      // Every third folder gets the suffix: "2012 Trip", "2013", "2014", "2015 Trip". Names with
      // and without spaces are mixed on purpose at the next level too, as in "part-1" and "Set 2".
      const std::string middle = top + "/" + std::to_string(2012 + sub) + (sub % 3 == 0 ? " Trip" : "");
      folders.push_back(middle);
      for (long leaf = 0, leaves = uniform(0, 8); leaf < leaves; ++leaf) {
        folders.push_back(middle + "/" + (leaf % 2 ? "Set " : "part-") + std::to_string(leaf + 1));
      }
    }
  }
  // The list holds all three levels, so files can also land directly in a top or middle folder.
  for (const std::string& folder : folders) makeFolders(folder);
  return folders;
}

std::string mediaName(const std::string& folder, long index) {
  static const char* const patterns[] = {"IMG_%ld.jpg", "track %ld.mp3", "clip-%ld.mp4", "report %ld.pdf",
                                         "file-%ld.zip", "copy-%ld.dat", "asset-%ld.bin"};
  char name[64];
  // The folder's hash picks the pattern, so all files in a folder are named alike. The hash covers
  // the whole path and depends on the standard library, so the same seed below another root can
  // give other names.
  std::snprintf(name, sizeof name, patterns[std::hash<std::string>{}(folder) % std::size(patterns)], index);
  return name;
}

void makeMedia(const std::string& root) {
  const std::vector<std::string> folders = mediaFolders(root);
  const long total = 20'000;
  std::vector<Original> originals;  // files of 4096 bytes or more, for copies and traps
  long index = 0;
  // Puts one file into a random folder. The running index is part of the name and is never reused,
  // which keeps paths unique as writeFile requires.
  const auto place = [&](const Content& content) {
    const std::string& folder = folders[static_cast<size_t>(uniform(0, static_cast<long>(folders.size()) - 1))];
    const std::string name = mediaName(folder, index++);
    writeFile(folder + "/" + name, content, 1'400'000'000 + uniform(0, 300'000'000));
    return name;
  };
  while (writtenFiles < total) {
    const double roll = unit();
    // Rolls below 0.08 make copies and those from there to 0.11 make traps. Until more than 50
    // originals exist, both cases fall through to a new file.
    if (roll < 0.08 && originals.size() > 50) {
      // A duplicate set: one to three more copies of an earlier file.
      const Original& original = originals[static_cast<size_t>(uniform(0, static_cast<long>(originals.size()) - 1))];
      // The second condition stops a set early, so the corpus ends at exactly 20,000 files.
      for (long copy = 0, copies = uniform(1, 3); copy < copies && writtenFiles < total; ++copy) {
        place(original.content);
      }
    } else if (roll < 0.11 && originals.size() > 50) {
      // A trap: same size as an earlier file of at least 16 KiB.
      const Original* original = nullptr;
      // Gives up after 20 picks below 16 KiB; the outer loop then rolls again without having
      // written anything.
      for (int attempt = 0; attempt < 20 && original == nullptr; ++attempt) {
        const Original& pick = originals[static_cast<size_t>(uniform(0, static_cast<long>(originals.size()) - 1))];
        if (pick.content.size >= 16384) original = &pick;
      }
      if (original == nullptr) continue;
      // The fresh seed makes all bytes outside the override differ from the original's pattern,
      // while the size stays equal.
      Content trap{mix(generator()), original->content.size, {}};
      const long size = trap.size;
      switch (uniform(0, 2)) {
        case 0:  // same first 4096 bytes
          trap.overrides.push_back({0, 4096, original->content.seed});
          break;
        case 1:  // same last 4096 bytes
          trap.overrides.push_back({size - 4096, size, original->content.seed});
          break;
        default: {  // same file but for 64 bytes in the middle
          trap = original->content;
          // Keeps the change clear of the first and last 4096 bytes. For a size of 16384, `at` is
          // 4096 to 12224, and the change ends at 12288 at the latest, where the last 4096 bytes
          // begin.
          const long at = uniform(4096, size - 4096 - 64);
          trap.overrides.push_back({at, at + 64, mix(generator())});
        }
      }
      // Traps are not added to `originals`, so no later copy or trap is based on one.
      place(trap);
    } else {
      const Content content{mix(generator()), mediaSize(), {}};
      const std::string name = place(content);
      // Smaller files are left out, so they never get copies.
      if (content.size >= 4096) originals.push_back({name, content});
    }
  }
}

// ---------------------------------------------------------------------------
// --modules

struct PackageFile {
  std::string path;  // inside the package
  Content content;
};

struct PackageVersion {
  std::string name;
  std::vector<PackageFile> files;
};

// A log-normal size: half of the values lie below the median, and with a spread of 1.0 one
// standard deviation above 3000 is about 8154. Results are held between 40 and `cap`.
long jsSize(double median, double spread, long cap) {
  const double value = median * std::exp(spread * std::normal_distribution<double>(0, 1)(generator));
  return std::clamp<long>(static_cast<long>(value), 40, cap);
}

std::vector<PackageVersion> makePackages(long count) {
  static const char* const syllables[] = {"ar", "be", "co", "de", "fa", "gi", "ho", "is", "ju", "ka", "lo", "mi",
                                          "no", "op", "pa", "qu", "ro", "si", "tu", "va", "we", "xy", "zo"};
  // A fixed seed, so packages that use this licence share one identical file whatever --seed is.
  const uint64_t mitLicence = mix(7);
  std::vector<PackageVersion> versions;
  // Counts versions, not packages, and finishes the package it is on, so the result can exceed
  // `count` by up to two.
  for (long package = 0; static_cast<long>(versions.size()) < count; ++package) {
    std::string name;
    for (long part = 0, parts = uniform(2, 4); part < parts; ++part) name += syllables[uniform(0, 22)];
    // The number keeps names unique when the syllables repeat.
    name += "-" + std::to_string(package);
    // Package 18 goes below "@scope3/". The slash adds a folder level, which installPackage
    // creates.
    if (package % 9 == 0) name = "@scope" + std::to_string(package % 5) + "/" + name;
    // Files every version of the package has; some keep their bytes across versions.
    struct Template {
      std::string path;
      long size;
      uint64_t seed;
      bool sharedAcrossVersions;
    };
    // Braced lists are evaluated from left to right, so these draws have a fixed order. As plain
    // function arguments they would not.
    std::vector<Template> templates = {{"package.json", uniform(300, 2500), mix(generator()), false},
                                       {"README.md", jsSize(3000, 1.0, 60000), mix(generator()), true},
                                       {"index.js", uniform(100, 3000), mix(generator()), true}};
    if (unit() < 0.1) templates.push_back({".npmignore", uniform(20, 200), mix(generator()), true});
    const long sources = uniform(4, 90);
    for (long source = 0; source < sources; ++source) {
      // The source number ends the stem and keeps paths unique: source 3 is "lib/de3", source 4 is
      // "lib/internal/fa4".
      const std::string stem = (source % 4 == 0 ? "lib/internal/" : "lib/") + std::string(syllables[source % 23]) +
                               std::to_string(source);
      templates.push_back({stem + ".js", jsSize(2500, 1.1, 120000), mix(generator()), unit() < 0.5});
      if (source % 3 == 0) templates.push_back({stem + ".d.ts", jsSize(900, 1.0, 30000), mix(generator()), true});
    }
    if (unit() < 0.4) {
      const long bundle = jsSize(60000, 1.0, 900000);
      templates.push_back({"dist/bundle.js", bundle, mix(generator()), false});
      templates.push_back({"dist/bundle.min.js", bundle / 3, mix(generator()), false});
      templates.push_back({"dist/bundle.min.js.map", bundle / 2, mix(generator()), false});
    }
    for (long version = 0, count2 = uniform(1, 3); version < count2; ++version) {
      PackageVersion made{name, {}};
      // Drawn for each version, so two versions of one package can have different licences.
      made.files.push_back({"LICENSE", Content{unit() < 0.7 ? mitLicence : mix(generator()), 1076, {}}});
      for (const Template& file : templates) {
        Content content{file.seed, file.size, {}};
        // Version 0 and shared files keep the template's seed and size, which makes shared files
        // exact duplicates across versions. Other files get a new seed and a size within a
        // twentieth of the old: 1000 bytes become 950 to 1050.
        if (version > 0 && !file.sharedAcrossVersions) {
          content.seed = mix(file.seed + static_cast<uint64_t>(version));
          // A new version of a file often keeps nearly its old size.
          content.size = std::max<long>(40, file.size + uniform(-file.size / 20, file.size / 20));
        }
        made.files.push_back({file.path, content});
      }
      versions.push_back(std::move(made));
    }
  }
  return versions;
}

void installPackage(const std::string& folder, const PackageVersion& version) {
  for (const PackageFile& file : version.files) {
    const std::string path = folder + "/" + file.path;
    // File paths can contain folders such as "lib/internal", so the parents are made for each
    // file.
    makeFolders(path.substr(0, path.rfind('/')));
    writeFile(path, file.content);
  }
}

void makeModules(const std::string& root) {
  const long total = 100'000;
  const std::vector<PackageVersion> versions = makePackages(1400);
  const std::string top = root + "/modules";
  makeFolders(top);
  std::vector<std::string> installed;  // package folders that can hold "deps"
  long next = 0;
  while (writtenFiles < total) {
    // The first pass takes every version once in order; after that, versions are picked at random
    // and so repeat.
    const PackageVersion& version = versions[static_cast<size_t>(next < static_cast<long>(versions.size())
                                                                     ? next
                                                                     : uniform(0, static_cast<long>(versions.size()) - 1))];
    std::string folder = top + "/" + version.name;
    // During the first pass this catches a second version of a package, whose name is already
    // taken at the top. `installed` is not empty here, because the root is new and the first
    // version always goes to the top.
    if (next >= static_cast<long>(versions.size()) || ::access(folder.c_str(), F_OK) == 0) {
      // Installed again below another package, as a dependency of it.
      const std::string& parent = installed[static_cast<size_t>(uniform(0, static_cast<long>(installed.size()) - 1))];
      folder = parent + "/deps/" + version.name;
      // The chosen parent already holds a package of that name, so this turn is skipped. Advancing
      // `next` keeps the loop moving.
      if (::access(folder.c_str(), F_OK) == 0) {
        ++next;
        continue;
      }
    }
    // Writes the whole package, so the final count can pass `total` by part of a package.
    installPackage(folder, version);
    // Nested folders are added as well, so "deps" can grow several levels deep.
    installed.push_back(folder);
    ++next;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto seed = static_cast<unsigned long>(arguments.integer("--seed", 8));
  // Equal answers mean that both modes or neither were given.
  if (arguments.has("--media") == arguments.has("--modules")) {
    arguments.usageError("give one of --media and --modules");
  }
  const bool media = arguments.has("--media");
  const std::string& folder = arguments.operands()[0];
  generator.seed(seed);
  const std::string root = folder;
  // Creates a single level, so the parent must exist. A new root also means that no earlier file
  // can collide with the exclusive creation in writeFile.
  if (::mkdir(root.c_str(), 0755) != 0) {
    std::perror(root.c_str());  // never writes into an existing folder
    return 1;
  }
  if (media) {
    makeMedia(root);
  } else {
    makeModules(root);
  }
  ::sync();
  std::printf("%ld files, %lld bytes\n", writtenFiles, writtenBytes);
  return 0;
}
