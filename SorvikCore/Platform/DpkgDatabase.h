#pragma once
// Reading the package database of a Debian system (`<root>/var/lib/dpkg`):
// which packages are installed with their file lists and recorded MD5 sums,
// the diversions, the configuration files, and the path filters of
// `<root>/etc/dpkg`. Parsers are pure; readers only read files and never run
// dpkg. Paths are raw bytes, absolute ("/usr/bin/ls"). Safe from any thread.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik::DpkgDatabase {

struct ChecksumRecord {
  std::string md5;   // 32 lowercase hexadecimal digits
  std::string path;  // absolute

  friend bool operator==(const ChecksumRecord&, const ChecksumRecord&) = default;
};

// "<md5>  <path>" lines of a ".md5sums" file; a leading "./" of the path is
// dropped and "/" put in front. Lines of another shape are skipped.
std::vector<ChecksumRecord> parseChecksums(std::string_view text);

// One absolute path per line of a ".list" file; empty lines skipped.
std::vector<std::string> parseFileList(std::string_view text);

// The same two, one line at a time, for a reader that keeps no list of its
// own (a package's files can be tens of thousands): `visit` sees each listed
// path, and each recorded sum with its absolute path, as parsed above.
void forEachListedPath(std::string_view text, const std::function<void(std::string_view path)>& visit);
// The same for a ".list" file, read in pieces of a fixed size rather than
// whole (one package's list can be several MiB). False when the file can't
// be read; the paths before a failed read have been visited.
bool forEachListedPathInFile(const std::string& listFile, const std::function<void(std::string_view path)>& visit);
void forEachChecksum(std::string_view text,
                     const std::function<void(std::string_view md5, const std::string& path)>& visit);

struct Diversion {
  std::string from;     // the path the package ships
  std::string to;       // where the diverted file really lies
  std::string package;  // who diverts it; ":" for a local diversion

  friend bool operator==(const Diversion&, const Diversion&) = default;
};

// The "diversions" file: three lines per diversion.
std::vector<Diversion> parseDiversions(std::string_view text);

// The paths listed under "Conffiles:" anywhere in a "status" file.
std::set<std::string> parseConffiles(std::string_view statusText);

// dpkg's path-exclude and path-include options, in the order dpkg reads
// them; the last pattern that matches a path decides (fnmatch, "*" also
// matching "/").
class PathFilter {
 public:
  void add(bool include, std::string pattern) { rules_.emplace_back(include, std::move(pattern)); }
  bool excludes(const std::string& path) const;
  bool empty() const { return rules_.empty(); }

 private:
  std::vector<std::pair<bool, std::string>> rules_;
};

// The options of one dpkg configuration text ("path-exclude=/usr/share/doc/*").
void addPathFilters(std::string_view configText, PathFilter& filter);
// `<root>/etc/dpkg/dpkg.cfg.d/*` (names of letters, digits, "-" and "_", in
// name order), then `<root>/etc/dpkg/dpkg.cfg`.
PathFilter readPathFilters(const std::string& root);

struct InstalledPackage {
  std::string name;  // as the file names give it: "bash", "libc6:amd64"
  std::string listFile;
  std::optional<std::string> checksumFile;  // nothing when the package records no sums
};

// `<root>/var/lib/dpkg`.
std::string adminDirectory(const std::string& root);

// Every package with a ".list" file in `<admin>/info`, by name.
std::vector<InstalledPackage> installedPackages(const std::string& adminDirectory);

}  // namespace sorvik::DpkgDatabase
