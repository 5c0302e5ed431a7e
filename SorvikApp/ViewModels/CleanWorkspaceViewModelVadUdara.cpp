#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"

#include <algorithm>
#include <map>
#include <utility>

namespace sorvik {

void CleanWorkspaceViewModel::rebuildVadUdaraDisplayCaches() {
  const std::vector<DevArtifactItem>& artifacts = devArtifacts.get();
  const IgnoredPathMatcher ignored(ignoredPaths.get());
  const std::optional<DevArtifactKind> kindFilter = devKindFilter.get();
  const int64_t minimumAge = devMinAgeDays.get();

  DevKindCounts counts;
  std::vector<DevArtifactItem> listed;
  listed.reserve(artifacts.size());
  RemovalTally total;  // what removing the listed artefacts together frees
  RemovalTally all;    // and all of them not ignored
  size_t allCount = 0;
  for (const DevArtifactItem& item : artifacts) {
    if (ignored.isIgnored(item.url)) {
      continue;
    }
    counts[item.kind] += 1;
    all.add(item.blocks);
    ++allCount;
    const bool ofKind = !kindFilter || *kindFilter == item.kind;
    const bool oldEnough = minimumAge < 1 || item.daysSinceModified >= minimumAge;
    if (ofKind && oldEnough) {
      listed.push_back(item);
      total.add(item.blocks);
    }
  }

  // Sections in the kinds' declaration order, then largest total first: the
  // stable sort leaves sections of equal totals in kind order.
  std::map<DevArtifactKind, std::vector<DevArtifactItem>> grouped;
  for (const DevArtifactItem& item : listed) {
    grouped[item.kind].push_back(item);
  }
  std::vector<DevKindSection> sections;
  sections.reserve(grouped.size());
  for (auto& [kind, items] : grouped) {
    sections.push_back(DevKindSection::make(kind, std::move(items)));
  }
  std::stable_sort(sections.begin(), sections.end(), [](const DevKindSection& left, const DevKindSection& right) {
    return left.totalBytes > right.totalBytes;
  });

  // Before the fields: what they tell of reads it.
  devSweepOfAll_ = DevSweepFigure{allCount, all.bytes()};
  cachedDevKindCounts.set(std::move(counts));
  cachedFilteredDevArtifacts.set(std::move(listed));
  cachedTotalDevReclaimableBytes.set(total.bytes());
  cachedDevSections.set(std::move(sections));
}

}  // namespace sorvik
