#pragma once
// Paths in the form a file URL gives them: absolute (a relative path is
// taken from the working folder) and standardised. Internal to
// SorvikCore/Duplicates.

#include <string>
#include <string_view>

namespace sorvik::duplicates_detail {

std::string standardizedFilePath(std::string_view path);

}  // namespace sorvik::duplicates_detail
