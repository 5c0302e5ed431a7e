#pragma once
// The sibling applications of the suite that take commands or publish live
// status: 49 cases, this application (`sorvik`) among them so that it can
// name itself as a command's sender. Each has a display name (its raw value,
// also what mailboxes and tiles carry), a bundle identifier
// ("com.velmora.<lower-case name>", also its application id on Linux), a
// symbol, where it is installed, whether it runs, how to bring it to the
// user, and where its command-line tool is.
//
// On Linux an installed sibling is a desktop entry "<bundle identifier>.desktop"
// in the applications folder of the user's data home, then of each
// $XDG_DATA_DIRS folder; a running one holds its bundle identifier on the
// session bus as a process of this user (see SessionApplications). Every
// member computes its answer at each call; nothing is cached. Safe from any
// thread.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class VornSuiteApp {
 public:
  // Declaration order is the order of allCases().
  enum Case : uint8_t {
    wendrop, tindle, vastrel, gorlan, sorvik, sevrin, quenby, rilmor, mirkel, fenwold,
    lesvane, korrel, dresk, yarrick, parvex, tarvel, mestral, grenlo, ilvane, noxley,
    jestrin, harvick, lirwen, kestril, jandor, nimbrel, ostwin, pellar, lunder, ebrisk,
    kalvern, xandril, yestral, orvane, plessor, quiltan, rusken, tolvar, selvor, zelbin,
    umbrin, vellis, quorrin, wistrel, xerrin, yonvel, zandry, arkenn, arvessa,
  };
  static constexpr size_t caseCount = 49;

  constexpr VornSuiteApp(Case value) : case_(value) {}  // NOLINT: a sibling is its case
  constexpr operator Case() const { return case_; }     // NOLINT: allows switch and ==

  static const std::array<VornSuiteApp, caseCount>& allCases();
  // Exact and case-sensitive: "Tindle" gives tindle, "tindle" nothing.
  static std::optional<VornSuiteApp> fromRawValue(std::string_view rawValue);

  // The display name, "Tindle"; also the sibling's identity (`id`).
  std::string_view rawValue() const;
  std::string_view id() const { return rawValue(); }
  // "tindle": mailbox, notification, tool and tile names are made from it.
  std::string lowercaseName() const;
  // "com.velmora.tindle".
  std::string bundleIdentifier() const;
  std::string_view symbolName() const;

  // The sibling's desktop entry: the first of "<data home>/applications/
  // <bundle identifier>.desktop" and the same under each $XDG_DATA_DIRS
  // folder where anything (of any kind) exists; nothing checks its contents.
  std::optional<std::filesystem::path> installedURL() const;
  bool isInstalled() const { return installedURL().has_value(); }
  // A process of this user holds the bundle identifier (any letter case) on
  // the session bus. False without a session bus.
  bool isRunning() const;
  // Brings the sibling to the user: a running one is asked to come forward
  // (true whether or not it does); otherwise the installed one is started
  // and activated (true once asked); false when it is neither.
  bool launch() const;
  // Starts the installed sibling, activated when `activates` (only a D-Bus
  // activatable entry can be started without coming forward). False when it
  // is not installed or could not be asked to start.
  bool openInstalled(bool activates) const;

  // Tried in this order: "vellis", "vellis-cli" for vellis; "korlix",
  // "korrel-cli", "korrel" for korrel; else "<lower>-cli", "<lower>".
  std::vector<std::string> cliBinaryNames() const;
  // The sibling's tool: each name in each extra folder; each name beside the
  // program the installed entry runs (when its Exec names an absolute
  // path); each name in ~/.local/bin; then the kit's tool locator for each
  // name. Only regular files this user may execute count.
  std::optional<std::filesystem::path> cliExecutableURL(
      const std::vector<std::filesystem::path>& extraSearchDirectories = {}) const;
  bool isCLIAvailable() const { return cliExecutableURL().has_value(); }

  // Encoded as its raw value; decoding anything else gives nothing.
  nlohmann::json encoded() const;
  static std::optional<VornSuiteApp> decode(const nlohmann::json& value);

 private:
  Case case_;
};

}  // namespace vorn

template <>
struct std::hash<vorn::VornSuiteApp> {
  size_t operator()(vorn::VornSuiteApp app) const noexcept { return std::hash<std::string_view>{}(app.rawValue()); }
};
