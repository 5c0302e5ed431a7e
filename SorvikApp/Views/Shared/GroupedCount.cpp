/*
 * Inserts the separators into the count's plain decimal text, character by character.
 */
#include "SorvikApp/Views/Shared/GroupedCount.h"

#include "VornKit/Utilities/NumberText.h"

namespace sorvik {

std::string groupedCount(int64_t count, vorn::VornLanguage language) {
  const std::string digits = vorn::number::integer(count);
  const size_t sign = (!digits.empty() && digits.front() == '-') ? 1 : 0;
  const char separator = language == vorn::VornLanguage::tr ? '.' : ',';
  std::string grouped;
  for (size_t index = 0; index < digits.size(); ++index) {
    const size_t remaining = digits.size() - index;
    // A separator precedes a digit when three, six and so on remain: 12345 breaks at index 2.
    // Comparing with sign keeps -123 whole.
    if (index > sign && remaining % 3 == 0) {
      grouped += separator;
    }
    grouped += digits[index];
  }
  return grouped;
}

}  // namespace sorvik
