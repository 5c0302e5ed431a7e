/*
 * Pins down how Mach-O and ELF binaries are sorted into processor architectures, and how those
 * architectures are shown and stored as text. Header tests feed byte strings built by the fixtures
 * straight to inspectHeader, while the file tests go through inspectBinary or inspectAppBundle on
 * files in a temporary folder or on the running program itself. Both readers return the same
 * result type: an architecture plus the bytes of slices that are not native. Input that cannot be
 * classified is expected to come back as unknown with 0 bytes, not as an exception.
 */
#include "SorvikCore/Uninstaller/ElfArchitectureReader.h"
#include "SorvikCore/Uninstaller/MachOArchitectureReader.h"

#include "AppFixtures.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace sorvik {
namespace {

using namespace sorvik::testing;
using Arch = AppBinaryArchitecture;

TEST(MachOArchitectureReaderTest, ClassifiesHeadersByTheirSlices) {
  // The arm64 slice sits at index 16, and the expected result is intel, so a 17th entry must not
  // influence the outcome even though the header announces 20.
  std::vector<Slice> twenty(20, Slice{cpuX86_64, 100});
  twenty[16] = Slice{cpuArm64, 100};  // the 17th entry
  struct Case {
    const char* label;
    std::string bytes;
    // The second value is nonzero only for universal results and adds up each slice except arm64.
    // For example, arm64_32 with x86_64 gives 3000 + 7000 = 10000: arm64_32 counts as Apple
    // silicon for the architecture, yet its bytes still count as non-native. A PowerPC slice is
    // added as well: 20 + 300 = 320.
    MachOInspectionResult expected;
  } cases[] = {
      {"arm64 and x86_64", universalHeader({{cpuArm64, 5000}, {cpuX86_64, 7000}}), {Arch::universal, 7000}},
      {"arm64 and arm64_32", universalHeader({{cpuArm64, 5000}, {cpuArm64_32, 3000}}), {Arch::appleSilicon, 0}},
      {"arm64_32 and x86_64", universalHeader({{cpuArm64_32, 3000}, {cpuX86_64, 7000}}), {Arch::universal, 10000}},
      {"x86_64 and i386", universalHeader({{cpuX86_64, 7000}, {cpuX86, 2000}}), {Arch::intel, 0}},
      {"PowerPC only", universalHeader({{cpuPowerPC, 7000}}), {Arch::unknown, 0}},
      {"arm64, PowerPC and x86_64", universalHeader({{cpuArm64, 1}, {cpuPowerPC, 20}, {cpuX86_64, 300}}),
       {Arch::universal, 320}},
      {"arm64 as the 17th of 20 entries", universalHeader(twenty), {Arch::intel, 0}},
      {"no entries", universalHeader({}), {Arch::unknown, 0}},
      {"byte-swapped universal header", universalHeader({{cpuArm64, 5000}, {cpuX86_64, 7000}}, true),
       {Arch::universal, 7000}},
      {"sizes above 2 GiB stay unsigned", universalHeader({{cpuArm64, 1}, {cpuX86_64, 0xFFFFFFF0}}),
       {Arch::universal, 0xFFFFFFF0}},
      {"thin arm64", thinHeader(cpuArm64), {Arch::appleSilicon, 0}},
      {"thin arm64_32", thinHeader(cpuArm64_32), {Arch::appleSilicon, 0}},
      {"thin x86_64", thinHeader(cpuX86_64), {Arch::intel, 0}},
      {"thin x86_64, byte-swapped", thinHeader(cpuX86_64, true), {Arch::intel, 0}},
      {"thin PowerPC", thinHeader(cpuPowerPC), {Arch::unknown, 0}},
      {"7 bytes", thinHeader(cpuArm64).substr(0, 7), {Arch::unknown, 0}},
      {"64-bit universal magic CAFEBABF", std::string("\xCA\xFE\xBA\xBF\0\0\0\1", 8) + std::string(40, '\0'),
       {Arch::unknown, 0}},
      {"an ELF file", elfHeader(EM_X86_64), {Arch::unknown, 0}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(MachOArchitectureReader::inspectHeader(test.bytes), test.expected) << test.label;
  }
}

TEST(MachOArchitectureReaderTest, ReadsOnlyTheEntriesInsideTheFirstBytes) {
  // 30 bytes announcing two entries: the first (bytes 8-27) is whole.
  const std::string cutShort = universalHeader({{cpuX86_64, 7000}, {cpuArm64, 5000}}).substr(0, 30);
  // The header takes 8 bytes and each entry 20, so only 2 bytes of the arm64 entry remain. Were it
  // counted, the result would be universal with 7000. The parentheses around the expected value
  // keep the macro from splitting it at the comma.
  EXPECT_EQ(MachOArchitectureReader::inspectHeader(cutShort), (MachOInspectionResult{Arch::intel, 0}));

  // Entries beyond the first 4096 bytes are never seen, however many the
  // header announces.
  std::vector<Slice> many(300, Slice{cpuX86_64, 1});
  // This entry starts at byte 8 + 250 * 20 = 5008, past the 4096 that are read.
  many[250] = Slice{cpuArm64, 1};
  TemporaryFolder folder;
  const auto file = folder.writeFile("big", universalHeader(many, false, 16) + std::string(8192, '\0'));
  EXPECT_EQ(MachOArchitectureReader::inspectBinary(file.string()), (MachOInspectionResult{Arch::intel, 0}));
}

TEST(MachOArchitectureReaderTest, FindsTheMainExecutableOfABundle) {
  TemporaryFolder folder;
  const std::string fat = universalHeader({{cpuArm64, 5000}, {cpuX86_64, 7000}});
  struct Case {
    const char* label;
    std::map<std::string, std::string> keys;
    // The "no executable name" case still supplies a universal binary, so its unknown result must
    // come from the absent key.
    std::optional<std::string> executable;
    MachOInspectionResult expected;
  } cases[] = {
      {"universal", {{"CFBundleExecutable", "Tool"}}, fat, {Arch::universal, 7000}},
      {"name with a blank, used untrimmed", {{"CFBundleExecutable", "My Tool "}}, thinHeader(cpuArm64),
       {Arch::appleSilicon, 0}},
      {"empty executable name", {{"CFBundleExecutable", ""}}, std::nullopt, {Arch::unknown, 0}},
      {"no executable name", {{"CFBundleIdentifier", "com.example.tool"}}, fat, {Arch::unknown, 0}},
      {"executable missing", {{"CFBundleExecutable", "Tool"}}, std::nullopt, {Arch::unknown, 0}},
  };
  int number = 0;
  for (const Case& test : cases) {
    // The counter gives each case a bundle folder of its own (app1.app, app2.app and so on), so
    // files from one case cannot satisfy the next.
    const auto bundle = writeBundle(folder, "app" + std::to_string(++number) + ".app", test.keys, test.executable);
    EXPECT_EQ(MachOArchitectureReader::inspectAppBundle(bundle.string()), test.expected) << test.label;
  }

  // Well-formed XML, but the root is an array instead of a dictionary, so there is no key to look
  // up.
  folder.writeFile("array.app/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
  EXPECT_EQ(MachOArchitectureReader::inspectAppBundle((folder / "array.app").string()),
            (MachOInspectionResult{Arch::unknown, 0}));
  EXPECT_EQ(MachOArchitectureReader::inspectAppBundle((folder / "missing.app").string()),
            (MachOInspectionResult{Arch::unknown, 0}));
}

// Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so a
// plain blocking open would hang the whole test run.
TEST(MachOArchitectureReaderTest, NeverWaitsOnAFifo) {
  TemporaryFolder folder;
  const auto fifo = folder / "Tool";
  // Stops the test if the FIFO was not created, as the check below would then no longer be about a
  // FIFO.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(MachOArchitectureReader::inspectBinary(fifo.string()), (MachOInspectionResult{Arch::unknown, 0}));
}

// The machine field occupies bytes 18 and 19 of an ELF header, so the 19-byte case cuts it in
// half. The big-endian case requires the field to be read in the byte order the header declares.
TEST(ElfArchitectureReaderTest, TakesTheMachineField) {
  struct Case {
    const char* label;
    std::string bytes;
    Arch expected;
  } cases[] = {
      {"x86-64", elfHeader(EM_X86_64), Arch::intel},
      {"32-bit x86", elfHeader(EM_386, false, false), Arch::intel},
      {"AArch64", elfHeader(EM_AARCH64), Arch::arm64},
      {"AArch64, big-endian", elfHeader(EM_AARCH64, true), Arch::arm64},
      {"RISC-V", elfHeader(EM_RISCV), Arch::unknown},
      {"a shell script", "#!/bin/sh\nexec tool \"$@\"\n", Arch::unknown},
      {"19 bytes", elfHeader(EM_X86_64).substr(0, 19), Arch::unknown},
      {"a Mach-O file", thinHeader(cpuX86_64), Arch::unknown},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(ElfArchitectureReader::inspectHeader(test.bytes), (MachOInspectionResult{test.expected, 0}))
        << test.label;
  }
}

TEST(ElfArchitectureReaderTest, ReadsThisVeryProgramAsTheMachineItRunsOn) {
  utsname system{};
  ASSERT_EQ(::uname(&system), 0);
  const Arch machine = ElfArchitectureReader::architectureForMachineName(system.machine);
  // Without this skip, a machine the reader has no name for would compare unknown with unknown and
  // prove nothing.
  if (machine == Arch::unknown) {
    GTEST_SKIP() << "no architecture for " << system.machine;
  }
  // The link /proc/self/exe leads to the running test program, so its header is compared with what
  // the kernel reports through uname.
  EXPECT_EQ(ElfArchitectureReader::inspectBinary("/proc/self/exe").architecture, machine);
}

TEST(AppBinaryArchitectureTest, BadgesAndRawValues) {
  using vorn::VornLanguage;
  EXPECT_EQ(badgeText(Arch::universal, VornLanguage::tr), "Evrensel");
  EXPECT_EQ(badgeText(Arch::universal, VornLanguage::en), "Universal");
  // Apart from universal, the badges are the same in both languages.
  for (const VornLanguage language : {VornLanguage(VornLanguage::en), VornLanguage(VornLanguage::tr)}) {
    EXPECT_EQ(badgeText(Arch::unknown, language), "—");
    EXPECT_EQ(badgeText(Arch::appleSilicon, language), "Apple Silicon");
    EXPECT_EQ(badgeText(Arch::intel, language), "Intel x86_64");
    EXPECT_EQ(badgeText(Arch::arm64, language), "ARM64");
  }
  // Each raw value must convert back to the architecture it came from.
  for (const Arch architecture : allAppBinaryArchitectures()) {
    EXPECT_EQ(appBinaryArchitectureFromRawValue(rawValue(architecture)), architecture);
  }
  // The English badge text is not accepted as a raw value.
  EXPECT_EQ(appBinaryArchitectureFromRawValue("Universal"), std::nullopt);
  EXPECT_EQ(accentHex(Arch::appleSilicon), 0x47E6C1u);
  // A negative byte count given to the constructor becomes 0.
  EXPECT_EQ(MachOInspectionResult(Arch::universal, -5).nonNativeSliceBytes, 0);
}

}  // namespace
}  // namespace sorvik
