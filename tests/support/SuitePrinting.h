/*
 * Overloads of PrintTo, which GoogleTest finds by argument-dependent lookup, so they have to stay
 * in the namespace of the types they print.
 */
#pragma once
// How the suite's values appear in test failure messages.

#include "VornKit/System/VornSuiteCLIBridge.h"
#include "VornKit/System/VornSuiteCommandEnvelope.h"
#include "VornKit/System/VornSuiteCommandResult.h"

#include <ostream>

namespace vorn {

inline void PrintTo(const VornSuiteCommandTransport& transport, std::ostream* out) {
  // There is no default, so a kind without a case prints nothing, and the compiler can warn about
  // it.
  switch (transport.kind) {
    case VornSuiteCommandTransport::Kind::cli: *out << "cli(" << transport.binaryName << ")"; return;
    case VornSuiteCommandTransport::Kind::liveDaemonSilentIPC: *out << "liveDaemonSilentIPC"; return;
    case VornSuiteCommandTransport::Kind::guiLaunch: *out << "guiLaunch"; return;
    case VornSuiteCommandTransport::Kind::unavailable: *out << "unavailable"; return;
  }
}

inline void PrintTo(const VornSuiteCommandResult& result, std::ostream* out) {
  *out << "{succeeded " << result.succeeded << ", exit " << result.exitCode << ", stdout \"" << result.stdout
       << "\", stderr \"" << result.stderr << "\", ";
  PrintTo(result.transport, out);
  *out << ", summary \"" << result.summary << "\"}";
}

inline void PrintTo(const VornSuiteCLIInvocation& invocation, std::ostream* out) {
  *out << invocation.targetApp.rawValue() << ":";
  // The quotes keep empty arguments and spaces visible: the arguments open and a b print as "open"
  // "a b". Quotes inside an argument are not escaped.
  for (const auto& argument : invocation.arguments) {
    *out << " \"" << argument << "\"";
  }
}

inline void PrintTo(const VornSuiteCommandEnvelope& envelope, std::ostream* out) { *out << envelope.encodedText(); }

}  // namespace vorn
