#pragma once
// Builds the content of exported reports from results the caller already
// holds: five CSV tables (system junk, developer artefacts, the first level of
// the disk tree, duplicate files, large files) and the JSON audit summary. The caller
// writes the result. Stateless and pure apart from the summary's clock; safe
// from any thread. Names and paths are raw bytes and are written as UTF-8
// with every ill-formed sequence replaced.

#include "SorvikCore/Models/DevArtifact.h"
#include "SorvikCore/Models/DiskNode.h"
#include "SorvikCore/Models/DuplicateGroup.h"
#include "SorvikCore/Models/UnreadablePlace.h"
#include "SorvikCore/SystemJunk/SystemJunkItem.h"
#include "VornKit/Utilities/Date.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::CleanupReportExporter {

// Every CSV export: its header line, one line per row, each line ended by a
// line feed; text columns pass through csvField, numbers never do.
//
// The places a scan could not read follow its rows: the header gains one
// last column, "UnreadableReason" (empty on the rows found), and each place
// a row of its own with its path and reason, its figures left empty (the
// junk and developer-artefact tables name it in their Name and Project
// columns and write "unreadable" as its Category). Without such places a
// table is as it always was.
std::string exportSystemJunkCSV(const std::vector<SystemJunkItem>& items,
                                const std::vector<UnreadablePlace>& unreadable = {});
std::string exportVadUdaraCSV(const std::vector<DevArtifactItem>& artifacts,
                              const std::vector<UnreadablePlace>& unreadable = {});
// One row per direct child of `root`, in the order of its children; the
// places of `unreadable` that lie under `root` follow as above.
std::string exportDiskBreakdownCSV(const DiskNode& root, const std::vector<UnreadablePlace>& unreadable = {});
// One row per file of every group; a group's figures repeat on its rows.
std::string exportDuplicatesCSV(const std::vector<DuplicateGroup>& groups,
                                const std::vector<UnreadablePlace>& unreadable = {});

// The places the workspace's scans could not read, for the JSON summary.
struct UnreadablePlaces {
  std::vector<UnreadablePlace> systemJunk;
  std::vector<UnreadablePlace> duplicates;
  std::vector<UnreadablePlace> devArtifacts;
  std::vector<UnreadablePlace> similarPhotos;
  std::vector<UnreadablePlace> appLeftovers;  // of the application inspected
  std::vector<UnreadablePlace> orphanedLeftovers;
  std::vector<UnreadablePlace> protection;
  std::vector<UnreadablePlace> diskScan;  // of the scan whose folder is `root`
};

// The indented UTF-8 JSON audit summary with sorted keys and escaped slashes,
// stamped with `now` (whole seconds, UTC). `root` may be null. The places of
// `unreadable` are listed under "systemJunkUnreadablePlaces",
// "duplicateUnreadablePlaces", "vadUdaraUnreadablePlaces",
// "similarPhotoUnreadablePlaces", "appLeftoverUnreadablePlaces",
// "orphanedLeftoverUnreadablePlaces" and "protectionUnreadablePlaces"
// (objects of "path" and "reason"), each key present only when it has a
// place; those of the disk scan that lie under `root` under "scannedRoot"'s
// "unreadablePlaces". "vadUdaraTotalBytes" is what removing every artefact
// together frees (RemovalFigure). Throws std::runtime_error when the
// document cannot be encoded.
std::string exportJSONSummary(const DiskNode* root, const std::vector<DevArtifactItem>& devArtifacts,
                              const std::vector<DuplicateGroup>& duplicateGroups,
                              vorn::Date now = std::chrono::system_clock::now(),
                              const UnreadablePlaces& unreadable = {});

// One CSV field, quoted only when it must be: a field whose first character
// is "=", "+", "-", "@", a tab or a carriage return gets an apostrophe in
// front so that a spreadsheet never runs it as a formula. The first code
// point decides, as it does for a spreadsheet: a leading CR LF pair is
// guarded too, and so is a lead that carries a combining mark or a joiner. A
// field holding a comma, a double quote, a line feed or a carriage return is
// enclosed in double quotes with its quotes doubled.
std::string csvField(std::string_view text);

}  // namespace sorvik::CleanupReportExporter
