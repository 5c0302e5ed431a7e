#pragma once
// The architecture of a Linux executable from its ELF header's machine field
// (e_machine): x86 and x86-64 are Intel, AArch64 is ARM64, everything else
// (another machine, a script, a file too short or not ELF) is unknown. An
// ELF file holds a single architecture, so there are never non-native
// slices. Reads at most the first 64 bytes; never fails; stateless and
// safe from any thread.

#include "SorvikCore/Uninstaller/AppBinaryArchitecture.h"

#include <string>
#include <string_view>

namespace sorvik::ElfArchitectureReader {

MachOInspectionResult inspectBinary(const std::string& executablePath);

MachOInspectionResult inspectHeader(std::string_view bytes);

// The architecture a machine name stands for, as Flatpak names the folder
// of a deployment ("x86_64", "i386", "aarch64"); unknown for others.
AppBinaryArchitecture architectureForMachineName(std::string_view machine);

}  // namespace sorvik::ElfArchitectureReader
