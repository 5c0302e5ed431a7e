#pragma once
// The folders (and files) the application and its kit keep among the
// user's folders, named in one place. Every part that writes there takes
// its path from ownFolderPath, and the protected-path guard reads the whole
// list (allOwnFolders), so no folder the application writes is left for
// another road (the Trash, a leftover) to take away while it runs. They lie
// in the suite's "Velmora" folders of the XDG base folders and of the
// runtime folder; each path is worked out from the environment when asked
// for. Safe from any thread.

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace vorn {

enum class OwnFolder {
  // The suite's folders: they hold the applications' own folders and the
  // suite's shared ones. Only the folders themselves are ours: a sibling
  // application's folder inside is that application's.
  suiteData,           // <data home>/Velmora
  suiteConfiguration,  // <config home>/Velmora
  suiteCache,          // <cache home>/Velmora
  // An application's own (named by the caller): its stores and logs, its
  // settings.
  applicationData,           // <data home>/Velmora/<application>
  applicationConfiguration,  // <config home>/Velmora/<application>
  // Shared by the suite's applications.
  localizations,   // <data home>/Velmora/Localizations: language packs
  suiteTelemetry,  // <data home>/Velmora/SuiteTelemetry: live status, tiles, command mailboxes
  aiModels,        // <data home>/Velmora/AI: the model registry's catalogue
  // The account file: in the folder $VELMORA_ACCOUNT_DIR (else
  // $BRANNICK_ACCOUNT_DIR) names, else <data home>/Velmora/account.json.
  accountFile,
  earlierAccountFolder,     // <data home>/Velmora/Account: an earlier version's account file
  olderSiblingAccountFile,  // <data home>/com.brannick.brannick/account.json: the older sibling's mirror
  // What lives only while a program runs (the single-instance slots, the
  // chores' hand-off folders): $XDG_RUNTIME_DIR/Velmora, else
  // runtimeWithoutSession.
  runtime,
  runtimeWithoutSession,  // <cache home>/Velmora/instances
};

// Every kind: the list the guard reads.
inline constexpr std::array allOwnFolders{
    OwnFolder::suiteData,
    OwnFolder::suiteConfiguration,
    OwnFolder::suiteCache,
    OwnFolder::applicationData,
    OwnFolder::applicationConfiguration,
    OwnFolder::localizations,
    OwnFolder::suiteTelemetry,
    OwnFolder::aiModels,
    OwnFolder::accountFile,
    OwnFolder::earlierAccountFolder,
    OwnFolder::olderSiblingAccountFile,
    OwnFolder::runtime,
    OwnFolder::runtimeWithoutSession,
};

inline constexpr const char* accountFileName = "account.json";

// Where `folder` lies now. `applicationName` names the application of the
// application's own kinds; empty, the running one (applicationName()).
std::filesystem::path ownFolderPath(OwnFolder folder, std::string_view applicationName = {});

// Whether what lies inside the place is ours too (false for the suite's
// folders, see above).
bool ownsContents(OwnFolder folder);

// The folder $VELMORA_ACCOUNT_DIR, else $BRANNICK_ACCOUNT_DIR, names for
// the account file, when one of them is set and not blank (a blank first
// one does not fall through), as written.
std::optional<std::filesystem::path> chosenAccountFolder();

// A private folder of ours (the runtime folder, say) opened to make files
// in: made user-only where missing (the folders above it as the umask
// says), never a link, this user's and closed to everyone else. An invalid
// descriptor with `error` set otherwise (EPERM for one that is not private).
UniqueDescriptor openPrivateFolder(const std::filesystem::path& folder, std::error_code& error);

}  // namespace vorn
