#pragma once
// Tells from the header of a Mach-O executable whether it runs natively on
// Apple silicon, is universal (Apple silicon and Intel), Intel-only or
// cannot be classified, and how many bytes of a universal file belong to
// slices that are not native. Reads at most the first 4096 bytes and at
// most 16 entries of a universal header; the slices themselves are never
// read and nothing is ever changed. Never fails: every problem gives
// `unknown` with 0 bytes. Stateless; safe from any thread.

#include "SorvikCore/Uninstaller/AppBinaryArchitecture.h"

#include <string>
#include <string_view>

namespace sorvik::MachOArchitectureReader {

// The bundle's main executable: "Contents/MacOS/" + the property list's
// "CFBundleExecutable" (used untrimmed).
MachOInspectionResult inspectAppBundle(const std::string& bundlePath);

MachOInspectionResult inspectBinary(const std::string& executablePath);

// The classification of a header already read (at most 4096 bytes count).
MachOInspectionResult inspectHeader(std::string_view bytes);

}  // namespace sorvik::MachOArchitectureReader
