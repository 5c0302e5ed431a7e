/*
 * Answers questions about a sibling application from one compile-time table and from the live
 * system. The case is an index into the table, the lower-cased raw value gives the bundle
 * identifier, and that identifier leads both to the desktop entry on disk and to the name looked
 * up on the session bus. Launching prefers a running sibling to its installed entry. The search
 * for a command-line tool reads the same entry to learn which folder the sibling's program lives
 * in.
 */
#include "VornKit/System/VornSuiteApp.h"

#include "VornKit/Platform/DesktopEntry.h"
#include "VornKit/Platform/DesktopEntryFile.h"
#include "VornKit/Platform/SessionApplications.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/System/VornBinaryLocator.h"
#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/FileText.h"

#include <nlohmann/json.hpp>

#include <utility>

#include <sys/stat.h>

namespace vorn {
namespace {

// The value repeats the row's own position: the compile-time check below needs it to prove the
// order, and fromRawValue() uses it to get from a matching row back to the case.
struct AppRow {
  VornSuiteApp::Case value;
  std::string_view rawValue;
  std::string_view symbolName;
};

// A raw value is more than a label. Changing "Tindle" would also change the desktop entry looked
// for (com.velmora.tindle.desktop), the bus name, the default tool names and the encoded JSON, so
// values already stored would no longer decode.
constexpr std::array<AppRow, VornSuiteApp::caseCount> rows{{
    {VornSuiteApp::wendrop, "Wendrop", "xmark.octagon.fill"},
    {VornSuiteApp::tindle, "Tindle", "memorychip.fill"},
    {VornSuiteApp::vastrel, "Vastrel", "waveform.path.ecg"},
    {VornSuiteApp::gorlan, "Gorlan", "antenna.radiowaves.left.and.right"},
    {VornSuiteApp::sorvik, "Sorvik", "sparkles"},
    {VornSuiteApp::sevrin, "Sevrin", "cup.and.saucer.fill"},
    {VornSuiteApp::quenby, "Quenby", "timer"},
    {VornSuiteApp::rilmor, "Rilmor", "checklist.checked"},
    {VornSuiteApp::mirkel, "Mirkel", "paperplane.fill"},
    {VornSuiteApp::fenwold, "Fenwold", "arrow.left.arrow.right.circle.fill"},
    {VornSuiteApp::lesvane, "Lesvane", "arrow.down.circle.fill"},
    {VornSuiteApp::korrel, "Korrel", "arrow.down.to.line.circle.fill"},
    {VornSuiteApp::dresk, "Dresk", "camera.aperture"},
    {VornSuiteApp::yarrick, "Yarrick", "bolt.batteryblock.fill"},
    {VornSuiteApp::parvex, "Parvex", "rectangle.topthird.inset.filled"},
    {VornSuiteApp::tarvel, "Tarvel", "slider.horizontal.2.square.on.square"},
    {VornSuiteApp::mestral, "Mestral", "waveform.and.mic"},
    {VornSuiteApp::grenlo, "Grenlo", "play.rectangle.on.rectangle.fill"},
    {VornSuiteApp::ilvane, "Ilvane", "network.badge.shield.half.filled"},
    {VornSuiteApp::noxley, "Noxley", "terminal.fill"},
    {VornSuiteApp::jestrin, "Jestrin", "shield.lefthalf.filled"},
    {VornSuiteApp::harvick, "Harvick", "lock.shield.fill"},
    {VornSuiteApp::lirwen, "Lirwen", "point.3.connected.trianglepath.dotted"},
    {VornSuiteApp::kestril, "Kestril", "magnifyingglass.circle.fill"},
    {VornSuiteApp::jandor, "Jandor", "book.pages.fill"},
    {VornSuiteApp::nimbrel, "Nimbrel", "waveform.path"},
    {VornSuiteApp::ostwin, "Ostwin", "scribble.variable"},
    {VornSuiteApp::pellar, "Pellar", "ruler.fill"},
    {VornSuiteApp::lunder, "Lunder", "music.note.list"},
    {VornSuiteApp::ebrisk, "Ebrisk", "iphone.and.arrow.forward"},
    {VornSuiteApp::kalvern, "Kalvern", "slider.horizontal.3"},
    {VornSuiteApp::xandril, "Xandril", "brain.head.profile"},
    {VornSuiteApp::yestral, "Yestral", "envelope.badge.shield.half.filled.fill"},
    {VornSuiteApp::orvane, "Orvane", "cylinder.split.1x2.fill"},
    {VornSuiteApp::plessor, "Plessor", "server.rack"},
    {VornSuiteApp::quiltan, "Quiltan", "key.viewfinder"},
    {VornSuiteApp::rusken, "Rusken", "shippingbox.fill"},
    {VornSuiteApp::tolvar, "Tolvar", "arrow.triangle.branch"},
    {VornSuiteApp::selvor, "Selvor", "externaldrive.fill.badge.checkmark"},
    {VornSuiteApp::zelbin, "Zelbin", "tablecells.fill"},
    {VornSuiteApp::umbrin, "Umbrin", "checkerboard.shield"},
    {VornSuiteApp::vellis, "Vellis", "desktopcomputer.and.macbook"},
    {VornSuiteApp::quorrin, "Quorrin", "camera.filters"},
    {VornSuiteApp::wistrel, "Wistrel", "iphone.gen3.radiowaves.left.and.right"},
    {VornSuiteApp::xerrin, "Xerrin", "externaldrive.badge.timemachine"},
    {VornSuiteApp::yonvel, "Yonvel", "stethoscope"},
    {VornSuiteApp::zandry, "Zandry", "checkmark.shield.fill"},
    {VornSuiteApp::arkenn, "Arkenn", "folder.fill.badge.gearshape"},
    {VornSuiteApp::arvessa, "Arvessa", "externaldrive.badge.checkmark"},
}};

// rawValue() and symbolName() index the table by case without searching, so a misplaced row would
// give one sibling another's name. A missing row fails too: the array's tail is zero-filled, so
// index 48 would hold value 0. The loop covers caseCount rows, which is why a new case needs both
// a row and a higher caseCount.
constexpr bool rowsFollowTheCases() {
  for (size_t index = 0; index < rows.size(); ++index) {
    if (static_cast<size_t>(rows[index].value) != index) {
      return false;
    }
  }
  return true;
}
static_assert(rowsFollowTheCases(), "one row per case, in declaration order");

bool somethingExistsAt(const std::filesystem::path& path) {
  struct stat status {};
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as
  // existing. Any failure, a folder that may not be searched included, reads as nothing there.
  return ::lstat(path.c_str(), &status) == 0;
}

// The folder of the program an installed entry runs, when its Exec line
// names it by an absolute path: a sibling's tools are shipped beside it.
std::optional<std::filesystem::path> programFolder(const std::filesystem::path& entry) {
  // Filled by the read but not passed on: an entry that cannot be read only means one folder fewer
  // for the caller to search.
  std::error_code error;
  const auto contents = readWholeFile(entry, error, DesktopEntry::largestFileBytes);
  if (!contents) {
    return std::nullopt;
  }
  const auto exec = DesktopEntryFile(*contents).value("Exec");
  if (!exec) {
    return std::nullopt;
  }
  // The escapes of the desktop entry value are undone before the command line is taken apart,
  // because the quoting inside Exec is a second layer beneath them.
  const std::filesystem::path program = DesktopEntry::execProgram(unescapedDesktopValue(*exec));
  // "/opt/tindle/tindle" gives "/opt/tindle"; a bare "tindle" says nothing about its folder and is
  // turned down, as is an empty program.
  if (!program.is_absolute() || !program.has_parent_path()) {
    return std::nullopt;
  }
  return program.parent_path();
}

}  // namespace

const std::array<VornSuiteApp, VornSuiteApp::caseCount>& VornSuiteApp::allCases() {
  // The class has no default constructor, so the array cannot be created empty and filled in a
  // loop; the index pack constructs all elements in place. The static is initialised once, even
  // with several threads calling, and the returned reference stays valid.
  static const auto cases = []<size_t... index>(std::index_sequence<index...>) {
    return std::array<VornSuiteApp, caseCount>{{VornSuiteApp(rows[index].value)...}};
  }(std::make_index_sequence<caseCount>());
  return cases;
}

std::optional<VornSuiteApp> VornSuiteApp::fromRawValue(std::string_view rawValue) {
  for (const auto& row : rows) {
    if (row.rawValue == rawValue) {
      return VornSuiteApp(row.value);
    }
  }
  return std::nullopt;
}

// The index is not checked: it relies on case_ being a declared case. The view points at a string
// literal and so outlives this object.
std::string_view VornSuiteApp::rawValue() const { return rows[case_].rawValue; }

std::string VornSuiteApp::lowercaseName() const { return ascii::lowercased(rawValue()); }

std::string VornSuiteApp::bundleIdentifier() const { return "com.velmora." + lowercaseName(); }

std::string_view VornSuiteApp::symbolName() const { return rows[case_].symbolName; }

std::optional<std::filesystem::path> VornSuiteApp::installedURL() const {
  const std::string entryName = bundleIdentifier() + ".desktop";
  // The user's own folder goes first, so an entry there hides a system-wide one of the same name.
  // The first hit ends the search, even if it later proves unreadable.
  std::vector<std::filesystem::path> candidates{dataHomeDirectory() / "applications" / entryName};
  for (const auto& folder : dataDirectories()) {
    candidates.push_back(folder / "applications" / entryName);
  }
  for (const auto& candidate : candidates) {
    if (somethingExistsAt(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool VornSuiteApp::isRunning() const { return SessionApplications::runningBusName(bundleIdentifier()).has_value(); }

bool VornSuiteApp::launch() const {
  // The bus name that was found is passed on, not the bundle identifier, since the two may differ
  // in letter case.
  if (const auto running = SessionApplications::runningBusName(bundleIdentifier())) {
    SessionApplications::activate(*running);
    return true;
  }
  return openInstalled(true);
}

bool VornSuiteApp::openInstalled(bool activates) const {
  const auto entry = installedURL();
  // Without an entry the right-hand side is not evaluated, so nothing is asked to start.
  return entry && SessionApplications::launchDesktopEntry(*entry, activates);
}

std::vector<std::string> VornSuiteApp::cliBinaryNames() const {
  switch (case_) {
    case vellis: return {"vellis", "vellis-cli"};
    case korrel: return {"korlix", "korrel-cli", "korrel"};
    default: {
      const std::string lower = lowercaseName();
      return {lower + "-cli", lower};
    }
  }
}

std::optional<std::filesystem::path> VornSuiteApp::cliExecutableURL(
    const std::vector<std::filesystem::path>& extraSearchDirectories) const {
  const auto names = cliBinaryNames();
  std::vector<std::filesystem::path> folders = extraSearchDirectories;
  // A sibling without a usable entry is not given up: the remaining places are still searched.
  if (const auto entry = installedURL()) {
    if (const auto folder = programFolder(*entry)) {
      folders.push_back(*folder);
    }
  }
  folders.push_back(homeDirectory() / ".local" / "bin");
  // The folder outranks the name: a plain "tindle" in an extra folder wins over "tindle-cli" in
  // ~/.local/bin. Within one folder the order of the names decides.
  for (const auto& folder : folders) {
    for (const auto& name : names) {
      if (VornBinaryLocator::isExecutableFile(folder / name)) {
        return folder / name;
      }
    }
  }
  // Here the name outranks the place: the locator is asked about the second name only when it has
  // found nothing for the first.
  for (const auto& name : names) {
    if (auto found = VornBinaryLocator::locate(name)) {
      return found;
    }
  }
  return std::nullopt;
}

nlohmann::json VornSuiteApp::encoded() const { return std::string(rawValue()); }

std::optional<VornSuiteApp> VornSuiteApp::decode(const nlohmann::json& value) {
  // get_ref throws when the value is not a string, so the type is tested first; null, a number or
  // an object then gives nothing, just like an unknown name.
  if (!value.is_string()) {
    return std::nullopt;
  }
  return fromRawValue(value.get_ref<const std::string&>());
}

}  // namespace vorn
