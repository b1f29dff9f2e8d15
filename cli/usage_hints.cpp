#include "cli/usage_hints.h"

#include <algorithm>
#include <numeric>

namespace quillmere::cli {

namespace {

// More near words than this say nothing about which one was meant.
constexpr std::size_t kMostNamed = 3;

std::string_view WithoutDashes(std::string_view word) {
  while (word.starts_with('-')) word.remove_prefix(1);
  return word;
}

// Every name the options of command answer to, as they are typed: "-o", "--output-dir".
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

// "'a'", "'a' or 'b'", "'a', 'b' or 'c'".
std::string Quoted(const std::vector<std::string>& words, const char* conjunction) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? conjunction : ", ";
    text += "'" + words[i] + "'";
  }
  return text;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text;
}

// The message for an option that command does not have. When none of its own is near, an option
// of another command that is near is named with the commands that have it.
std::string UnknownOption(const CLI::App& app, const CLI::App& command, const std::string& word) {
  const bool top = &command == &app;
  const std::string who = top ? "quillmere-cli" : "quillmere-cli " + command.get_name();
  std::string text = who + ": '" + word + "' is not an option";
  if (!top) text += " of " + command.get_name();
  const std::vector<std::string> near = NearestWords(word, OptionNames(command));
  if (!near.empty()) {
    text += ". Did you mean " + Quoted(near, " or ") + "?\n";
  } else {
    std::vector<std::string> others, owners;
    for (const CLI::App* other : app.get_subcommands({})) {
      if (other == &command) continue;
      const std::vector<std::string> found = NearestWords(word, OptionNames(*other));
      if (found.empty()) continue;
      owners.push_back(other->get_name());
      for (const std::string& name : found) {
        if (std::find(others.begin(), others.end(), name) == others.end()) others.push_back(name);
      }
    }
    if (others.empty()) {
      text += ".\n";
    } else {
      text += " (" + Quoted(others, " or ") +
              (others.size() > 1 ? " are options of " : " is an option of ") + Joined(owners) +
              ").\n";
    }
  }
  return text + "Run '" + who + " --help' for " +
         (top ? "the commands and options" : "its options") + ".\n";
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the distance table: the row two back is needed for a swap.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  std::iota(last.begin(), last.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::vector<std::string> NearestWords(std::string_view word,
                                      const std::vector<std::string>& candidates) {
  const std::size_t letters = WithoutDashes(word).size();
  // A word cut short names what it begins: "round" for "roundtrip", "--app" for "--appearance",
  // "--no" for the three "--no-" options.
  std::vector<std::string> longer;
  if (letters >= 2) {
    for (const std::string& candidate : candidates) {
      if (candidate.size() > word.size() && candidate.starts_with(word) &&
          std::find(longer.begin(), longer.end(), candidate) == longer.end()) {
        longer.push_back(candidate);
      }
    }
  }
  if (!longer.empty() && longer.size() <= kMostNamed) return longer;
  const std::size_t allowed = std::max<std::size_t>(1, letters / 3);
  std::size_t best = allowed + 1;
  std::vector<std::string> nearest;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = EditDistance(word, candidate);
    // A word all of whose letters would have to change ("-x" for "-o") is no slip.
    if (distance > allowed || distance >= letters || distance > best) continue;
    if (distance < best) nearest.clear();
    best = distance;
    if (std::find(nearest.begin(), nearest.end(), candidate) == nearest.end()) {
      nearest.push_back(candidate);
    }
  }
  if (nearest.size() > kMostNamed) return {};
  return nearest;
}

std::optional<std::string> UnknownWordMessage(const CLI::App& app) {
  // The command that was reached reads every word after its name; the words before it are the
  // program's.
  std::vector<const CLI::App*> readers;
  for (const CLI::App* command : app.get_subcommands()) readers.push_back(command);
  readers.push_back(&app);
  for (const CLI::App* reader : readers) {
    for (const std::string& left : reader->remaining()) {
      const std::string word = left.substr(0, left.find('='));
      if (word.size() > 1 && word.starts_with('-')) return UnknownOption(app, *reader, word);
      if (reader != &app) continue;  // a surplus argument of a command: said by the parser
      const std::vector<std::string> near = NearestWords(word, CommandNames(app));
      std::string text = "quillmere-cli: '" + left + "' is not a command";
      text += near.empty() ? "." : ". Did you mean " + Quoted(near, " or ") + "?";
      return text + "\nRun 'quillmere-cli --help' for the list of commands.\n";
    }
  }
  return std::nullopt;
}

}  // namespace quillmere::cli
