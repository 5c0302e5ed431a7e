// sorvik-make-devtree [--seed N] [--projects N] FOLDER: writes seeded code
// projects for the developer-sweep comparison (see the description below).

#include "ToolArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

using sorvik::tools::ToolValue;

// Builds a repeatable set of fake projects under one folder, all drawn from a single random
// generator. main seeds the generator, then gives each project a folder, a git store and one of
// five layouts in rotation. The layout writers create folders parent first and pass their files to
// writeFile, which keeps the running totals that main prints at the end. Sizes, counts and
// optional parts come from the same sequence of draws, so adding, removing or moving one draw
// changes everything generated after it. A failed folder, file or link creation prints the system
// error and ends the run with status 1.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-make-devtree",
    .usage = "[--seed N] [--projects N] FOLDER",
    .description =
        "Writes a seeded, repeatable set of code projects for the developer-sweep\n"
        "comparison (default 50 projects, about 120,000 files), in turn:\n"
        "  - web apps: sources, \"node_modules\" with a few hundred packages, some of\n"
        "    them with their own nested \"node_modules\";\n"
        "  - Rust crates: sources, \"Cargo.toml\" and a \"target\" folder with debug\n"
        "    dependencies, build-script outputs and incremental caches;\n"
        "  - Python services: sources and a \".venv\" with site-packages;\n"
        "  - Gradle apps: sources, a \".gradle\" folder and a \"build\" output folder;\n"
        "  - Next.js apps: a web app with a \".next\" build folder as well.\n"
        "Every project has a \".git\" object store. Decoys that no rule claims: a\n"
        "Maven \"target\" without \"Cargo.toml\", a \"vendor\" without \"composer.json\",\n"
        "a \"venv\" that is not a virtual environment, \"build\" folders. Files under\n"
        "64 KiB hold real bytes; larger ones are sparse, so the tree stays cheap on\n"
        "disk. Python environments hold a symbolic link to the interpreter.\n"
        "\n"
        "Prints one line: projects=<n> files=<n> bytes=<logical bytes>.\n",
    .options = {{"--seed", ToolValue::amount}, {"--projects", ToolValue::count}},
    .minimumOperands = 1,
    .maximumOperands = 1,
};

// Shared by all the writers and seeded once in main before the first draw. The standard fixes this
// engine's output but not the distributions' algorithms, so another standard library may build a
// different tree from the same seed.
std::mt19937_64 generator;
long writtenFiles = 0;
long long writtenBytes = 0;

// Both bounds are inclusive, and low must not exceed high.
long uniform(long low, long high) { return std::uniform_int_distribution<long>(low, high)(generator); }

bool chance(double probability) { return std::uniform_real_distribution<double>(0, 1)(generator) < probability; }

// Makes one level only, so callers must create the parents first. An existing path is accepted,
// which lets the tool run into a folder that is already there.
void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Small files, a few of them large: as source, package and build files are.
long fileSize(long typical) {
  // About one file in fifty ignores `typical` and gets 256 KiB to 4 MiB.
  if (chance(0.02)) {
    return uniform(256 * 1024, 4L << 20);
  }
  // For a typical size of 6000 this gives 751 to 12000 bytes. The +1 keeps the result above zero
  // when `typical` is below 8.
  return uniform(typical / 8 + 1, typical * 2);
}

void writeFile(const std::string& path, long size) {
  static char bytes[65536];
  static bool filled = false;
  // The buffer is filled on the first call, which takes 65536 draws. It must therefore come after
  // seeding. Smaller files are all prefixes of this one buffer, so two of them with equal size
  // have equal bytes.
  if (!filled) {
    for (char& byte : bytes) {
      byte = static_cast<char>(generator());
    }
    filled = true;
  }
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  // A file of 65535 bytes is written from the buffer, while one of 65536 is only extended with
  // ftruncate and reads as zeros. Sending larger sizes to write would read past the end of the
  // buffer. A short write counts as a failure.
  const bool ok = size >= static_cast<long>(sizeof bytes)
                      ? ::ftruncate(descriptor, size) == 0
                      : ::write(descriptor, bytes, static_cast<size_t>(size)) == static_cast<ssize_t>(size);
  // close is checked as well, because some file systems report a write error only then.
  if (!ok || ::close(descriptor) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ++writtenFiles;
  // Counts the logical size, so sparse files add their full length although they take little disk
  // space.
  writtenBytes += size;
}

// `count` files named "<stem>-<n><extension>" in `folder`.
void writeFiles(const std::string& folder, long count, const char* stem, const char* extension, long typical) {
  for (long index = 0; index < count; ++index) {
    writeFile(folder + "/" + stem + "-" + std::to_string(index) + extension, fileSize(typical));
  }
}

void writeSources(const std::string& project, const char* folder, const char* extension) {
  const std::string sources = project + "/" + folder;
  makeFolder(sources);
  // The limit is drawn once in the loop header, before any file of the modules. The result is 2 to
  // 6 folders with 5 to 15 files each, so 10 to 90 sources.
  for (long module = 0, modules = uniform(2, 6); module < modules; ++module) {
    const std::string path = sources + "/module-" + std::to_string(module);
    makeFolder(path);
    writeFiles(path, uniform(5, 15), "file", extension, 6000);
  }
}

void writeGit(const std::string& project) {
  makeFolder(project + "/.git");
  writeFile(project + "/.git/HEAD", 23);
  writeFile(project + "/.git/config", 300);
  makeFolder(project + "/.git/objects");
  // Imitates git's two-digit hexadecimal object folders, counting up from 00: a count of 30 ends
  // at 1d, a count of 80 at 4f.
  for (long fanout = 0, count = uniform(30, 80); fanout < count; ++fanout) {
    // Room for the 16 hexadecimal digits of a 64-bit long and the terminator.
    char name[17];
    std::snprintf(name, sizeof name, "%02lx", fanout);
    const std::string folder = project + "/.git/objects/" + name;
    makeFolder(folder);
    writeFiles(folder, uniform(1, 5), "object", "", 3000);
  }
}

// Calls itself for nested dependencies. `depth` is 0 for packages directly in the project's
// "node_modules" and 1 for those inside another package.
void writeNodePackage(const std::string& modules, const std::string& name, int depth) {
  const std::string package = modules + "/" + name;
  makeFolder(package);
  writeFile(package + "/package.json", uniform(400, 3000));
  writeFile(package + "/README.md", uniform(500, 12000));
  if (chance(0.7)) {
    writeFile(package + "/LICENSE", 1070);
  }
  makeFolder(package + "/lib");
  writeFiles(package + "/lib", uniform(2, 14), "index", ".js", 5000);
  if (chance(0.3)) {
    makeFolder(package + "/dist");
    // Sizes here usually run from 5001 to 80000 bytes, so some bundles are real bytes and others
    // sparse.
    writeFiles(package + "/dist", uniform(1, 4), "bundle", ".min.js", 40000);
  }
  // Only depth 0 may nest, which ends the recursion after one level:
  // "package-3/node_modules/dep-0" gets no "node_modules" of its own. The depth test comes first,
  // so nested packages use no draw here.
  if (depth == 0 && chance(0.15)) {
    const std::string nested = package + "/node_modules";
    makeFolder(nested);
    for (long index = 0, count = uniform(1, 4); index < count; ++index) {
      writeNodePackage(nested, "dep-" + std::to_string(index), depth + 1);
    }
  }
}

// `next` only adds the ".next" folder at the end; the rest is common to both kinds of web app.
void writeWebApp(const std::string& project, bool next) {
  writeFile(project + "/package.json", 1500);
  writeFile(project + "/package-lock.json", uniform(100000, 600000));
  writeSources(project, "src", ".ts");
  const std::string modules = project + "/node_modules";
  makeFolder(modules);
  for (long index = 0, count = uniform(150, 400); index < count; ++index) {
    writeNodePackage(modules, "package-" + std::to_string(index), 0);
  }
  // Stays empty.
  makeFolder(modules + "/.bin");
  if (next) {
    makeFolder(project + "/.next");
    makeFolder(project + "/.next/cache");
    makeFolder(project + "/.next/cache/webpack");
    writeFiles(project + "/.next/cache/webpack", uniform(50, 150), "chunk", ".pack", 60000);
    makeFolder(project + "/.next/server");
    writeFiles(project + "/.next/server", uniform(20, 60), "page", ".js", 20000);
  }
}

void writeRustCrate(const std::string& project) {
  // This manifest beside "target" is what sets the crate apart from the decoy "target" in
  // writeGradleApp.
  writeFile(project + "/Cargo.toml", 900);
  writeFile(project + "/Cargo.lock", uniform(20000, 90000));
  writeSources(project, "src", ".rs");
  const std::string target = project + "/target";
  makeFolder(target);
  // Only the name and size are imitated; the bytes come from the shared buffer.
  writeFile(target + "/CACHEDIR.TAG", 177);
  makeFolder(target + "/debug");
  makeFolder(target + "/debug/deps");
  // The typical size gives 15001 to 240000 bytes, so most of these libraries are sparse.
  writeFiles(target + "/debug/deps", uniform(300, 900), "lib", ".rlib", 120000);
  makeFolder(target + "/debug/build");
  for (long index = 0, count = uniform(20, 60); index < count; ++index) {
    const std::string build = target + "/debug/build/crate-" + std::to_string(index);
    makeFolder(build);
    writeFiles(build, uniform(1, 6), "output", "", 2000);
  }
  makeFolder(target + "/debug/incremental");
  for (long index = 0, count = uniform(5, 20); index < count; ++index) {
    const std::string session = target + "/debug/incremental/session-" + std::to_string(index);
    makeFolder(session);
    writeFiles(session, uniform(5, 20), "query", ".bin", 30000);
  }
}

void writePythonService(const std::string& project) {
  writeFile(project + "/requirements.txt", 600);
  writeSources(project, "app", ".py");
  const std::string venv = project + "/.venv";
  makeFolder(venv);
  // Marks ".venv" as a real environment; the decoy "venv" at the end of this method has no such
  // file.
  writeFile(venv + "/pyvenv.cfg", 200);
  makeFolder(venv + "/bin");
  writeFiles(venv + "/bin", uniform(5, 20), "script", "", 300);
  writeFile(venv + "/bin/activate", 2200);
  // The link is made even if the interpreter is not installed, since symlink does not check its
  // target. It fails when the name already exists, so this step needs a project folder without an
  // earlier link.
  if (::symlink("/usr/bin/python3", (venv + "/bin/python").c_str()) != 0) {
    std::perror("symlink");
    std::exit(1);
  }
  const std::string packages = venv + "/lib/python3.11/site-packages";
  // makeFolder does not create parents, so the path is built level by level down to `packages`.
  makeFolder(venv + "/lib");
  makeFolder(venv + "/lib/python3.11");
  makeFolder(packages);
  for (long index = 0, count = uniform(40, 120); index < count; ++index) {
    const std::string package = packages + "/package_" + std::to_string(index);
    makeFolder(package);
    writeFiles(package, uniform(5, 40), "module", ".py", 7000);
    makeFolder(package + "/__pycache__");
    writeFiles(package + "/__pycache__", uniform(3, 20), "module", ".pyc", 9000);
  }
  // A folder called "venv" that holds no environment.
  makeFolder(project + "/venv");
  writeFiles(project + "/venv", 3, "note", ".txt", 1000);
}

void writeGradleApp(const std::string& project) {
  writeFile(project + "/build.gradle", 2500);
  writeFile(project + "/settings.gradle", 200);
  writeSources(project, "src", ".java");
  const std::string gradle = project + "/.gradle";
  makeFolder(gradle);
  makeFolder(gradle + "/8.5");
  for (const char* folder : {"fileHashes", "executionHistory", "checksums", "vcsMetadata"}) {
    const std::string path = gradle + "/8.5/" + folder;
    makeFolder(path);
    writeFiles(path, uniform(1, 8), "store", ".bin", 200000);
  }
  makeFolder(gradle + "/buildOutputCleanup");
  writeFiles(gradle + "/buildOutputCleanup", 2, "cache", ".properties", 100);
  // The build output: no rule claims a bare "build".
  const std::string build = project + "/build";
  makeFolder(build);
  // Four folders with 5 to 20 parts of 5 to 40 files give between 100 and 3200 class files.
  for (const char* folder : {"classes", "intermediates", "tmp", "generated"}) {
    const std::string path = build + "/" + folder;
    makeFolder(path);
    for (long index = 0, count = uniform(5, 20); index < count; ++index) {
      const std::string inner = path + "/part-" + std::to_string(index);
      makeFolder(inner);
      writeFiles(inner, uniform(5, 40), "item", ".class", 4000);
    }
  }
  // A Maven-style "target" and a "vendor" of nobody's: both walked.
  makeFolder(project + "/target");
  // No "Cargo.toml" is written in this project, which makes this "target" a decoy.
  makeFolder(project + "/target/classes");
  writeFiles(project + "/target/classes", 10, "Main", ".class", 3000);
  makeFolder(project + "/vendor");
  writeFiles(project + "/vendor", 4, "third-party", ".jar", 50000);
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const auto seed = static_cast<unsigned long>(arguments.integer("--seed", 18));
  const auto projects = static_cast<unsigned long>(arguments.integer("--projects", 50));
  // Index 0 relies on the syntax asking for exactly one operand.
  const std::string& folder = arguments.operands()[0];
  generator.seed(seed);
  makeFolder(folder);
  for (unsigned long index = 0; index < projects; ++index) {
    // The order must match the switch below: index 7 gives 7 % 5 = 2, so the project is
    // "service-7" and gets the Python layout.
    const char* kinds[] = {"web", "crate", "service", "android", "next"};
    const std::string project = folder + "/" + kinds[index % 5] + "-" + std::to_string(index);
    makeFolder(project);
    writeGit(project);
    switch (index % 5) {
      case 0:
        writeWebApp(project, false);
        break;
      case 1:
        writeRustCrate(project);
        break;
      case 2:
        writePythonService(project);
        break;
      case 3:
        writeGradleApp(project);
        break;
      default:
        writeWebApp(project, true);
        break;
    }
  }
  std::printf("projects=%lu files=%ld bytes=%lld\n", projects, writtenFiles, writtenBytes);
  return 0;
}
