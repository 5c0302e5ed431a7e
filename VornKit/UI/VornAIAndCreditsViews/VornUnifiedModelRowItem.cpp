/*
 * Decides which rows a filter chip and a search text let through. matches answers for a single
 * row, while the search text class keeps lower-cased copies for repeated queries. Both prepare the
 * query in the same way and look for it as a plain substring.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornUnifiedModelRowItem.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {

bool VornUnifiedModelRowItem::passes(VornAIModelFilterCategory category) const {
  switch (category) {
    case VornAIModelFilterCategory::all:
      return true;
    case VornAIModelFilterCategory::velmora:
      return isVelmoraManaged;
    case VornAIModelFilterCategory::cloud:
      return !isLocal;
    case VornAIModelFilterCategory::local:
      return isLocal;
    case VornAIModelFilterCategory::installed:
      return isInstalledLocally;
    case VornAIModelFilterCategory::reasoning:
      return supportsReasoning;
    case VornAIModelFilterCategory::vision:
      return supportsVision;
  }
  // Reached only by a value outside the enumerators, which then shows no row.
  return false;
}

bool VornUnifiedModelRowItem::matches(VornAIModelFilterCategory category, std::string_view query) const {
  if (!passes(category)) {
    return false;
  }
  const std::string needle = VornUnifiedModelRowSearchText::preparedQuery(query);
  if (needle.empty()) {
    return true;
  }
  // Lower-cases the field anew on each call, which is why the cheap category test comes first.
  const auto holds = [&needle](std::string_view field) {
    return unicode::lowercased(field).find(needle) != std::string::npos;
  };
  if (holds(displayName) || holds(apiModelId) || holds(vendor) || holds(providerId) || holds(summaryText)) {
    return true;
  }
  for (const std::string& tag : tags) {
    if (holds(tag)) {
      return true;
    }
  }
  return false;
}

VornUnifiedModelRowSearchText::VornUnifiedModelRowSearchText(const VornUnifiedModelRowItem& row) {
  fields_.reserve(5 + row.tags.size());
  // These are the five fields that matches looks at; a field added in one place must be added in
  // the other, or the two answer differently.
  for (const std::string* field : {&row.displayName, &row.apiModelId, &row.vendor, &row.providerId, &row.summaryText}) {
    fields_.push_back(unicode::lowercased(*field));
  }
  for (const std::string& tag : row.tags) {
    fields_.push_back(unicode::lowercased(tag));
  }
}

std::string VornUnifiedModelRowSearchText::preparedQuery(std::string_view query) {
  // "  GPT " becomes "gpt", and a query of blanks alone becomes empty and so excludes nothing.
  return unicode::lowercased(unicode::trimmingWhitespace(query));
}

bool VornUnifiedModelRowSearchText::contains(std::string_view preparedQuery) const {
  if (preparedQuery.empty()) {
    return true;
  }
  for (const std::string& field : fields_) {
    if (field.find(preparedQuery) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace vorn
