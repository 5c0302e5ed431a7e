#pragma once
// The command line of every tool in bench/tools, read one way: options come
// first, "--" ends them (whatever follows is an operand, "--help" too), and
// "--help" or "-h" asks for the tool's usage and what it does, printed on
// standard output. Option values are checked as they are read, so a tool
// never runs on a number it misread. A mistake is named on standard error
// with the usage, and the tool ends with its usage status (2 unless it says
// otherwise).
//
// Also the checks of what a tool is given to read: a missing folder, a file
// where a folder belongs or one without permission is named on standard
// error as "tool: path: reason", never taken for an empty folder.
//
// Reading never ends the process; `read` does, for the tools.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::tools {

enum class ToolValue {
  none,     // the option stands alone ("--list")
  text,     // any text, a path for instance
  count,    // a whole number of at least 1
  amount,   // a whole number of at least 0
  decimal,  // a number of at least 0
  choice,   // one of the option's choices
};

struct ToolOption {
  std::string_view name = {};  // "--concurrency"
  ToolValue value = ToolValue::none;
  std::vector<std::string_view> choices = {};  // for ToolValue::choice
};

struct ToolSyntax {
  std::string_view name = {};         // "sorvik-dupes"
  std::string_view usage = {};        // what follows the name; one form per line
  std::string_view description = {};  // what the tool does, for --help
  std::vector<ToolOption> options = {};
  size_t minimumOperands = 0;
  size_t maximumOperands = std::numeric_limits<size_t>::max();
  // The first operand ends the options as well: it names a program whose
  // own options follow it.
  bool firstOperandEndsOptions = false;
  int usageStatus = 2;
};

// The syntax must outlive the arguments read with it.
class ToolArguments {
 public:
  // Reads the arguments after the program's name.
  static ToolArguments parse(const ToolSyntax& syntax, std::span<const std::string> arguments);

  // Parses argv; prints the usage and ends the process with status 0 when
  // help was asked for, or names the mistake and ends it with the usage
  // status.
  static ToolArguments read(const ToolSyntax& syntax, int argc, char** argv);

  bool helpRequested() const { return helpRequested_; }
  // What is wrong with the arguments, when something is.
  const std::optional<std::string>& mistake() const { return mistake_; }

  // Values of declared options (the last given counts); asking for an
  // option the syntax does not declare, or as another kind, is a
  // programming error (std::logic_error).
  bool has(std::string_view option) const;
  std::string text(std::string_view option, std::string_view fallback = {}) const;
  int64_t integer(std::string_view option, int64_t fallback) const;
  double decimal(std::string_view option, double fallback) const;
  const std::vector<std::string>& operands() const { return operands_; }

  // "usage: tool FORM" for each form of the syntax, one per line.
  std::string usageText() const;
  // Ends the process as for a mistake in the arguments, naming `message`.
  [[noreturn]] void usageError(std::string_view message) const;
  // Names a problem with one of the tool's inputs on standard error:
  // "tool: path: reason".
  void report(std::string_view path, std::string_view reason) const;
  // Checks that `path` is a folder this process can list, and names it
  // with the reason (report) when it is not.
  bool checkFolder(const std::string& path) const;

  // Why `path` is no folder that can be listed, or nothing when it is one.
  static std::optional<std::string> folderProblem(const std::string& path);

 private:
  explicit ToolArguments(const ToolSyntax& syntax) : syntax_(&syntax) {}
  const ToolOption& declared(std::string_view option, bool numeric) const;

  const ToolSyntax* syntax_;
  bool helpRequested_ = false;
  std::optional<std::string> mistake_;
  std::map<std::string, std::string, std::less<>> values_;  // option → its last value ("" for one alone)
  std::vector<std::string> operands_;
};

}  // namespace sorvik::tools
