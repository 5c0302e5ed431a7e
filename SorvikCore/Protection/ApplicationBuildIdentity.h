#pragma once
// How the protection scan knows a program for a build of this application,
// whichever build wrote the login entry that starts it: the installed one,
// a release or debug build, the build of another clone. The one that runs
// the scan is known by being the same file; every other build by three
// things together:
// - the file it leads to (links followed) is named as the application's
//   program ("sorvik");
// - it is a 64-bit ELF file whose note segments carry the application's
//   identity note (owner "Velmora", type 1, the application's identifier),
//   which the program is linked with (SorvikApp/App/BuildIdentityNote.cpp);
// - it and every folder above it can be changed by no account but the
//   scanning user's and the administrator's (ExecutableLocation).
// A program merely named "sorvik", or one another account could replace,
// is judged like any other program. The note is no signature: an attacker
// already running as the user could write one, as they could write any
// login entry; what it keeps out is an ordinary program under the
// application's name. Reads only; safe from any thread.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik::ApplicationBuildIdentity {

inline constexpr std::string_view programName = "sorvik";
inline constexpr std::string_view noteOwner = "Velmora";
inline constexpr uint32_t noteType = 1;
inline constexpr std::string_view applicationIdentifier = "com.velmora.sorvik";

// The note as it lies in the file: name size, description size and type
// (each 4 bytes, this machine's byte order), the owner and the identifier,
// each ended by a zero byte and padded with zeros to a multiple of 4.
std::string noteBytes();

// Whether `path` is a 64-bit ELF file of this machine's byte order that
// carries the note in one of its note segments. A file that is not a
// regular file, or whose headers point outside it, carries none.
bool carriesIdentityNote(const std::string& path);

// Whether `path` is a build of this application for `user` (all three
// conditions above).
bool isBuildOfThisApplication(const std::string& path, uid_t user);

}  // namespace sorvik::ApplicationBuildIdentity
