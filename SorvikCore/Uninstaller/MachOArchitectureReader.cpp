/*
 * Classifies an executable by the processor types its Mach-O header names. A bundle is resolved to
 * its executable, that to its first bytes, and those to a result; the leading magic number picks
 * the universal or thin layout and the byte order of every later field. Each step that finds
 * nothing usable ends in the same unknown result, so callers need no error path.
 */
#include "SorvikCore/Uninstaller/MachOArchitectureReader.h"

#include "SorvikCore/Uninstaller/BundleInfoPlist.h"
#include "SorvikCore/Uninstaller/QuietFileReader.h"
#include "VornKit/Utilities/PathText.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sorvik::MachOArchitectureReader {
namespace {

constexpr size_t headerBytes = 4096;
constexpr uint32_t mostUniversalEntries = 16;
constexpr size_t universalEntrySize = 20;

constexpr uint32_t cpuTypeX86 = 7;
constexpr uint32_t cpuTypeX86_64 = 0x01000007;
constexpr uint32_t cpuTypeArm64 = 0x0100000C;
constexpr uint32_t cpuTypeArm64_32 = 0x0200000C;

// Needs four bytes from `at`; the callers check that. The bytes CA FE BA BE give 0xCAFEBABE read
// big-endian and 0xBEBAFECA read little-endian.
uint32_t word(std::string_view bytes, size_t at, bool bigEndian) {
  uint32_t value = 0;
  for (size_t index = 0; index < 4; ++index) {
    const auto byte = static_cast<uint8_t>(bytes[at + index]);
    value |= static_cast<uint32_t>(byte) << (bigEndian ? 8 * (3 - index) : 8 * index);
  }
  return value;
}

bool isIntel(uint32_t cpuType) { return cpuType == cpuTypeX86 || cpuType == cpuTypeX86_64; }

MachOInspectionResult unknown() { return {AppBinaryArchitecture::unknown, 0}; }

MachOInspectionResult classifyUniversal(std::string_view bytes, bool bigEndian) {
  const uint32_t count = word(bytes, 4, bigEndian);
  if (count == 0) {
    return unknown();
  }
  bool intelSeen = false;
  bool appleSiliconSeen = false;
  int64_t nonNativeBytes = 0;
  // The count comes from the file, so it is capped before it drives the loop. Sizes are 32-bit
  // values summed in 64 bits, so 16 of them cannot overflow.
  for (uint32_t index = 0; index < std::min(count, mostUniversalEntries); ++index) {
    const size_t entry = 8 + universalEntrySize * index;
    // A header cut short ends the loop; the entries already read still decide the result.
    if (entry + universalEntrySize > bytes.size()) {
      break;
    }
    const uint32_t cpuType = word(bytes, entry, bigEndian);
    const int64_t size = word(bytes, entry + 12, bigEndian);
    if (isIntel(cpuType)) {
      intelSeen = true;
      nonNativeBytes += size;
    } else if (cpuType == cpuTypeArm64) {
      appleSiliconSeen = true;
    } else if (cpuType == cpuTypeArm64_32) {
      // A watch's 32-bit slice: Apple silicon, yet no Mac runs it.
      appleSiliconSeen = true;
      nonNativeBytes += size;
    } else {
      // Another processor type adds to the bytes but sets neither flag, so a file of such slices
      // alone stays unknown.
      nonNativeBytes += size;
    }
  }
  // Only this case reports bytes: an Intel slice of 5,000,000 beside an arm64 slice of 4,000,000
  // gives universal with 5,000,000. Without both kinds the sum is discarded.
  if (appleSiliconSeen && intelSeen) {
    return {AppBinaryArchitecture::universal, nonNativeBytes};
  }
  if (appleSiliconSeen) {
    return {AppBinaryArchitecture::appleSilicon, 0};
  }
  if (intelSeen) {
    return {AppBinaryArchitecture::intel, 0};
  }
  return unknown();
}

MachOInspectionResult classifyThin(std::string_view bytes, bool bigEndian) {
  const uint32_t cpuType = word(bytes, 4, bigEndian);
  if (isIntel(cpuType)) {
    return {AppBinaryArchitecture::intel, 0};
  }
  if (cpuType == cpuTypeArm64 || cpuType == cpuTypeArm64_32) {
    return {AppBinaryArchitecture::appleSilicon, 0};
  }
  return unknown();
}

}  // namespace

MachOInspectionResult inspectHeader(std::string_view bytes) {
  bytes = bytes.substr(0, headerBytes);
  // Both layouts read a second word at offset 4, the slice count or the processor type, so eight
  // bytes are the least either can use.
  if (bytes.size() < 8) {
    return unknown();
  }
  // The magic is always read little-endian, so a constant that looks reversed marks a file stored
  // big-endian.
  switch (word(bytes, 0, false)) {
    case 0xBEBAFECA:  // CA FE BA BE: a universal header as stored
      return classifyUniversal(bytes, true);
    case 0xCAFEBABE:
      return classifyUniversal(bytes, false);
    case 0xFEEDFACE:
    case 0xFEEDFACF:
      return classifyThin(bytes, false);
    case 0xCEFAEDFE:
    case 0xCFFAEDFE:
      return classifyThin(bytes, true);
    default:
      return unknown();
  }
}

MachOInspectionResult inspectBinary(const std::string& executablePath) {
  // The head may be shorter than asked for; the size checks in inspectHeader and classifyUniversal
  // cover that.
  const std::optional<std::string> head = QuietFileReader::readHead(executablePath, headerBytes);
  return head ? inspectHeader(*head) : unknown();
}

MachOInspectionResult inspectAppBundle(const std::string& bundlePath) {
  const std::optional<PropertyList> list = BundleInfoPlist::read(bundlePath);
  if (!list) {
    return unknown();
  }
  const std::optional<std::string> executable = list->text("CFBundleExecutable");
  if (!executable || executable->empty()) {
    return unknown();
  }
  return inspectBinary(vorn::appendingPathComponent(bundlePath, "Contents/MacOS/" + *executable));
}

}  // namespace sorvik::MachOArchitectureReader
