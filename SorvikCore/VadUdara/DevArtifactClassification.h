#pragma once
// Whether one folder met by the developer-artefact detector is an artefact,
// and of which kind. Two forms with the same rules in the same order: one
// for a folder listed on disk, which may look inside it, and one for a node
// of a finished scan tree, which looks at the node's children instead. The
// first rule whose folder name matches decides; when its condition fails the
// folder is no artefact. Names are compared exactly (case-sensitive, whole
// name). Internal to SorvikCore/VadUdara; safe from any thread.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskNode.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::DevArtifactClassification {

// Whether a name stands beside the folder, in the same parent (files and
// folders alike, the folder itself included).
using SiblingLookup = std::function<bool(std::string_view name)>;

// Folders the detector neither classifies nor enters: version-control
// folders and application bundles.
bool isSkippedFolderName(std::string_view name);

// A folder named `name` at `folderPath`, listed in the folder `parentPath`.
// Probes inside the folder follow links, like any existence test.
std::optional<DevArtifactKind> classifyDirectory(std::string_view name, const std::string& folderPath,
                                                 std::string_view parentPath, const SiblingLookup& hasSibling);

// A folder node whose parent node is named `parentName`. Never touches the
// disk: a marker file the tree lacks does not count.
std::optional<DevArtifactKind> classifyDiskNode(const DiskNode& node, std::string_view parentName,
                                                const SiblingLookup& hasSibling);

}  // namespace sorvik::DevArtifactClassification
