// What to tell a user whose command line holds a word that is no command or option of
// quillmere-cli: the word, and the command or option it most likely was meant to be.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

// The fewest insertions, deletions, substitutions and swaps of two neighbouring characters that
// turn a into b ("lgo" and "log" are 1 apart).
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidates that word most likely stands for: those that begin with it (a word cut short),
// or else those nearest to it that a slip of typing could have made it (at most a third of its
// letters, leading dashes not counted, and fewer than all of them). Empty when none is near, or
// when more than three are.
std::vector<std::string> NearestWords(std::string_view word,
                                      const std::vector<std::string>& candidates);

// After a failed parse of app: the message, in two lines, for the first word that is no command
// of app or no option of the command it was given to, naming the nearest commands or options;
// std::nullopt when the parse failed for another reason.
std::optional<std::string> UnknownWordMessage(const CLI::App& app);

}  // namespace quillmere::cli
