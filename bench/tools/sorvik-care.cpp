// sorvik-care [--workspace FOLDER] [HOME]: a smart-care check of this
// machine as a read-only command-line tool (see the description below).

#include "SorvikCore/SmartCare/SmartCareEngine.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "ToolArguments.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <variant>

namespace {

using sorvik::tools::ToolValue;

// "--workspace" takes text and has no default here: main tells a missing option from a given one
// with has(). HOME may be left out, so only a maximum of operands is set.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-care",
    .usage = "[--workspace FOLDER] [HOME]",
    .description =
        "Runs a smart-care check of this machine for HOME (by default $HOME): the five engines at once\n"
        "(security and privacy, performance, applications with their orphaned leftovers, system junk,\n"
        "developer artefacts, the last in FOLDER when one is given), printing one \"pillar=…\" line per\n"
        "engine as it ends, then the health score's four parts and a closing line\n"
        "\"score=… grade=… seconds=…\". It only reads: nothing is ever deleted or changed. Exits 1,\n"
        "scoring nothing, when HOME or FOLDER cannot be listed; names on standard error what the scans\n"
        "could not read and exits 1 after the score; 2 on a usage error.\n",
    .options = {{"--workspace", ToolValue::text}},
    .maximumOperands = 1,
};

// int64_t is plain long on some platforms, while %lld needs long long; the cast keeps format and
// argument matched.
long long number(int64_t value) { return static_cast<long long>(value); }

// The result is a variant and get_if gives null for each type it does not hold, so at most one
// branch runs. A new alternative would compile without a branch here and print nothing.
void printUpdate(const sorvik::SmartCarePillarUpdate& update) {
  using namespace sorvik;
  if (const auto* protection = std::get_if<ProtectionScanReport>(&update.result)) {
    std::printf("pillar=protection threats=%zu highRisk=%lld extensions=%zu privacyTraces=%zu privacyBytes=%lld "
                "securityScore=%d\n",
                protection->threats.size(), number(protection->highRiskCount()), protection->browserExtensions.size(),
                protection->privacyTraces.size(), number(protection->totalPrivacyBytes()), protection->securityScore);
  } else if (const auto* performance = std::get_if<PerformanceAuditReport>(&update.result)) {
    const MemoryTelemetrySnapshot& memory = performance->memory;
    // rawValue's text is copied into a std::string because %s needs a terminating zero. The
    // temporary lives until the printf call is over.
    std::printf("pillar=performance pressure=%s usedBytes=%lld totalBytes=%lld swapUsedBytes=%lld startupItems=%zu "
                "enabledThirdParty=%lld snapshots=%zu\n",
                std::string(rawValue(memory.pressure)).c_str(), number(memory.usedBytes), number(memory.totalBytes),
                number(memory.swapUsedBytes), performance->startupAgents.size(),
                number(performance->enabledThirdPartyAgentsCount()), performance->localSnapshots.size());
  } else if (const auto* applications = std::get_if<SmartCareApplications>(&update.result)) {
    // The orphans' sizes are added up here: two orphans of 300 and 200 bytes give orphans=2
    // orphanBytes=500, and an empty list gives 0.
    int64_t orphanBytes = 0;
    for (const OrphanedLeftoverItem& orphan : applications->orphanedLeftovers) {
      orphanBytes += orphan.sizeBytes;
    }
    std::printf("pillar=applications apps=%zu orphans=%zu orphanBytes=%lld\n", applications->installedApps.size(),
                applications->orphanedLeftovers.size(), number(orphanBytes));
  } else if (const auto* junk = std::get_if<SystemJunkScanReport>(&update.result)) {
    std::printf("pillar=systemJunk items=%zu bytes=%lld safeBytes=%lld\n", junk->items.size(),
                number(junk->totalBytes()), number(junk->safeBytes()));
  } else if (const auto* artefacts = std::get_if<DevArtifactScanResult>(&update.result)) {
    // Adds what can be reclaimed from each item, the same figure sorvik-devsweep totals.
    int64_t bytes = 0;
    for (const DevArtifactItem& item : artefacts->items) {
      bytes += item.reclaimableBytes;
    }
    std::printf("pillar=devArtifacts items=%zu bytes=%lld\n", artefacts->items.size(), number(bytes));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  // Stays empty without the option; it then skips the folder check below and reaches the engine as
  // no workspace.
  std::optional<std::string> workspace;
  if (arguments.has("--workspace")) {
    workspace = arguments.text("--workspace");
  }
  const std::string home =
      arguments.operands().empty() ? vorn::homeDirectory().string() : arguments.operands()[0];
  // A score of a home that is not there would look like a clean machine.
  if (!arguments.checkFolder(home) || (workspace && !arguments.checkFolder(*workspace))) {
    return 1;
  }

  // The callback below holds this by reference, so it is declared before the scan and must outlive
  // it.
  std::mutex output;
  const sorvik::SmartCareEngine engine(home);
  // The pillar lines appear through the callback while this call runs; the health and score lines
  // need the returned report. Main prints those without the lock, which counts on no update
  // arriving once runFullScan has returned.
  const sorvik::SmartCareReport report = engine.runFullScan(
      workspace, sorvik::DevArtifactCacheSelection::all(), vorn::VornLanguage::en, {}, [&](const sorvik::SmartCarePillarUpdate& update) {
        // Engines may end at the same moment on different threads. The lock covers both the line
        // and its flush, so updates come out one after another.
        const std::lock_guard lock(output);
        printUpdate(update);
        // Without the flush, a reader on a pipe would get the pillar lines in one block at the end
        // instead of as each engine finishes.
        std::fflush(stdout);
      });
  const sorvik::SmartCareHealthBreakdown& health = report.health;
  std::printf("health storage=%d security=%d performance=%d appHygiene=%d\n", health.storageScore,
              health.securityScore, health.performanceScore, health.appHygieneScore);
  // The seconds come from the report, not from a clock in this tool, so the folder checks before
  // the scan are not timed here.
  std::printf("score=%d grade=%s seconds=%.3f\n", health.overallScore, health.gradeLabel().c_str(),
              report.durationSeconds);
  // The score stands, but it was reached without what the scans could not read.
  bool readWhole = true;
  // The loop runs over pointers, so none of the four lists is copied. A list of unreadable places
  // added to the report later must be added here too, or it would neither be named nor change the
  // exit status.
  for (const std::vector<sorvik::UnreadablePlace>* places :
       {&report.systemJunk.unreadablePlaces, &report.protection.unreadablePlaces, &report.devArtifactUnreadablePlaces,
        &report.orphanUnreadablePlaces}) {
    for (const sorvik::UnreadablePlace& place : *places) {
      arguments.report(place.path, place.reason);
      readWhole = false;
    }
  }
  // Status 1 here still comes with a printed score, unlike the early return for a folder that
  // cannot be listed.
  return readWhole ? 0 : 1;
}
