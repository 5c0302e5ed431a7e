/*
 * Finds the program a command line runs, looking through a leading env to the command behind it.
 * commandProgram copies the arguments after env into a working list, steps over options and
 * assignments, and takes the next word as the program. A -S string is split and its words are put
 * into that list in place of the option, so that they are read like arguments typed one by one.
 * Whatever cannot be followed with certainty gives no result, and programOrFirstArgument then
 * falls back to the first argument.
 */
#include "VornKit/Utilities/CommandProgram.h"

#include <array>

namespace vorn {
namespace {

// One argument env reads: its text, and where it came from.
struct EnvArgument {
  std::string text;
  // Index in the caller's list; all words split from one string share the index of the argument
  // that held it.
  size_t argument = 0;
  // False for a word that came out of a split string.
  bool whole = true;
};

bool isSplitBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\v' || character == '\f' ||
         character == '\r';
}

// A -S string split as env splits it; nothing where env would refuse it or
// would put a value of the environment in.
std::optional<std::vector<std::string>> splitString(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // a word has begun (an empty quoted one counts)
  bool inSingle = false;
  bool inDouble = false;
  // Ends the current word. It does nothing when none has begun, so a run of blanks makes no empty
  // words, while a quoted "" does make one.
  const auto finish = [&] {
    if (inWord) {
      words.push_back(std::move(word));
      word.clear();
      inWord = false;
    }
  };
  for (size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    if (inSingle) {
      // Inside single quotes only \\ and \' are escapes.
      if (character == '\'') {
        inSingle = false;
      } else if (character == '\\' && index + 1 < text.size() &&
                 (text[index + 1] == '\\' || text[index + 1] == '\'')) {
        word.push_back(text[++index]);
      } else {
        word.push_back(character);
      }
      continue;
    }
    // Inside double quotes a single quote is an ordinary character. A quote does not end a word,
    // so a'b c'd becomes the one word "ab cd".
    if (character == '\'' && !inDouble) {
      inSingle = true;
      inWord = true;
      continue;
    }
    if (character == '"') {
      inDouble = !inDouble;
      inWord = true;
      continue;
    }
    if (!inDouble && isSplitBlank(character)) {
      finish();
      continue;
    }
    // Only a # at the start of a word opens a comment; a#b stays one word.
    if (!inDouble && character == '#' && !inWord) {
      break;  // a comment to the end
    }
    // A dollar in single quotes was handled above and \$ is handled below, so both of these stay
    // literal.
    if (character == '$') {
      return std::nullopt;  // a value of the environment, or what env refuses
    }
    if (character != '\\') {
      word.push_back(character);
      inWord = true;
      continue;
    }
    // A backslash and what it escapes.
    if (index + 1 == text.size()) {
      return std::nullopt;
    }
    const char escaped = text[++index];
    inWord = true;
    switch (escaped) {
      case '"':
      case '#':
      case '$':
      case '\'':
      case '\\':
        word.push_back(escaped);
        break;
      case '_':
        // Within double quotes \_ is a space in the word, outside them it parts words: "a\_b" in
        // quotes is one word, a\_b without them is two.
        if (inDouble) {
          word.push_back(' ');
        } else {
          finish();
        }
        break;
      case 'c':
        // \c drops the rest of the string, closing quote included, so within double quotes it is
        // refused.
        if (inDouble) {
          return std::nullopt;
        }
        finish();
        return words;
      case 'f':
        word.push_back('\f');
        break;
      case 'n':
        word.push_back('\n');
        break;
      case 'r':
        word.push_back('\r');
        break;
      case 't':
        word.push_back('\t');
        break;
      case 'v':
        word.push_back('\v');
        break;
      default:
        return std::nullopt;
    }
  }
  if (inSingle || inDouble) {
    return std::nullopt;
  }
  finish();
  return words;
}

// What an option does with the text after it. With value the next argument is taken if no "=" is
// attached, with valueAfterEquals it never is, and ending marks options after which env runs no
// program.
enum class Takes { nothing, value, valueAfterEquals, split, ending };

struct LongOption {
  std::string_view name;
  Takes takes;
};

constexpr std::array<LongOption, 12> longOptions{{
    {"ignore-environment", Takes::nothing},
    {"null", Takes::nothing},
    {"unset", Takes::value},
    {"chdir", Takes::value},
    {"default-signal", Takes::valueAfterEquals},
    {"ignore-signal", Takes::valueAfterEquals},
    {"block-signal", Takes::valueAfterEquals},
    {"list-signal-handling", Takes::nothing},
    {"debug", Takes::nothing},
    {"split-string", Takes::split},
    {"help", Takes::ending},
    {"version", Takes::ending},
}};

// The long option `name` names, as getopt takes it: exactly, or by a
// beginning no other option shares.
const LongOption* longOption(std::string_view name) {
  const LongOption* found = nullptr;
  for (const LongOption& option : longOptions) {
    if (option.name == name) {
      return &option;
    }
    // "--ignore-e" fits one name and is accepted, while "--ignore" fits two and is not. The exact
    // test above returns at once, so a full name is never ambiguous.
    if (!name.empty() && option.name.starts_with(name)) {
      if (found != nullptr) {
        return nullptr;  // ambiguous
      }
      found = &option;
    }
  }
  return found;
}

// Puts the words of `split` (from the argument `source`) in place of the
// arguments [at, end).
bool spliceSplitString(std::vector<EnvArgument>& arguments, size_t at, size_t end, std::string_view split,
                       const EnvArgument& source) {
  // The split is done before the list is touched, so a refused string leaves the arguments as they
  // were.
  const std::optional<std::vector<std::string>> words = splitString(split);
  if (!words) {
    return false;
  }
  std::vector<EnvArgument> replacement;
  for (const std::string& word : *words) {
    // The source may itself be an element of the list, so it has to be read here, before the erase
    // below destroys it.
    replacement.push_back({word, source.argument, false});
  }
  const auto first = arguments.begin() + static_cast<std::ptrdiff_t>(at);
  const auto last = arguments.begin() + static_cast<std::ptrdiff_t>(end);
  arguments.insert(arguments.erase(first, last), replacement.begin(), replacement.end());
  return true;
}

}  // namespace

bool isEnvProgram(std::string_view argument) {
  // Just these three spellings count; env under another path is taken as an ordinary program.
  return argument == "env" || argument == "/usr/bin/env" || argument == "/bin/env";
}

std::optional<CommandProgram> commandProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) {
    return std::nullopt;
  }
  if (!isEnvProgram(arguments.front())) {
    return CommandProgram{arguments.front(), 0, true, {arguments.begin() + 1, arguments.end()}};
  }
  std::vector<EnvArgument> left;
  for (size_t index = 1; index < arguments.size(); ++index) {
    left.push_back({arguments[index], index, true});
  }
  size_t at = 0;
  // The options, up to the first argument that is none.
  while (at < left.size()) {
    // This is a copy because a splice rewrites the list while views into the text, such as body,
    // are still in use.
    const std::string text = left[at].text;
    if (text == "--") {
      ++at;
      break;
    }
    if (text.size() < 2 || text.front() != '-') {
      break;
    }
    if (text.starts_with("--")) {
      const std::string_view body = std::string_view(text).substr(2);
      const size_t equals = body.find('=');
      // Without "=" the position is npos, and substr then takes the whole body as the name.
      const LongOption* option = longOption(body.substr(0, equals));
      if (option == nullptr) {
        return std::nullopt;
      }
      const bool attached = equals != std::string_view::npos;
      switch (option->takes) {
        case Takes::ending:
          return std::nullopt;
        case Takes::nothing:
          if (attached) {
            return std::nullopt;
          }
          ++at;
          break;
        case Takes::valueAfterEquals:
          ++at;
          break;
        case Takes::value:
          if (!attached && at + 1 == left.size()) {
            return std::nullopt;
          }
          at += attached ? 1 : 2;
          break;
        case Takes::split:
          // The position does not advance after a splice, so the inserted words are themselves
          // read as options, a further -S among them.
          if (attached) {
            if (!spliceSplitString(left, at, at + 1, body.substr(equals + 1), left[at])) {
              return std::nullopt;
            }
          } else {
            if (at + 1 == left.size()) {
              return std::nullopt;
            }
            const EnvArgument source = left[at + 1];
            if (!spliceSplitString(left, at, at + 2, source.text, source)) {
              return std::nullopt;
            }
          }
          break;
      }
      continue;
    }
    // A cluster of short options: "-iu NAME", "-uNAME", "-S'…'".
    size_t next = at + 1;
    bool spliced = false;
    for (size_t index = 1; index < text.size(); ++index) {
      const char option = text[index];
      if (option == 'i' || option == '0' || option == 'v') {
        continue;
      }
      // An unknown letter might or might not take a value, so the place of the program could no
      // longer be told.
      if (option != 'u' && option != 'C' && option != 'S') {
        return std::nullopt;
      }
      std::string value;
      EnvArgument source = left[at];
      // The value is the rest of the cluster, or the next argument if nothing is left: "-iuNAME"
      // uses one argument, "-iu NAME" two. Either way the cluster ends there.
      if (index + 1 < text.size()) {
        value = text.substr(index + 1);
      } else if (next < left.size()) {
        source = left[next];
        value = source.text;
        ++next;
      } else {
        return std::nullopt;
      }
      if (option == 'S') {
        if (!spliceSplitString(left, at, next, value, source)) {
          return std::nullopt;
        }
        spliced = true;
      }
      break;
    }
    // After a splice the new words begin at this position and must not be skipped. For env, "-vS",
    // "make all" the list becomes make and all, both with index 2 and not whole.
    if (!spliced) {
      at = next;
    }
  }
  // "-" alone, right after the options, stands for -i.
  if (at < left.size() && left[at].text == "-") {
    ++at;
  }
  // Assignments such as A=1 come before the program, so a word containing "=" is never taken as
  // its name.
  while (at < left.size() && left[at].text.find('=') != std::string::npos) {
    ++at;
  }
  // With no word left env runs nothing, and an empty name cannot be a program.
  if (at == left.size() || left[at].text.empty()) {
    return std::nullopt;
  }
  CommandProgram program{left[at].text, left[at].argument, left[at].whole, {}};
  for (size_t index = at + 1; index < left.size(); ++index) {
    program.handed.push_back(std::move(left[index].text));
  }
  return program;
}

// For env, "A=1", make this gives "make"; for env, "-u" the name after -u is absent, so it gives
// "env". An empty list gives an empty string.
std::string programOrFirstArgument(const std::vector<std::string>& arguments) {
  if (std::optional<CommandProgram> program = commandProgram(arguments)) {
    return std::move(program->name);
  }
  return arguments.empty() ? std::string() : arguments.front();
}

}  // namespace vorn
