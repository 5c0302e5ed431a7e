/*
 * Judges a program's processor from the start of its file, or from a machine name where a
 * deployment folder already gives one. inspectBinary fetches the head of the file and passes it to
 * inspectHeader, which works on bytes alone and so can be used without a file. Whatever cannot be
 * decided ends as unknown, not as an error.
 */
#include "SorvikCore/Uninstaller/ElfArchitectureReader.h"

#include "SorvikCore/Uninstaller/QuietFileReader.h"

#include <elf.h>

#include <cstdint>
#include <optional>

namespace sorvik::ElfArchitectureReader {
namespace {

constexpr size_t headerBytes = 64;

MachOInspectionResult resultFor(AppBinaryArchitecture architecture) { return {architecture, 0}; }

}  // namespace

MachOInspectionResult inspectHeader(std::string_view bytes) {
  // The machine field fills bytes 18 and 19, so 20 bytes are the least that the indexing below may
  // touch.
  if (bytes.size() < 20 || bytes.substr(0, 4) != std::string_view(ELFMAG, SELFMAG)) {
    return resultFor(AppBinaryArchitecture::unknown);
  }
  // Widened through uint8_t because char may be signed: AArch64 is 183, stored as B7 00 in a
  // little-endian file, and a sign-extended B7 would spoil the combined value.
  const auto low = static_cast<uint8_t>(bytes[18]);
  const auto high = static_cast<uint8_t>(bytes[19]);
  uint16_t machine = 0;
  // The header states its own byte order, so the two bytes are joined by that and not by the order
  // of the machine running this code.
  switch (static_cast<uint8_t>(bytes[EI_DATA])) {
    case ELFDATA2LSB:
      machine = static_cast<uint16_t>(low | (high << 8));
      break;
    case ELFDATA2MSB:
      machine = static_cast<uint16_t>((low << 8) | high);
      break;
    default:
      return resultFor(AppBinaryArchitecture::unknown);
  }
  switch (machine) {
    case EM_386:
    case EM_X86_64:
      return resultFor(AppBinaryArchitecture::intel);
    case EM_AARCH64:
      return resultFor(AppBinaryArchitecture::arm64);
    default:
      return resultFor(AppBinaryArchitecture::unknown);
  }
}

MachOInspectionResult inspectBinary(const std::string& executablePath) {
  const std::optional<std::string> head = QuietFileReader::readHead(executablePath, headerBytes);
  return head ? inspectHeader(*head) : resultFor(AppBinaryArchitecture::unknown);
}

AppBinaryArchitecture architectureForMachineName(std::string_view machine) {
  if (machine == "x86_64" || machine == "i386" || machine == "i686") {
    return AppBinaryArchitecture::intel;
  }
  if (machine == "aarch64") {
    return AppBinaryArchitecture::arm64;
  }
  return AppBinaryArchitecture::unknown;
}

}  // namespace sorvik::ElfArchitectureReader
