/*
 * Hands path standardising to vorn::absolutePath, adding no check of its own.
 */
#include "SorvikCore/Duplicates/DuplicateFilePaths.h"

#include "VornKit/Utilities/ResolvedPath.h"

namespace sorvik::duplicates_detail {

std::string standardizedFilePath(std::string_view path) { return vorn::absolutePath(path); }

}  // namespace sorvik::duplicates_detail
