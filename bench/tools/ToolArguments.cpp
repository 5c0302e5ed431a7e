/*
 * Turns a command line into checked option values and operands, following a syntax the tool
 * declares. Parsing stops at the first mistake or request for help and only records it; the
 * reading step for tools acts on that record by printing and ending the process. Values are kept
 * as text once they have passed their check, and the typed getters convert them again with the
 * same number readers, relying on that check. Each getter first confirms that the option is
 * declared with a fitting kind.
 */
#include "ToolArguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace sorvik::tools {
namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Whole numbers and decimals in the C locale's form, nothing around them.
std::optional<int64_t> wholeNumber(std::string_view text) {
  int64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" leaves `rest` at the x and is
  // refused. Leading spaces and a plus sign are refused too, as is a number too large for 64 bits.
  if (text.empty() || error != std::errc() || rest != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> decimalNumber(std::string_view text) {
  double value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan" as doubles; the finite test keeps them out.
  if (text.empty() || error != std::errc() || rest != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// What is wrong with `value` for `option`, if anything.
std::optional<std::string> valueProblem(const ToolOption& option, std::string_view value) {
  const std::string named = std::string(option.name) + " " + quoted(value);
  switch (option.value) {
    case ToolValue::none:
    case ToolValue::text:
      return std::nullopt;
    case ToolValue::count: {
      const auto number = wholeNumber(value);
      return number && *number >= 1 ? std::nullopt : std::optional(named + ": a whole number of at least 1 is needed");
    }
    case ToolValue::amount: {
      const auto number = wholeNumber(value);
      return number && *number >= 0 ? std::nullopt : std::optional(named + ": a whole number of at least 0 is needed");
    }
    case ToolValue::decimal: {
      const auto number = decimalNumber(value);
      return number && *number >= 0 ? std::nullopt : std::optional(named + ": a number of at least 0 is needed");
    }
    case ToolValue::choice: {
      if (std::find(option.choices.begin(), option.choices.end(), value) != option.choices.end()) {
        return std::nullopt;
      }
      std::string choices;
      for (const std::string_view choice : option.choices) {
        choices += (choices.empty() ? "" : ", ") + std::string(choice);
      }
      return named + ": one of " + choices + " is needed";
    }
  }
  // Each kind above returns, so this is reached only by a value outside the enumeration.
  return std::nullopt;
}

void writeAll(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace

ToolArguments ToolArguments::parse(const ToolSyntax& syntax, std::span<const std::string> arguments) {
  ToolArguments parsed(syntax);
  bool optionsEnded = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // A lone "-" counts as an operand. Anything else with a leading dash, a negative number
    // included, is looked up as an option unless the options have ended.
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      parsed.operands_.push_back(argument);
      optionsEnded = optionsEnded || syntax.firstOperandEndsOptions;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      // Returns at once, so help wins over mistakes further along the line, while a mistake before
      // it has already ended the parse.
      parsed.helpRequested_ = true;
      return parsed;
    }
    const auto option = std::find_if(syntax.options.begin(), syntax.options.end(),
                                     [&](const ToolOption& declared) { return declared.name == argument; });
    if (option == syntax.options.end()) {
      parsed.mistake_ = "unknown option " + quoted(argument);
      return parsed;
    }
    if (option->value == ToolValue::none) {
      // The empty text only marks the option as given: has() looks for the key, not at the value.
      parsed.values_[argument] = "";
      continue;
    }
    if (index + 1 == arguments.size()) {
      parsed.mistake_ = argument + " needs a value";
      return parsed;
    }
    // Steps past the value, so the loop does not read it again. It is taken whatever it looks
    // like: after an option that needs text, "--help" is that text.
    const std::string& value = arguments[++index];
    if (auto problem = valueProblem(*option, value)) {
      parsed.mistake_ = std::move(problem);
      return parsed;
    }
    parsed.values_[argument] = value;
  }
  if (parsed.operands_.size() < syntax.minimumOperands) {
    parsed.mistake_ = "missing operand";
  } else if (parsed.operands_.size() > syntax.maximumOperands) {
    // Names the first operand over the limit: with a maximum of 1 and operands a, b and c, index 1
    // is b.
    parsed.mistake_ = "unexpected operand " + quoted(parsed.operands_[syntax.maximumOperands]);
  }
  return parsed;
}

ToolArguments ToolArguments::read(const ToolSyntax& syntax, int argc, char** argv) {
  // Skips the program's name; with an argc of 0 the minimum is 0 and the range is empty instead of
  // starting past its end.
  std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  ToolArguments parsed = parse(syntax, arguments);
  if (parsed.helpRequested_) {
    writeAll(stdout, parsed.usageText());
    if (!syntax.description.empty()) {
      writeAll(stdout, "\n");
      writeAll(stdout, syntax.description);
      writeAll(stdout, syntax.description.ends_with('\n') ? "" : "\n");
    }
    // The text may still sit in stdio's buffer, so a failed write can first show in this flush;
    // the status is then 1.
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
  }
  if (parsed.mistake_) {
    parsed.usageError(*parsed.mistake_);
  }
  return parsed;
}

// Guards the getters: `numeric` says whether the caller expects a count, amount or decimal, and a
// mismatch throws even when the option was not given, so a wrong call shows on its first run.
const ToolOption& ToolArguments::declared(std::string_view option, bool numeric) const {
  const auto found = std::find_if(syntax_->options.begin(), syntax_->options.end(),
                                  [&](const ToolOption& declared) { return declared.name == option; });
  if (found == syntax_->options.end()) {
    throw std::logic_error(std::string(syntax_->name) + " does not declare " + std::string(option));
  }
  const bool isNumeric =
      found->value == ToolValue::count || found->value == ToolValue::amount || found->value == ToolValue::decimal;
  if (numeric != isNumeric) {
    throw std::logic_error(std::string(option) + " is read as another kind of value than it is declared");
  }
  return *found;
}

// Answers for options that stand alone, hold text or hold a choice; asking it about a numeric
// option throws.
bool ToolArguments::has(std::string_view option) const {
  declared(option, false);
  return values_.contains(option);
}

std::string ToolArguments::text(std::string_view option, std::string_view fallback) const {
  declared(option, false);
  const auto found = values_.find(option);
  return found != values_.end() ? found->second : std::string(fallback);
}

int64_t ToolArguments::integer(std::string_view option, int64_t fallback) const {
  // A stored decimal such as "1.5" has no whole number to return below. The reverse is allowed:
  // decimal() also reads counts and amounts.
  if (declared(option, true).value == ToolValue::decimal) {
    throw std::logic_error(std::string(option) + " is a decimal");
  }
  const auto found = values_.find(option);
  // The dereference relies on parse() having stored only text that wholeNumber accepted for this
  // option.
  return found != values_.end() ? *wholeNumber(found->second) : fallback;
}

double ToolArguments::decimal(std::string_view option, double fallback) const {
  declared(option, true);
  const auto found = values_.find(option);
  return found != values_.end() ? *decimalNumber(found->second) : fallback;
}

// Cuts the usage at its line breaks and lines the later forms up under the first. For a tool t,
// "A\nB" gives "usage: t A" and then "t B" indented by seven spaces. An empty usage still gives
// one line with the name alone.
std::string ToolArguments::usageText() const {
  std::string text;
  std::string_view forms = syntax_->usage;
  bool first = true;
  while (true) {
    const size_t end = forms.find('\n');
    text += first ? "usage: " : "       ";
    text += syntax_->name;
    const std::string_view form = forms.substr(0, end);
    text += form.empty() ? "" : " ";
    text += form;
    text += '\n';
    first = false;
    // A line break at the very end closes the last form and does not begin an empty one.
    if (end == std::string_view::npos || end + 1 == forms.size()) {
      break;
    }
    forms.remove_prefix(end + 1);
  }
  return text;
}

void ToolArguments::usageError(std::string_view message) const {
  // Flushed first, so that earlier output comes before the message when both streams go to the
  // same place.
  std::fflush(stdout);
  writeAll(stderr, std::string(syntax_->name) + ": " + std::string(message) + "\n" + usageText());
  std::exit(syntax_->usageStatus);
}

void ToolArguments::report(std::string_view path, std::string_view reason) const {
  std::fflush(stdout);
  writeAll(stderr, std::string(syntax_->name) + ": " + std::string(path) + ": " + std::string(reason) + "\n");
}

bool ToolArguments::checkFolder(const std::string& path) const {
  if (const auto problem = folderProblem(path)) {
    report(path, *problem);
    return false;
  }
  return true;
}

std::optional<std::string> ToolArguments::folderProblem(const std::string& path) {
  // Opening is the one test of "can be listed"; the permission bits alone
  // do not say it for every user or file system.
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    // The system's own reason: a plain file fails the O_DIRECTORY open and is reported as not a
    // directory. errno must be read before another call can change it.
    return std::generic_category().message(errno);
  }
  ::close(folder);
  return std::nullopt;
}

}  // namespace sorvik::tools
