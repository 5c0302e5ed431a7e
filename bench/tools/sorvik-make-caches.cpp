// sorvik-make-caches [--seed N] [--apps N] [--files N] HOME: writes a seeded
// cache folder for the junk-scan benchmark (see the description below).

#include "ToolArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

// The defaults named in this text, 200 folders and 200,000 files, are repeated in main as
// fallbacks and have to be kept in step.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-make-caches",
    .usage = "[--seed N] [--apps N] [--files N] HOME",
    .description =
        "Writes a seeded, repeatable cache folder for the junk-scan benchmark:\n"
        "HOME/.cache holds N application folders (200 by default) sharing the\n"
        "given number of files (200,000 by default). Most are plain application\n"
        "caches (\"app-017-notes\"); a few carry the names browsers and desktop\n"
        "programs really use (\"google-chrome/Default/Cache/Cache_Data\",\n"
        "\"mozilla/firefox/<profile>/cache2\", \"thumbnails/large\", ...), so that\n"
        "every cache cleaner of a peer tool finds its own folder. Inside a folder\n"
        "the files sit two levels down, about 50 to a folder, most of them a few\n"
        "KiB. Applications are written by several threads at once; the same seed\n"
        "always gives the same tree.\n",
    .options = {{"--seed", ToolValue::amount}, {"--apps", ToolValue::count}, {"--files", ToolValue::count}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

// Where the named programs keep their cache, below HOME/.cache.
constexpr const char* knownCacheFolders[] = {
    "google-chrome/Default/Cache/Cache_Data",
    "chromium/Default/Cache/Cache_Data",
    "BraveSoftware/Brave-Browser/Default/Cache/Cache_Data",
    "microsoft-edge/Default/Cache/Cache_Data",
    "mozilla/firefox/k3x8p2qa.default-release/cache2/entries",
    "thumbnails/large",
    "vlc/art",
    "fontconfig",
    "mesa_shader_cache",
    "spotify/Data",
    "thunderbird/q1w2e3r4.default/cache2/entries",
    "evolution/mail",
    "gstreamer-1.0",
    "tracker3/files",
    "gnome-software/icons",
};

// main picks from this list by a random number modulo its length, so adding, removing or
// reordering words changes the folder names a given seed produces.
constexpr const char* words[] = {"notes", "photos", "player", "mail", "chat", "maps", "editor", "reader",
                                 "office", "paint", "music", "video", "weather", "tasks", "calendar", "games"};

// Creates each parent in turn, then the path itself: "/tmp/h/.cache" makes "/tmp", "/tmp/h" and
// "/tmp/h/.cache". The search starts at position 1 so that a leading slash doesn't yield an empty
// prefix. EEXIST is accepted because parents are usually there already; another error ends the
// program.
void makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      std::perror(prefix.c_str());
      std::exit(1);
    }
    if (slash == std::string::npos) {
      return;
    }
  }
}

// Most cache entries are a few KiB; some hold a picture or a script.
long fileSize(std::mt19937_64& generator) {
  // One draw picks the size class, a second the size within it: 85 % up to 4 KiB, 14 % up to 32
  // KiB, 1 % up to 256 KiB. A roll of 0.9, for example, falls in the middle class.
  const double roll = std::uniform_real_distribution<double>(0, 1)(generator);
  if (roll < 0.85) return std::uniform_int_distribution<long>(100, 4'096)(generator);
  if (roll < 0.99) return std::uniform_int_distribution<long>(4'097, 32'768)(generator);
  return std::uniform_int_distribution<long>(32'769, 262'144)(generator);
}

// Writes the first size bytes of one shared buffer, so size must not exceed its 262,144 bytes, the
// same figure as the upper limit in fileSize. The buffer is built once and then only read, so the
// threads can share it. A short write counts as a failure, and O_TRUNC replaces a file left by an
// earlier run.
void writeFile(const std::string& path, long size) {
  static const std::string bytes(262'144, 'c');
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0 || ::write(descriptor, bytes.data(), static_cast<size_t>(size)) != size) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(descriptor);
}

// One application folder with `files` files, two levels down.
void writeApplication(const std::string& folder, long files, uint64_t seed) {
  std::mt19937_64 generator(seed);
  constexpr long perFolder = 50;
  long written = 0;
  // Each numbered folder holds up to 8 inner folders of 50 files, 400 in all. With 420 files,
  // folder 0 is filled and 1/0 takes the last 20. All three loops test written, so no empty folder
  // is made once the share is used up.
  for (int top = 0; written < files; ++top) {
    for (int inner = 0; inner < 8 && written < files; ++inner) {
      const std::string leaf = folder + "/" + std::to_string(top) + "/" + std::to_string(inner);
      makeFolders(leaf);
      for (long index = 0; index < perFolder && written < files; ++index, ++written) {
        char name[32];
        // The name is drawn before the size, in a statement of its own, which fixes the order in
        // which the generator is used and so the tree.
        std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(generator()));
        writeFile(leaf + name, fileSize(generator));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto seed = static_cast<uint64_t>(arguments.integer("--seed", 17));
  const long applications = static_cast<long>(arguments.integer("--apps", 200));
  const long files = static_cast<long>(arguments.integer("--files", 200'000));
  const std::string& home = arguments.operands()[0];
  if (files < applications) {
    arguments.usageError("--files must be at least --apps: every application gets a file");
  }

  // Folder names and file counts first, from one generator, so that the
  // threads below cannot change the tree.
  std::mt19937_64 generator(seed);
  // With --apps 20, the first 15 folders take the known names and the rest become app-015 to
  // app-019. The index keeps those names distinct even when the same word is drawn twice.
  const long known = std::min<long>(applications, static_cast<long>(std::size(knownCacheFolders)));
  std::vector<std::string> folders;
  for (long index = 0; index < applications; ++index) {
    if (index < known) {
      folders.push_back(home + "/.cache/" + knownCacheFolders[index]);
    } else {
      char name[64];
      std::snprintf(name, sizeof name, "app-%03ld-%s", index, words[generator() % std::size(words)]);
      folders.push_back(home + "/.cache/" + name);
    }
  }
  // Uneven shares, as real caches are: weights from 1 to 10.
  std::vector<long> weights(folders.size());
  long totalWeight = 0;
  for (long& weight : weights) {
    weight = static_cast<long>(generator() % 10) + 1;
    totalWeight += weight;
  }
  std::vector<long> shares(folders.size());
  long assigned = 0;
  for (size_t index = 0; index < folders.size(); ++index) {
    // Integer division rounds down, and the floor of 1 gives even the lightest folder a file. For
    // 10 files and weights 3, 3 and 1 the shares are 4, 4 and 1.
    shares[index] = std::max<long>(1, files * weights[index] / totalWeight);
    assigned += shares[index];
  }
  // Hands the files lost to rounding to the last folder: in that example 1 is left, so it gets 2.
  // The floor can also push the sum past files, as with 11 files and weights 10, 10, 1 and 1,
  // which give 5, 5, 1 and 1; then nothing is added.
  shares.back() += std::max<long>(0, files - assigned);
  std::vector<uint64_t> seeds(folders.size());
  for (uint64_t& folderSeed : seeds) {
    folderSeed = generator();
  }

  makeFolders(home + "/.cache");
  // Hands out each folder index exactly once, so a thread that finishes a small folder moves
  // straight on to the next. Which thread gets which folder has no effect on the content, since
  // each folder has its own seed. The threads only read the three vectors, which must not change
  // until the joins below.
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  const unsigned width = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned thread = 0; thread < width; ++thread) {
    threads.emplace_back([&] {
      for (size_t index = next++; index < folders.size(); index = next++) {
        writeApplication(folders[index], shares[index], seeds[index]);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Summed from the shares rather than taken from files, because the floor of one file per folder
  // can make the two differ.
  long total = 0;
  for (const long share : shares) {
    total += share;
  }
  std::printf("applications=%zu files=%ld\n", folders.size(), total);
  return 0;
}
