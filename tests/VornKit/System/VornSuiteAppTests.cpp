/*
 * Checks the fixed catalogue of suite apps and how an app's desktop entry and command-line tool
 * are found on disk. The catalogue tests hold each app against a table written out by hand,
 * including its conversion to and from text and JSON. The install tests point HOME, PATH and the
 * XDG data variables into a temporary folder, then add files step by step. Files of lower
 * precedence are mostly written first, so each new result shows that the later place wins over
 * those already filled.
 */
#include "VornKit/System/VornSuiteApp.h"

#include "support/SuiteSibling.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;
using sorvik::testing::writeScript;

// One expected app. Rows are matched to allCases by position, so a new app needs its row at the
// same index as in that list.
struct CatalogueRow {
  VornSuiteApp app;
  const char* rawValue;
  const char* symbolName;
};

// The catalogue as the suite defines it, in its order.
const CatalogueRow catalogue[] = {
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
};

TEST(VornSuiteAppTest, EverySiblingWithItsNamesInTheCatalogueOrder) {
  const auto& all = VornSuiteApp::allCases();
  // Stops the test on a length mismatch, because the loop indexes the table with positions taken
  // from the other list.
  ASSERT_EQ(all.size(), std::size(catalogue));
  std::unordered_set<VornSuiteApp> seen;
  for (size_t index = 0; index < all.size(); ++index) {
    const auto& row = catalogue[index];
    SCOPED_TRACE(row.rawValue);
    EXPECT_EQ(all[index], row.app);
    EXPECT_EQ(row.app.rawValue(), row.rawValue);
    EXPECT_EQ(row.app.id(), row.rawValue);
    EXPECT_EQ(row.app.symbolName(), row.symbolName);
    EXPECT_EQ(VornSuiteApp::fromRawValue(row.rawValue), row.app);
    // The expected identifier is built from lowercaseName, so a mistake in that method could pass
    // unnoticed here; the two literal identifiers after the loop guard against it.
    EXPECT_EQ(row.app.bundleIdentifier(), "com.velmora." + row.app.lowercaseName());
    EXPECT_EQ(VornSuiteApp::decode(row.app.encoded()), row.app);
    // The insert reports false for an app already seen, which also exercises the hash and equality
    // that unordered containers need.
    EXPECT_TRUE(seen.insert(row.app).second);
  }
  EXPECT_EQ(VornSuiteApp(VornSuiteApp::tindle).bundleIdentifier(), "com.velmora.tindle");
  EXPECT_EQ(VornSuiteApp(VornSuiteApp::sorvik).bundleIdentifier(), "com.velmora.sorvik");
  // Positions count from zero, so this is the fifth row of the table.
  EXPECT_EQ(all[4], VornSuiteApp::sorvik);
}

TEST(VornSuiteAppTest, RawValuesMatchExactly) {
  // No trimming, case folding or prefix matching is allowed, and a bundle identifier is not
  // accepted in place of a raw value.
  for (const char* text : {"tindle", "TINDLE", "Tindle ", " Tindle", "", "Tindl", "com.velmora.tindle"}) {
    EXPECT_FALSE(VornSuiteApp::fromRawValue(text)) << text;
  }
  EXPECT_EQ(VornSuiteApp::decode(nlohmann::json("Tindle")), VornSuiteApp::tindle);
  // Decoding takes a JSON string with the exact raw value and nothing else: a number is not read
  // as a position, and an array holding one valid name is not unwrapped.
  for (const auto& value : {nlohmann::json("tindle"), nlohmann::json(2), nlohmann::json(nullptr),
                            nlohmann::json::array({"Tindle"})}) {
    EXPECT_FALSE(VornSuiteApp::decode(value)) << value.dump();
  }
}

TEST(VornSuiteAppTest, ToolNamesInTheirSearchOrder) {
  using Names = std::vector<std::string>;
  // The order of the names matters as the first one found wins. Here the plain name leads, while
  // tindle and sorvik put the "-cli" form first.
  EXPECT_EQ(VornSuiteApp(VornSuiteApp::vellis).cliBinaryNames(), (Names{"vellis", "vellis-cli"}));
  // This app has an extra name that differs from its own and is tried before the other two.
  EXPECT_EQ(VornSuiteApp(VornSuiteApp::korrel).cliBinaryNames(), (Names{"korlix", "korrel-cli", "korrel"}));
  EXPECT_EQ(VornSuiteApp(VornSuiteApp::tindle).cliBinaryNames(), (Names{"tindle-cli", "tindle"}));
  EXPECT_EQ(VornSuiteApp(VornSuiteApp::sorvik).cliBinaryNames(), (Names{"sorvik-cli", "sorvik"}));
}

// A sandbox with its own data folders: the user's and two system ones.
class SuiteInstallTest : public ::testing::Test {
 protected:
  // Must stay the first member: the initialisers below build their paths from it, and since
  // members are destroyed in reverse order, it outlives them.
  TemporaryFolder folder;
  ScopedEnvironment home{"HOME", (folder / "home").string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (folder / "home/.local/share").string()};
  // A colon-separated list in order of preference, so usr/local/share is searched before
  // usr/share.
  ScopedEnvironment dataDirs{"XDG_DATA_DIRS", (folder / "usr/local/share").string() + ":" + (folder / "usr/share").string()};
  // Replaces the whole search path, so a tool installed on the machine running the tests cannot be
  // found through it.
  ScopedEnvironment path{"PATH", (folder / "path").string()};

  // Writes an entry for tindle below the given share folder and returns its path, which the tests
  // use as the expected result. The bare group header is enough for the app to count as installed.
  std::filesystem::path entry(const std::string& share, const std::string& contents = "[Desktop Entry]\n") {
    return folder.writeFile(share + "/applications/com.velmora.tindle.desktop", contents);
  }
};

// Entries are added from the lowest precedence to the highest. In the opposite order the first one
// would win throughout and the later checks would prove nothing. The same object is asked each
// time, so an earlier answer must not be kept.
TEST_F(SuiteInstallTest, TheUsersEntryComesBeforeTheSystemsAndAnyObjectCounts) {
  const VornSuiteApp tindle = VornSuiteApp::tindle;
  EXPECT_FALSE(tindle.installedURL());
  EXPECT_FALSE(tindle.isInstalled());

  // An empty folder with the entry's name counts, as any object does.
  folder.makeFolder("usr/share/applications/com.velmora.tindle.desktop");
  EXPECT_EQ(tindle.installedURL(), folder / "usr/share/applications/com.velmora.tindle.desktop");
  const auto system = entry("usr/local/share");
  EXPECT_EQ(tindle.installedURL(), system);
  const auto own = entry("home/.local/share");
  EXPECT_EQ(tindle.installedURL(), own);
  EXPECT_TRUE(tindle.isInstalled());
  // The entries on disk carry tindle's identifier, so another app must not be taken as installed
  // because of them.
  EXPECT_FALSE(VornSuiteApp(VornSuiteApp::wendrop).isInstalled());
}

TEST_F(SuiteInstallTest, ToolsAreLookedForInTheirOrder) {
  const VornSuiteApp korrel = VornSuiteApp::korrel;
  // The extra folder does not exist yet; that gives no result rather than an error.
  EXPECT_FALSE(korrel.cliExecutableURL({folder / "extra"}));
  EXPECT_FALSE(korrel.isCLIAvailable());

  // Found through PATH by the kit's locator when nowhere else.
  const auto onPath = writeScript(folder, "path/korrel", "exit 0\n");
  // Only the last of the three names, "korrel", exists at this point, so the search must go
  // through the whole list of names.
  EXPECT_EQ(korrel.cliExecutableURL(), onPath);
  EXPECT_TRUE(korrel.isCLIAvailable());

  // ~/.local/bin comes before PATH.
  const auto local = writeScript(folder, "home/.local/bin/korrel", "exit 0\n");
  EXPECT_EQ(korrel.cliExecutableURL(), local);

  // The folder of the program the installed entry runs comes before ~/.local/bin.
  writeScript(folder, "opt/korrel/korrel-app", "exit 0\n");
  // The entry's program is called korrel-app, which is not one of the tool names, so only this
  // neighbour can match in that folder.
  const auto beside = writeScript(folder, "opt/korrel/korrel-cli", "exit 0\n");
  // The program is not the first word of Exec: "env" and the assignment "LANG=C" have to be passed
  // over to reach korrel-app, whose folder is then searched. The "%U" after it is a placeholder
  // for URLs and no part of the path.
  folder.writeFile("home/.local/share/applications/com.velmora.korrel.desktop",
                   "[Desktop Entry]\nType=Application\nExec=env LANG=C " + (folder / "opt/korrel/korrel-app").string() +
                       " %U\n");
  EXPECT_EQ(korrel.cliExecutableURL(), beside);

  // An extra folder comes first of all, and in every folder the names go in
  // their order: "korlix" before "korrel-cli".
  writeScript(folder, "extra/korrel-cli", "exit 0\n");
  const auto first = writeScript(folder, "extra/korlix", "exit 0\n");
  EXPECT_EQ(korrel.cliExecutableURL({folder / "extra"}), first);
  // Extra folders apply only to the call that names them, so without one the result is again the
  // tool beside the app.
  EXPECT_EQ(korrel.cliExecutableURL(), beside);

  // Only files this user may run count.
  const auto plain = folder.writeFile("extra2/korlix", "not a program");
  ::chmod(plain.c_str(), 0644);
  // Directories usually carry execute permission, so a check of that bit alone would accept this
  // one. With korlix not executable and no korrel here, extra2 yields nothing and the search goes
  // on to opt/korrel.
  folder.makeFolder("extra2/korrel-cli");
  EXPECT_EQ(korrel.cliExecutableURL({folder / "extra2"}), beside);
}

}  // namespace
}  // namespace vorn
