// quillmere-cli: the stage core without a window, for batch work on stage files. Every command and
// option is declared here, in one table for the parser.
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <map>
#include <new>
#include <sstream>
#include <string>

namespace quillmere::cli {

namespace {

constexpr const char* kFooter =
    "Every message starts with the name of the file it is about.\n"
    "The editor keeps every unsaved change in a recovery journal in\n"
    "$XDG_STATE_HOME/quillmere/journal (~/.local/state/quillmere/journal);\n"
    "'quillmere-cli recover STAGE' restores it.\n"
    "Exit codes: 0 success, 1 a refused or unreadable file or a failed output, 2 wrong usage\n"
    "(diff: 0 equal, 1 different, 2 error).";

// The first line of each command's help and of its usage errors.
const std::map<std::string, std::string>& UsageLines() {
  static const std::map<std::string, std::string> lines = {
      {"log", "log [--jobs N] FILE..."},
      {"info", "info [--json] [--jobs N] FILE..."},
      {"roundtrip", "roundtrip IN OUT | roundtrip -o DIR [--jobs N] FILE..."},
      {"render", "render [OPTIONS] FILE OUT | render -o DIR [--format bmp|png] [OPTIONS] FILE..."},
      {"dump", "dump STAGE [OUT.json]"},
      {"build", "build IN.json OUT.dat"},
      {"diff", "diff [--json] OLD NEW"},
      {"set", "set STAGE [--background N] [--graphic-set N] [--bgm NAME] [-o OUT]"},
      {"recover", "recover STAGE [-o OUT] | recover --list"},
  };
  return lines;
}

std::optional<uint32_t> ParseNumber(std::string_view text) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Two numbers separated by the given character, as "3,4" or "466x240".
std::optional<std::pair<uint32_t, uint32_t>> ParsePair(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const auto first = ParseNumber(text.substr(0, at));
  const auto second = ParseNumber(text.substr(at + 1));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

// An option whose value is two numbers; a value that is not refused with problem.
void AddPairOption(CLI::App* command, const std::string& name, const std::string& value_name,
                   char separator, const std::string& description, const std::string& problem,
                   const std::function<bool(std::pair<uint32_t, uint32_t>)>& store) {
  command
      ->add_option_function<std::string>(
          name,
          [=](const std::string& text) {
            const auto pair = ParsePair(text, separator);
            if (!pair || !store(*pair)) throw CLI::ValidationError(name, problem);
          },
          description)
      ->type_name(value_name);
}

void AddJobs(CLI::App* command, unsigned& jobs) {
  command->add_option("-j,--jobs", jobs, "files handled at once (default: one per core)")
      ->check(CLI::Range(1u, 4096u))
      ->type_name("N");
}

void AddFiles(CLI::App* command, std::vector<std::string>& files, const std::string& what) {
  command->add_option("FILE", files, what)->required()->type_name("FILE");
}

// A command, its help beginning with its usage line.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  return app.add_subcommand(name, description + "\nusage: quillmere-cli " + UsageLines().at(name));
}

// The command the parser was in when it failed (the last subcommand it reached), or nullptr.
const CLI::App* FailedCommand(const CLI::App& app) {
  const auto commands = app.get_subcommands();
  return commands.empty() ? nullptr : commands.back();
}

}  // namespace

int UsageError(const char* command, const std::string& problem) {
  const auto line = UsageLines().find(command);
  if (line != UsageLines().end())
    std::fprintf(stderr, "usage: quillmere-cli %s\n", line->second.c_str());
  std::fprintf(stderr,
               "quillmere-cli %s: %s\nRun 'quillmere-cli %s --help' for more information.\n",
               command, problem.c_str(), command);
  return kExitUsage;
}

int Main(int argc, char** argv) {
  CLI::App app("Reads, checks, converts and draws stage files without the editor's window.",
               "quillmere-cli");
  app.set_version_flag("--version", "quillmere-cli " QUILLMERE_VERSION);
  app.require_subcommand(1, 1);
  app.footer(kFooter);

  LogCommand log;
  CLI::App* log_app = AddCommand(app, "log", "print the load log of stage files");
  AddFiles(log_app, log.files, "stage files; - reads standard input");
  AddJobs(log_app, log.jobs);

  InfoCommand info;
  CLI::App* info_app = AddCommand(app, "info", "print a short summary of stage files");
  AddFiles(info_app, info.files, "stage files; - reads standard input");
  AddJobs(info_app, info.jobs);
  info_app->add_flag("--json", info.json,
                     "one line of JSON per file (the file's name, the counts, the settings)");

  RoundtripCommand roundtrip;
  CLI::App* roundtrip_app =
      AddCommand(app, "roundtrip", "read stage files and write them again in the canonical layout");
  AddFiles(roundtrip_app, roundtrip.files,
           "IN OUT (an OUT of - is standard output), or with -o the stage files");
  roundtrip_app
      ->add_option("-o,--output-dir", roundtrip.out_dir,
                   "write each file into this folder, under its own name")
      ->type_name("DIR");
  AddJobs(roundtrip_app, roundtrip.jobs);

  RenderCommand render;
  CLI::App* render_app = AddCommand(
      app, "render", "draw the map as the editor does and write it as BMP (or PNG for .png)");
  AddFiles(render_app, render.files,
           "FILE OUT (an OUT of - is standard output), or with -o the stage files");
  render_app
      ->add_option("-o,--output-dir", render.out_dir,
                   "write one picture per stage into this folder, named after the stage")
      ->type_name("DIR");
  render_app->add_option("--format", render.format, "the pictures' format with -o")
      ->check(CLI::IsMember({"bmp", "png"}))
      ->default_val("bmp");
  AddJobs(render_app, render.jobs);
  render_app->add_flag("--appearance", render.options.appearance,
                       "draw the appearance colours instead of the collision shapes");
  render_app->add_flag_callback(
      "--no-boxes", [&] { render.options.boxes = false; }, "leave out the boxes");
  render_app->add_flag_callback(
      "--no-sprites", [&] { render.options.markers = false; }, "leave out the object markers");
  render_app->add_flag_callback(
      "--no-moving-terrain", [&] { render.options.moving_terrain = false; },
      "leave out the moving terrain");
  AddPairOption(render_app, "--select-cell", "C,R", ',', "mark cell C,R (row 0 is the bottom row)",
                "--select-cell takes C,R (column and row from the bottom)", [&](auto pair) {
                  render.cell = pair;
                  return true;
                });
  AddPairOption(render_app, "--select-object", "KIND,INDEX", ',',
                "mark object KIND,INDEX (KIND 0 foe, 1 event point, 2 item, 3 boss, 4 special)",
                "--select-object takes KIND,INDEX with KIND 0 (foe) to 4 (special item)",
                [&](auto pair) {
                  render.object = pair;
                  return pair.first <= 4;
                });
  AddPairOption(
      render_app, "--view", "WxH", 'x', "the size of the view in pixels (default 466x240)",
      "--view takes WxH, each from 1 to 32767 pixels", [&](auto pair) {
        render.view_width = static_cast<int>(pair.first);
        render.view_height = static_cast<int>(pair.second);
        return pair.first >= 1 && pair.second >= 1 && pair.first <= 32767 && pair.second <= 32767;
      });
  render_app
      ->add_option_function<int>(
          "--bpp", [&](int bits) { render.bits = bits; }, "the BMP picture's bits per pixel")
      ->check(CLI::IsMember({1, 4, 8, 24}))
      ->type_name("24|8|4|1");

  DumpCommand dump;
  CLI::App* dump_app =
      AddCommand(app, "dump", "write a stage's every field as JSON (docs/stage-json.md)");
  dump_app->add_option("STAGE", dump.stage, "the stage file; - reads standard input")->required();
  dump_app->add_option("OUT", dump.out, "the JSON file; standard output when left out or -");

  BuildCommand build;
  CLI::App* build_app =
      AddCommand(app, "build", "write the stage file that a JSON document describes");
  build_app->add_option("JSON", build.json, "the JSON document; - reads standard input")
      ->required();
  build_app->add_option("OUT", build.out, "the stage file; - is standard output")->required();

  DiffCommand diff;
  CLI::App* diff_app =
      AddCommand(app, "diff", "list what differs between two stages, whatever their files' layout");
  diff_app->add_option("OLD", diff.old_file, "the old stage file; - reads standard input")
      ->required();
  diff_app->add_option("NEW", diff.new_file, "the new stage file; - reads standard input")
      ->required();
  diff_app->add_flag("--json", diff.json, "write the differences as a JSON document");

  SetCommand set;
  CLI::App* set_app = AddCommand(
      app, "set",
      "change the background, graphic set or BGM name as the stage settings dialog does, and "
      "save the stage (in the canonical layout)");
  set_app->add_option("STAGE", set.stage, "the stage file")->required();
  set_app->add_option("--background", set.background, "the background id, 0 to 1000")
      ->type_name("N");
  set_app->add_option("--graphic-set", set.graphic_set, "the graphic set id, 0 to 1000")
      ->type_name("N");
  set_app->add_option("--bgm", set.bgm, "the BGM name: printable ASCII characters, or empty")
      ->type_name("NAME");
  set_app
      ->add_option("-o,--output", set.out,
                   "write the stage here (- is standard output) "
                   "instead of over STAGE")
      ->type_name("OUT");

  RecoverCommand recover;
  CLI::App* recover_app = AddCommand(
      app, "recover",
      "restore the changes the editor kept in its recovery journal for a stage file and not saved "
      "(after a crash, a kill or a closed window), or finish a save written in place that was "
      "interrupted; the journal is in $XDG_STATE_HOME/quillmere/journal (by default "
      "~/.local/state/quillmere/journal)");
  recover_app->add_option("STAGE", recover.stage, "the stage file, as the editor opened it");
  recover_app
      ->add_option("-o,--output", recover.out,
                   "write the restored stage here (- is standard output) instead of over STAGE, "
                   "which then keeps its journal")
      ->type_name("OUT");
  recover_app->add_flag("--list", recover.list,
                        "list the journals with their stage files, times and change counts");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      std::ostringstream help;
      app.exit(e, help, help);
      WriteStdout(help.str());
      return FinishStdout() ? kExitOk : kExitRefused;
    }
    if (const CLI::App* command = FailedCommand(app)) {
      return UsageError(command->get_name().c_str(), e.what());
    }
    std::fprintf(stderr, "quillmere-cli: %s\n\n%s", e.what(), app.help().c_str());
    return kExitUsage;
  }

  if (log_app->parsed()) return RunLog(log);
  if (info_app->parsed()) return RunInfo(info);
  if (roundtrip_app->parsed()) return RunRoundtrip(roundtrip);
  if (render_app->parsed()) return RunRender(render);
  if (dump_app->parsed()) return RunDump(dump);
  if (build_app->parsed()) return RunBuild(build);
  if (diff_app->parsed()) return RunDiff(diff);
  if (set_app->parsed()) return RunSet(set);
  if (recover_app->parsed()) return RunRecover(recover);
  return kExitUsage;
}

}  // namespace quillmere::cli

// Every command runs inside this boundary (and each file of a batch inside its own): running out
// of memory or any other failure that a command did not handle itself ends the program with a
// message and exit code 1, never with an abort.
int main(int argc, char** argv) {
  // A write beyond the file size limit (ulimit -f) then fails with its cause, reported as any
  // failed write is and leaving the old file as it was, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return quillmere::cli::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("quillmere-cli: out of memory; nothing was written\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere-cli: %s; nothing was written\n", failure.what());
  } catch (...) {
    std::fputs("quillmere-cli: an unexpected failure; nothing was written\n", stderr);
  }
  return quillmere::cli::kExitRefused;
}
