#pragma once
// One row of the unified model list: a model the user can pick, whether the
// maker's managed model on the shared credits, a catalogue model (hosted or
// local) or a model found on the user's local Ollama or LM Studio server,
// with what the row shows and what choosing it writes into the chat
// configuration. A plain value; safe from any thread.
//
// The filter asks the row's category flag first, then looks for the query,
// trimmed and lower-cased, inside the row's name, API model id, vendor,
// provider, summary and tags, each lower-cased on its own (a query never
// matches across two fields).

#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIModelFilterCategory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct VornUnifiedModelRowItem {
  std::string id;
  std::string apiModelId;
  std::string displayName;
  std::string providerId;
  std::string vendor;
  bool isVelmoraManaged = false;
  bool isManagedAutoRouter = false;
  bool isLocal = false;
  bool isInstalledLocally = false;
  int64_t contextWindow = 0;
  std::optional<VornAIModelPricing> pricing;
  std::optional<double> minRamGb;
  std::optional<double> recommendedRamGb;
  std::optional<int64_t> localSizeBytes;
  VornAIRamFit ramFit = VornAIRamFit::cloud;
  bool supportsVision = false;
  bool supportsReasoning = false;
  bool supportsTools = false;
  std::string summaryText;
  std::vector<std::string> tags;
  int64_t sortPriority = 0;
  std::optional<std::string> ollamaTag;

  // Whether the row passes the category's chip alone.
  bool passes(VornAIModelFilterCategory category) const;
  bool matches(VornAIModelFilterCategory category, std::string_view query) const;

  friend bool operator==(const VornUnifiedModelRowItem&, const VornUnifiedModelRowItem&) = default;
};

// The searchable fields of one row, lower-cased once, so that a list of many
// rows is filtered on every keystroke without lower-casing them again. Gives
// the same answers as VornUnifiedModelRowItem::matches.
class VornUnifiedModelRowSearchText {
 public:
  explicit VornUnifiedModelRowSearchText(const VornUnifiedModelRowItem& row);

  // The query as matches() compares it: trimmed and lower-cased.
  static std::string preparedQuery(std::string_view query);
  // `preparedQuery` must come from preparedQuery(); an empty one matches.
  bool contains(std::string_view preparedQuery) const;

 private:
  std::vector<std::string> fields_;
};

}  // namespace vorn
