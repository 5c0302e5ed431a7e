#pragma once
// A path as a JSON store writes it. JSON text is UTF-8, but a path is raw
// bytes: a path that is not valid UTF-8 is written as the mark "bytes:"
// followed by the path with "%" and every byte from 0x80 up percent-encoded
// ("/Music/caf\xE9" → "bytes:/Music/caf%E9"), losing nothing; a path in
// UTF-8 is written as it is, so a file written before keeps reading the
// same. Only absolute paths are stored this way: no path written as it is
// begins with the mark. Pure functions.

#include <string>
#include <string_view>

namespace vorn {

std::string storedPathText(std::string_view path);

// The path a stored text stands for: anything but the exact form
// storedPathText() writes for a path that is not UTF-8 is taken as it is.
std::string pathOfStoredText(std::string_view text);

}  // namespace vorn
