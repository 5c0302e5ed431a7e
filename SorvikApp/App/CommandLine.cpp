#include "SorvikApp/App/CommandLine.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/PathText.h"

#include <QByteArray>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <system_error>

namespace sorvik {
namespace {

// The local path a "file:" URL names, as bytes; nothing for another
// machine's file or a URL that does not parse.
std::optional<std::string> localPathOfFileUrl(const std::string& argument) {
  // QUrl reads text: bytes beyond ASCII (and blanks and controls) are
  // escaped first, so that the decoded path gives back exactly the bytes
  // that were written.
  QByteArray escaped;
  for (const char character : argument) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte <= 0x20 || byte >= 0x7f) {
      escaped += '%';
      escaped += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    } else {
      escaped += character;
    }
  }
  const QUrl url = QUrl::fromEncoded(escaped, QUrl::StrictMode);
  // file://host/... names another machine's file.
  if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
    return std::nullopt;
  }
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  return std::string(path.constData(), static_cast<size_t>(path.size()));
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  CommandLine line;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument == "--startup-mark") {
      line.printStartupMark = true;
      continue;
    }
    if (!optionsEnded && argument == "--map-marks") {
      line.printMapMarks = true;
      continue;
    }
    if (!optionsEnded && argument.starts_with('-')) {
      continue;  // options of Qt or of a later version: not a path
    }
    std::string path;
    if (vorn::ascii::lowercased(std::string_view(argument).substr(0, 5)) == "file:") {
      std::optional<std::string> local = localPathOfFileUrl(argument);
      if (!local) {
        continue;
      }
      path = std::move(*local);
    } else if (argument.find("://") != std::string::npos) {
      continue;
    } else {
      path = argument;
    }
    if (path.empty()) {
      continue;
    }
    // Joined first, so that a "~" the shell left alone stays a name.
    const std::string absolute = path.starts_with('/') ? path : vorn::appendingPathComponent(workingDirectory, path);
    line.paths.push_back(vorn::standardizedPath(absolute));
  }
  return line;
}

CommandLine CommandLine::parse(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index) {
    arguments.emplace_back(argv[index]);
  }
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return parse(arguments, error ? std::string("/") : current.native());
}

}  // namespace sorvik
