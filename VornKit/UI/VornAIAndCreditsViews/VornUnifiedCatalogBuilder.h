#pragma once
// Merges the three sources of models the user can pick into one sorted list
// without duplicates: the maker's three managed models (always first, each
// taking the catalogue's figures when the catalogue knows it), models a local
// server reported that the catalogue does not know, and every catalogue model
// (marked installed when a local server holds it). Rows sort by priority,
// then by name in the user's order of names (case ignored); rows equal in
// both keep the order in which they were made. Pure computation on the
// values handed in, apart from one reading of the machine's memory; safe
// from any thread.

#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include <cstdint>
#include <vector>

namespace vorn::VornUnifiedCatalogBuilder {

// Reads this machine's physical memory (VornPhysicalMemory) once.
std::vector<VornUnifiedModelRowItem> buildRows(const VornAIModelCatalogDocument& document,
                                               const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
                                               VornLanguage language);

// The same for a machine with `physicalMemoryBytes` of memory.
std::vector<VornUnifiedModelRowItem> buildRows(const VornAIModelCatalogDocument& document,
                                               const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
                                               VornLanguage language, uint64_t physicalMemoryBytes);

// Memory in GB as the catalogue's RAM figures count it: bytes / 2^30.
double hostRamGB(uint64_t physicalMemoryBytes);

}  // namespace vorn::VornUnifiedCatalogBuilder
