#pragma once
// The tests' one converter between Qt's strings and the standard library's,
// UTF-8 both ways: a view's text is compared with the text a test expects in
// one of the two forms.

#include <QString>

#include <string>
#include <string_view>

namespace sorvik::testing {

inline std::string utf8(const QString& text) { return text.toStdString(); }
inline QString qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace sorvik::testing
