// Command lines that go wrong: a misspelt command or option is named with what it most likely
// was meant to be, in two lines, with exit code 2.
#include "cli_run.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

// Runs the command-line program with arguments it has to refuse and compares the exit code and
// both output streams with fixed text. A Misspelt row pairs an argument list with the expected
// standard error, and the parameterised test hands each row's arguments to RunCli. The plain test
// at the end covers a surplus argument, whose answer has a different shape. Messages are matched
// whole, so rewording one in the program means changing its row here.
struct Misspelt {
  std::vector<std::string> args;
  std::string err;  // the whole of standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Misspelt. Without it a failing row would be shown as the raw bytes of the struct instead of the
// command line.
void PrintTo(const Misspelt& c, std::ostream* out) {
  for (const std::string& arg : c.args) *out << arg << ' ';
}

class CliMisspelt : public ::testing::TestWithParam<Misspelt> {};

TEST_P(CliMisspelt, NamesTheWordAndTheNearestAndExitsWithTwo) {
  const fixture::TempDir dir;
  const CliRun run = RunCli(dir, GetParam().args);
  EXPECT_EQ(run.exit_code, 2);
  // The complaint belongs on standard error alone: a script that reads standard output must get
  // nothing from a refused command line.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, GetParam().err);
}

// Closing line of the rows about a misspelt command; the rows about options end with other hints.
// The rows wrap their first literal in std::string because two character arrays cannot be joined
// with +.
const char kCommands[] = "Run 'quillmere-cli --help' for the list of commands.\n";

// Rows are numbered by position in the test names, so a row put in the middle renumbers those
// after it. Nearness is more than a count of wrong letters: 'round' lacks four letters of
// 'roundtrip' and '--app' is only the start of '--appearance', yet both get a suggestion. '--no'
// begins three options, and the message lists all three. For '--bmg=BGM_LP_CAVE1' only the part
// before '=' is quoted. The two log rows expect the same text with and without a file.
INSTANTIATE_TEST_SUITE_P(
    Table, CliMisspelt,
    ::testing::Values(
        // Commands: two letters swapped, one left out, one wrong, cut short, nothing near.
        Misspelt{{"lgo", "x"},
                 std::string("quillmere-cli: 'lgo' is not a command. Did you mean 'log'?\n") +
                     kCommands},
        Misspelt{{"rendr", "a.dat", "a.bmp"},
                 std::string("quillmere-cli: 'rendr' is not a command. Did you mean 'render'?\n") +
                     kCommands},
        Misspelt{{"roundtirp", "a", "b"},
                 std::string("quillmere-cli: 'roundtirp' is not a command. Did you mean "
                             "'roundtrip'?\n") +
                     kCommands},
        Misspelt{{"buidl", "a.json", "a.dat"},
                 std::string("quillmere-cli: 'buidl' is not a command. Did you mean 'build'?\n") +
                     kCommands},
        Misspelt{{"round", "a", "b"},
                 std::string("quillmere-cli: 'round' is not a command. Did you mean "
                             "'roundtrip'?\n") +
                     kCommands},
        Misspelt{{"xyz"}, std::string("quillmere-cli: 'xyz' is not a command.\n") + kCommands},
        // The program's own options.
        Misspelt{{"--verison"},
                 "quillmere-cli: '--verison' is not an option. Did you mean '--version'?\n"
                 "Run 'quillmere-cli --help' for the commands and options.\n"},
        Misspelt{{"--hlep"},
                 "quillmere-cli: '--hlep' is not an option. Did you mean '--help'?\n"
                 "Run 'quillmere-cli --help' for the commands and options.\n"},
        // A command's options, before and after its files, with a value after "=".
        Misspelt{{"info", "x.dat", "--jsn"},
                 "quillmere-cli info: '--jsn' is not an option of info. Did you mean '--json'?\n"
                 "Run 'quillmere-cli info --help' for its options.\n"},
        Misspelt{{"render", "--formt", "png", "a.dat", "a.png"},
                 "quillmere-cli render: '--formt' is not an option of render. Did you mean "
                 "'--format'?\n"
                 "Run 'quillmere-cli render --help' for its options.\n"},
        Misspelt{{"render", "--app", "a.dat", "a.png"},
                 "quillmere-cli render: '--app' is not an option of render. Did you mean "
                 "'--appearance'?\n"
                 "Run 'quillmere-cli render --help' for its options.\n"},
        Misspelt{{"render", "--no", "a.dat", "a.png"},
                 "quillmere-cli render: '--no' is not an option of render. Did you mean "
                 "'--no-boxes', '--no-sprites' or '--no-moving-terrain'?\n"
                 "Run 'quillmere-cli render --help' for its options.\n"},
        Misspelt{{"set", "s.dat", "--bakground", "3"},
                 "quillmere-cli set: '--bakground' is not an option of set. Did you mean "
                 "'--background'?\n"
                 "Run 'quillmere-cli set --help' for its options.\n"},
        Misspelt{{"set", "s.dat", "--bmg=BGM_LP_CAVE1"},
                 "quillmere-cli set: '--bmg' is not an option of set. Did you mean '--bgm'?\n"
                 "Run 'quillmere-cli set --help' for its options.\n"},
        Misspelt{{"diff", "--jsno", "a.dat", "b.dat"},
                 "quillmere-cli diff: '--jsno' is not an option of diff. Did you mean '--json'?\n"
                 "Run 'quillmere-cli diff --help' for its options.\n"},
        // Nothing near among its own options: another command's that is, or none.
        Misspelt{{"log", "--jsn", "x.dat"},
                 "quillmere-cli log: '--jsn' is not an option of log ('--json' is an option of "
                 "info, diff, find and lint).\n"
                 "Run 'quillmere-cli log --help' for its options.\n"},
        Misspelt{{"log", "--jsn"},
                 "quillmere-cli log: '--jsn' is not an option of log ('--json' is an option of "
                 "info, diff, find and lint).\n"
                 "Run 'quillmere-cli log --help' for its options.\n"},
        Misspelt{{"render", "-x", "a.dat", "a.png"},
                 "quillmere-cli render: '-x' is not an option of render.\n"
                 "Run 'quillmere-cli render --help' for its options.\n"}));

// The test creates none of the three files, and the expected text complains of the third argument,
// not of a file that cannot be opened. The usage line takes OLD and NEW, so c.dat is the one left
// over.
TEST(CliUsage, ASurplusArgumentIsStillSaidWithTheCommandsUsage) {
  const fixture::TempDir dir;
  const CliRun run = RunCli(dir, {"diff", "a.dat", "b.dat", "c.dat"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err,
            "usage: quillmere-cli diff [--json] OLD NEW\n"
            "quillmere-cli diff: The following argument was not expected: c.dat\n"
            "Run 'quillmere-cli diff --help' for more information.\n");
}

}  // namespace
}  // namespace quillmere
