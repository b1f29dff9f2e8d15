// The manual pages name exactly the commands and options that the programs' own help names, so
// neither can change without the other. Both sides are read from the texts themselves: the
// commands from the help's command list and from the page's COMMANDS section, the options from
// every "-x" and "--name" either text holds.
#include "document/stage.h"
#include "objects/stage_settings.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace quillmere {
namespace {

using Names = std::set<std::string>;

struct ProgramRun {
  int exit_code = -1;  // -1 when the program did not exit by itself
  std::string out;     // standard output and standard error together
};

// Runs program with the arguments (no single quotes in any), stopped after timeout_seconds.
ProgramRun RunProgram(const fixture::TempDir& dir, const std::string& program,
                      const std::vector<std::string>& args, int timeout_seconds) {
  std::string command = "timeout -k 2 " + std::to_string(timeout_seconds) + " '" + program + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " </dev/null >'" + dir.File("output") + "' 2>&1";
  const int status = std::system(command.c_str());
  ProgramRun run;
  // timeout(1) answers 124 when it had to stop the program.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 124 && WEXITSTATUS(status) != 137) {
    run.exit_code = WEXITSTATUS(status);
  }
  const auto bytes = fixture::SlurpFile(dir.File("output"));
  if (bytes) run.out.assign(bytes->begin(), bytes->end());
  return run;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every option a text names: "-h" or "--name" standing at the start of a word, so that the
// hyphens inside "big-endian" or "quillmere-cli" are not taken for options.
Names OptionsIn(const std::string& text) {
  static const std::regex option(R"((^|[\s\[,|(])(-[A-Za-z]\b|--[A-Za-z0-9][A-Za-z0-9-]*))");
  Names names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[2].str());
  }
  return names;
}

// The commands of a help text: the entries of its "commands:" (or "subcommands:") list, each
// starting at the list's own indentation; deeper lines continue an entry.
Names CommandsInHelp(const std::string& help) {
  static const std::regex heading(R"(^\s*(sub)?commands:\s*$)", std::regex::icase);
  static const std::regex entry(R"(^(\s+)([a-z][a-z0-9-]*)(\s|$))");
  Names names;
  bool in_list = false;
  std::size_t indent = 0;
  for (const std::string& line : Lines(help)) {
    if (std::regex_match(line, heading)) {
      in_list = true;
      indent = 0;
      continue;
    }
    if (!in_list || line.find_first_not_of(" \t") == std::string::npos) continue;
    if (line[0] != ' ' && line[0] != '\t') {
      in_list = false;  // the next heading
      continue;
    }
    std::smatch match;
    if (!std::regex_search(line, match, entry)) continue;
    const std::size_t depth = match[1].length();
    if (indent == 0) indent = depth;
    if (depth == indent) names.insert(match[2].str());
  }
  return names;
}

// A manual page as plain text: the escapes for hyphens and fonts removed, request lines kept.
std::string PlainPage(const std::string& roff) {
  std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f(\[[^\]]*\]|\(..|.))"), "");
  text = std::regex_replace(text, std::regex(R"(\\&)"), "");
  return text;
}

// The commands of a manual page: in its COMMANDS section, the first word of each entry (the line
// after .TP) or subsection heading (.SS).
Names CommandsInPage(const std::string& plain) {
  static const std::regex first_word(R"(^(\.[A-Z]+\s+)?"?([a-z][a-z0-9-]*))");
  Names names;
  bool in_section = false;
  bool entry_next = false;
  for (const std::string& line : Lines(plain)) {
    if (line.starts_with(".SH")) {
      in_section =
          line.find("COMMANDS") != std::string::npos && line.find("OPTIONS") == std::string::npos;
      continue;
    }
    if (!in_section) continue;
    std::string candidate;
    if (line.starts_with(".TP")) {
      entry_next = true;
      continue;
    }
    if (line.starts_with(".SS")) {
      candidate = line;
    } else if (entry_next) {
      candidate = line;
      entry_next = false;
    } else {
      continue;
    }
    std::smatch match;
    if (std::regex_search(candidate, match, first_word)) names.insert(match[2].str());
  }
  return names;
}

// The options a manual page describes: those in the tag of an entry (the line after .TP).
Names DescribedOptions(const std::string& plain) {
  std::string tags;
  bool tag_next = false;
  for (const std::string& line : Lines(plain)) {
    if (line.starts_with(".TP")) {
      tag_next = true;
    } else if (tag_next) {
      tags += line + "\n";
      tag_next = false;
    }
  }
  return OptionsIn(tags);
}

std::string Describe(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return "{" + text + "}";
}

// What one side names and the other does not.
std::string Difference(const Names& page, const Names& help) {
  Names only_page, only_help;
  for (const std::string& name : page) {
    if (!help.contains(name)) only_page.insert(name);
  }
  for (const std::string& name : help) {
    if (!page.contains(name)) only_help.insert(name);
  }
  return "only in the manual page: " + Describe(only_page) +
         "; only in the help: " + Describe(only_help);
}

const std::string kManDir = QUILLMERE_MAN_DIR;

// The command-line tool's help, with each command's own help where the command answers --help.
struct CliHelp {
  Names commands;
  Names options;
};

CliHelp ReadCliHelp() {
  const fixture::TempDir dir;
  CliHelp help;
  const ProgramRun top = RunProgram(dir, QUILLMERE_CLI_PATH, {"--help"}, 60);
  EXPECT_EQ(top.exit_code, 0) << top.out;
  help.commands = CommandsInHelp(top.out);
  help.options = OptionsIn(top.out);
  for (const std::string& command : help.commands) {
    const ProgramRun own = RunProgram(dir, QUILLMERE_CLI_PATH, {command, "--help"}, 60);
    if (own.exit_code != 0) continue;
    for (const std::string& option : OptionsIn(own.out)) help.options.insert(option);
  }
  return help;
}

TEST(ManPageParsing, FindsCommandsAndOptionsInBothForms) {
  const std::string listed =
      "usage: tool COMMAND\n"
      "\n"
      "commands:\n"
      "  log FILE             print the log of a big-endian file\n"
      "  render FILE OUT [--appearance] [--bpp 24|8]\n"
      "         [--view WxH]\n"
      "                       draw it (see quillmere-cli)\n"
      "\n"
      "options:\n"
      "  --help               show this help\n";
  EXPECT_EQ(CommandsInHelp(listed), (Names{"log", "render"}));
  EXPECT_EQ(OptionsIn(listed), (Names{"--appearance", "--bpp", "--view", "--help"}));

  const std::string tabled =
      "Usage: tool [OPTIONS] SUBCOMMAND\n"
      "\n"
      "Options:\n"
      "  -h,--help                   Print this help message and exit\n"
      "  -j,--jobs INT               Files at once\n"
      "\n"
      "Subcommands:\n"
      "  dump                        Write a stage as JSON\n"
      "  set                         Change fields in place\n";
  EXPECT_EQ(CommandsInHelp(tabled), (Names{"dump", "set"}));
  EXPECT_EQ(OptionsIn(tabled), (Names{"-h", "--help", "-j", "--jobs"}));

  const std::string page = PlainPage(
      ".SH COMMANDS\n"
      ".TP\n"
      ".BI log \" FILE\"\n"
      "Print the log of a big\\-endian file.\n"
      ".TP\n"
      "\\fBrender\\fR \\fIFILE OUT\\fR\n"
      "Draw it; see \\fB\\-\\-bpp\\fR.\n"
      ".SS diff\n"
      ".SH RENDER OPTIONS\n"
      ".TP\n"
      ".B \\-\\-no\\-boxes\n"
      ".TP\n"
      ".BR \\-h \", \" \\-\\-help\n");
  EXPECT_EQ(CommandsInPage(page), (Names{"log", "render", "diff"}));
  EXPECT_EQ(OptionsIn(page), (Names{"--bpp", "--no-boxes", "-h", "--help"}));
  EXPECT_EQ(DescribedOptions(page), (Names{"--no-boxes", "-h", "--help"}));
}

TEST(ManPages, TheCliPageNamesEveryCommandOfTheHelpAndNoOther) {
  const CliHelp help = ReadCliHelp();
  ASSERT_FALSE(help.commands.empty()) << "no command list found in quillmere-cli --help";
  const Names page = CommandsInPage(PlainPage(ReadText(kManDir + "/quillmere-cli.1")));
  EXPECT_EQ(page, help.commands) << Difference(page, help.commands);
}

// Every option of the help has an entry of its own in the page, and the page mentions no other
// (in its examples or its prose).
void ExpectPageMatchesHelpOptions(const std::string& page_name, const Names& help) {
  const std::string page = PlainPage(ReadText(kManDir + "/" + page_name));
  const Names described = DescribedOptions(page);
  EXPECT_EQ(described, help) << page_name << " describes options the help does not: "
                             << Difference(described, help);
  Names stale;
  for (const std::string& option : OptionsIn(page)) {
    if (!help.contains(option)) stale.insert(option);
  }
  EXPECT_TRUE(stale.empty()) << page_name
                             << " mentions options the help does not name: " << Describe(stale);
}

TEST(ManPages, TheCliPageDescribesEveryOptionOfTheHelpAndNoOther) {
  const CliHelp help = ReadCliHelp();
  ASSERT_TRUE(help.options.contains("--help"));
  ExpectPageMatchesHelpOptions("quillmere-cli.1", help.options);
}

TEST(ManPages, TheEditorPageDescribesEveryOptionOfTheEditorsHelpAndNoOther) {
  const fixture::TempDir dir;
  const ProgramRun run =
      RunProgram(dir, "env", {"QT_QPA_PLATFORM=offscreen", QUILLMERE_EDITOR_PATH, "--help"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const Names help = OptionsIn(run.out);
  ASSERT_TRUE(help.contains("--help")) << run.out;
  ExpectPageMatchesHelpOptions("quillmere.1", help);
}

// The limit of diff's listed runs of cells, as the page states it, is the one the tool keeps:
// a stage whose map differs in three runs more lists that many runs and counts the three runs'
// cells in the last line the page quotes.
TEST(ManPages, TheCliPageStatesTheLimitOfDiffsListedRuns) {
  std::string page = PlainPage(ReadText(kManDir + "/quillmere-cli.1"));
  page = std::regex_replace(page, std::regex(R"(\s+)"), " ");
  std::smatch stated;
  ASSERT_TRUE(
      std::regex_search(page, stated, std::regex(R"(At most (\d+) runs of cells are listed)")))
      << "quillmere-cli.1 states no limit of diff's runs";
  ASSERT_NE(page.find("\"... and N more cells differ\""), std::string::npos)
      << "quillmere-cli.1 does not quote diff's last line";
  const uint32_t limit = static_cast<uint32_t>(std::stoul(stated[1].str()));
  ASSERT_GT(limit, 0u);

  // Every other cell of the map's only row changes: one run each.
  const uint32_t runs = limit + 3;
  const Stage old_stage = fixture::MakeBlankStage(2 * runs, 1);
  Stage new_stage = old_stage;
  for (uint32_t c = 0; c < 2 * runs; c += 2) {
    ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, c, 0, 0x01000000));
  }
  const fixture::TempDir dir;
  const std::string old_file = dir.Write("old.dat", fixture::BuildStageFile(old_stage));
  const std::string new_file = dir.Write("new.dat", fixture::BuildStageFile(new_stage));
  const ProgramRun run = RunProgram(dir, QUILLMERE_CLI_PATH, {"diff", old_file, new_file}, 60);
  EXPECT_EQ(run.exit_code, 1) << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  std::size_t listed = 0;
  for (const std::string& line : lines) listed += line.starts_with("map (") ? 1 : 0;
  EXPECT_EQ(listed, limit) << run.out.substr(0, 400);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "... and 3 more cells differ");
}

// The locale man(1) runs in: how the caller runs it, or a clean environment with only the
// variables given (none at all is a fresh minimal Debian).
struct ManLocale {
  const char* name;
  bool clean;
  const char* variables;
  std::optional<bool> utf8;  // whether the terminal shows Chinese characters, where known
};

void PrintTo(const ManLocale& locale, std::ostream* out) { *out << locale.name; }

class ManPageRendering : public ::testing::TestWithParam<ManLocale> {};

TEST_P(ManPageRendering, EachPageRendersWithoutWarnings) {
  // man(1) formats the page as a reader sees it; groff's warnings name broken requests and
  // characters the terminal's encoding cannot show.
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  const ManLocale& locale = GetParam();
  const std::string environment =
      std::string(locale.clean ? "env -i PATH=\"$PATH\" " : "env ") + locale.variables;
  const fixture::TempDir dir;
  for (const std::string page : {"quillmere.1", "quillmere-cli.1"}) {
    const std::string command = environment + " MANWIDTH=80 man --warnings -l '" + kManDir + "/" +
                                page + "' 2>'" + dir.File("warnings") + "' >'" + dir.File("text") +
                                "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << page;
    const auto warnings = fixture::SlurpFile(dir.File("warnings"));
    EXPECT_TRUE(warnings && warnings->empty())
        << page << ": " << (warnings ? std::string(warnings->begin(), warnings->end()) : "");
    const auto bytes = fixture::SlurpFile(dir.File("text"));
    ASSERT_TRUE(bytes && bytes->size() > 500) << page << " renders to almost nothing";
    if (page != "quillmere-cli.1" || !locale.utf8) continue;
    // The set command's refusals are quoted as the program writes them where the terminal can
    // show them, and left out where it cannot.
    const std::string text(bytes->begin(), bytes->end());
    for (const char* message :
         {kInvalidBackgroundMessage, kInvalidGraphicSetMessage, kInvalidBgmNameMessage}) {
      EXPECT_EQ(text.find(std::string("\"") + message + "\"") != std::string::npos, *locale.utf8)
          << page << " quoting " << message;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ManPages, ManPageRendering,
                         ::testing::Values(ManLocale{"CallersLocale", false, "", std::nullopt},
                                           ManLocale{"NoLocale", true, "", false},
                                           ManLocale{"C", true, "LANG=C", false},
                                           ManLocale{"CUtf8", true, "LC_ALL=C.UTF-8", true}),
                         [](const ::testing::TestParamInfo<ManLocale>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillmere
