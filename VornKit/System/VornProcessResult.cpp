/*
 * Makes the captured output readable as text and leaves the raw bytes unchanged.
 */
#include "VornKit/System/VornProcessResult.h"

#include "VornKit/Utilities/UnicodeText.h"

namespace vorn {

std::string VornProcessResult::stdoutString() const { return unicode::displayText(stdout); }

std::string VornProcessResult::stderrString() const { return unicode::displayText(stderr); }

}  // namespace vorn
