// quillmere-cli: the stage core without a window, for batch work on stage files. Every command and
// option is declared here, in one table for the parser.
#include "catalogue/whole_number.h"
#include "cli/commands.h"
#include "cli/usage_hints.h"

#include <CLI/CLI.hpp>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <new>
#include <sstream>
#include <string>

namespace quillmere::cli {

namespace {

// Turns the command line into one filled command structure and hands it to the matching Run
// function. The options write into structures on Main's stack, which therefore have to live until
// the dispatch at its end. An option's callback refuses a value by throwing CLI::ValidationError,
// which leaves the parse as a ParseError and becomes a usage message with exit code 2. Parsing
// checks what the text alone can show; whatever depends on a stage, such as whether a cell lies in
// its map, is left to the Run functions.
constexpr const char* kFooter =
    "Every message starts with the name of the file it is about.\n"
    "The editor keeps every unsaved change in a recovery journal in\n"
    "$XDG_STATE_HOME/quillmere/journal (~/.local/state/quillmere/journal);\n"
    "'quillmere-cli recover STAGE' restores it.\n"
    "Exit codes: 0 success, 1 a refused or unreadable file or a failed output, 2 wrong usage\n"
    "(diff: 0 equal, 1 different, 2 error; find: 0 matches, 1 none, 2 error;\n"
    "lint: 0 clean, 1 findings, 2 error).";

// The first line of each command's help and of its usage errors.
const std::map<std::string, std::string>& UsageLines() {
  // Built on the first call and kept for the program's life, so the reference returned stays
  // valid. The keys must match the names given to AddCommand: it looks them up with at(), which
  // throws for a missing name, and so a command added without its line here would stop the program
  // at start, whatever command was asked for.
  static const std::map<std::string, std::string> lines = {
      {"log", "log [--jobs N] FILE..."},
      {"info", "info [--json] [--jobs N] FILE..."},
      {"roundtrip", "roundtrip IN OUT | roundtrip -o DIR [--jobs N] FILE..."},
      {"render",
       "render [--format bmp|png] [OPTIONS] FILE OUT | render -o DIR [--format bmp|png] [OPTIONS] "
       "FILE..."},
      {"dump", "dump STAGE [OUT.json]"},
      {"build", "build IN.json OUT.dat"},
      {"diff", "diff [--json] OLD NEW"},
      {"set", "set STAGE [--background N] [--graphic-set N] [--bgm NAME] [-o OUT]"},
      {"copy", "copy STAGE --rect C,R,W,H [OUT.json]"},
      {"paste", "paste STAGE FRAGMENT.json --at C,R [-o OUT]"},
      {"find", "find [--json] [--jobs N] QUERY FILE..."},
      {"replace", "replace QUERY --set FIELD=VALUE... [-o DIR] [--jobs N] FILE..."},
      {"lint", "lint [--json] [--fix [-o DIR]] [--jobs N] FILE..."},
      {"recover", "recover STAGE [-o OUT] | recover --list"},
  };
  return lines;
}

// An option's number, read strictly (ReadWholeNumber); a refusal is a usage error naming the option
// and the value.
uint32_t OptionNumber(const std::string& option, const std::string& text) {
  const WholeNumber number = ReadWholeNumber(text);
  switch (number.refusal) {
    case WholeNumberRefusal::kNone:
      return number.value;
    case WholeNumberRefusal::kNotWhole:
      throw CLI::ValidationError(option, "'" + text +
                                             "' is not a whole number (decimal digits, or 0x and "
                                             "hexadecimal digits)");
    // The too-large case leaves the switch for the throw below it, so every path of the function
    // either returns a value or throws.
    case WholeNumberRefusal::kTooLarge:
      break;
  }
  throw CLI::ValidationError(option, "'" + text + "' is larger than " +
                                         std::to_string(kLargestFieldValue) +
                                         ", the largest a 32-bit field holds");
}

// A numeric option: its value read by OptionNumber and handed to store, which refuses a value out
// of the option's range by returning false; the option then fails saying the value is not within
// range ("from 1 to 4096").
void AddNumberOption(CLI::App* command, const std::string& names, const std::string& option,
                     const std::string& value_name, const std::string& description,
                     const std::string& range, const std::function<bool(uint32_t)>& store) {
  // The callback runs during the parse, long after this function has returned, so it captures its
  // arguments by copy; references to them would dangle. The copied store may itself refer to
  // variables of Main, which are still alive then.
  command
      ->add_option_function<std::string>(
          names,
          [=](const std::string& text) {
            // OptionNumber throws by itself for text that is no number, so store sees numbers
            // only. A store may write the value before refusing it: the throw ends the parse and
            // no command runs with that value.
            if (!store(OptionNumber(option, text))) {
              throw CLI::ValidationError(option, "'" + text + "' is not " + range);
            }
          },
          description)
      ->type_name(value_name);
}

// An option whose value is two numbers separated by the given character, as "3,4" or "466x240";
// a value without the separator, or one store refuses, fails with problem.
void AddPairOption(CLI::App* command, const std::string& name, const std::string& value_name,
                   char separator, const std::string& description, const std::string& problem,
                   const std::function<bool(std::pair<uint32_t, uint32_t>)>& store) {
  command
      ->add_option_function<std::string>(
          name,
          [=](const std::string& text) {
            // The text is split at the first separator and the whole rest is read as the second
            // number. For "466x240" the separator is at 3, which gives 466 and 240; for "3,4,5"
            // the second part would be "4,5", which is not a whole number. A missing separator
            // gets the option's own message, while a bad number gets that of OptionNumber.
            const std::size_t at = text.find(separator);
            if (at == std::string::npos) throw CLI::ValidationError(name, problem);
            const std::pair<uint32_t, uint32_t> pair{OptionNumber(name, text.substr(0, at)),
                                                     OptionNumber(name, text.substr(at + 1))};
            if (!store(pair)) throw CLI::ValidationError(name, problem);
          },
          description)
      ->type_name(value_name);
}

// The option writes through the reference to the command's own field, which has to outlive the
// parse. Left out, the field keeps its initial 0, which stands for one job per core; a 0 that is
// typed is refused, since the range starts at 1.
void AddJobs(CLI::App* command, unsigned& jobs) {
  AddNumberOption(command, "-j,--jobs", "--jobs", "N",
                  "files handled at once, 1 to 4096 (default: one per core)", "from 1 to 4096",
                  [&jobs](uint32_t value) {
                    jobs = value;
                    return value >= 1 && value <= 4096;
                  });
}

// At least one name is required, but the parser sets no upper count. Forms that need exactly two
// names, such as FILE OUT of render, have that checked by their Run function, because it depends
// on whether an output folder was given.
void AddFiles(CLI::App* command, std::vector<std::string>& files, const std::string& what) {
  command->add_option("FILE", files, what)->required()->type_name("FILE");
}

// A command, its help beginning with its usage line.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  // The usage line is part of the description, so the help and UsageError show the same text from
  // one table.
  return app.add_subcommand(name, description + "\nusage: quillmere-cli " + UsageLines().at(name));
}

// The command the parser was in when it failed (the last subcommand it reached), or nullptr.
const CLI::App* FailedCommand(const CLI::App& app) {
  // CLI11 lists here the subcommands found on the command line, not all those declared. The list
  // is empty when the parse failed before reaching one, as for a bare program name.
  const auto commands = app.get_subcommands();
  return commands.empty() ? nullptr : commands.back();
}

}  // namespace

int UsageError(const char* command, const std::string& problem) {
  const auto line = UsageLines().find(command);
  // A name missing from the table costs only the usage line; the problem and the pointer to the
  // help are printed all the same.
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
  // QUILLMERE_VERSION has to be a string literal, as it is joined to the text before it at compile
  // time.
  app.set_version_flag("--version", "quillmere-cli " QUILLMERE_VERSION);
  // Exactly one subcommand is demanded, neither none nor two, and the dispatch at the end relies
  // on this.
  app.require_subcommand(1, 1);
  app.footer(kFooter);

  // Each structure is declared here and not in a narrower scope because its options keep
  // references to it: the parse writes through them, and the Run function reads the result.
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
      app, "render", "draw the map as the editor does and write it as a BMP or PNG picture");
  AddFiles(render_app, render.files,
           "FILE OUT (an OUT of - is standard output), or with -o the stage files");
  render_app
      ->add_option("-o,--output-dir", render.out_dir,
                   "write one picture per stage into this folder, named after the stage")
      ->type_name("DIR");
  // The check lets through just the two spellings that RunRender compares with. Without the option
  // the format stays empty, which tells RunRender to go by the output's name.
  render_app
      ->add_option("--format", render.format,
                   "the picture's format; by default that of OUT's ending (.bmp or .png), and "
                   "BMP with -o or for an OUT of -")
      ->check(CLI::IsMember({"bmp", "png"}))
      ->type_name("bmp|png");
  AddJobs(render_app, render.jobs);
  render_app->add_flag("--appearance", render.options.appearance,
                       "draw the appearance colours instead of the collision shapes");
  // A plain flag bound to the field would set it to true when given; these options turn something
  // off, so a callback stores false.
  render_app->add_flag_callback(
      "--no-boxes", [&] { render.options.boxes = false; }, "leave out the boxes");
  render_app->add_flag_callback(
      "--no-sprites", [&] { render.options.markers = false; }, "leave out the object markers");
  render_app->add_flag_callback(
      "--no-moving-terrain", [&] { render.options.moving_terrain = false; },
      "leave out the moving terrain");
  // Any pair of 32-bit numbers is accepted here, since the map's size is not known before the
  // stage is read; SelectionFor then refuses a cell outside it.
  AddPairOption(render_app, "--select-cell", "C,R", ',', "mark cell C,R (row 0 is the bottom row)",
                "--select-cell takes C,R (column and row from the bottom)", [&](auto pair) {
                  render.cell = pair;
                  return true;
                });
  // KIND must be refused above 4 here, because SelectionFor converts it to an ObjectTab without
  // testing it again. INDEX is compared there with the number of such objects in the stage.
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
        // Both sides need at least one pixel, and the upper bound applies to each by itself:
        // "32767x1" passes, "0x240" and "32768x1" do not.
        return pair.first >= 1 && pair.second >= 1 && pair.first <= 32767 && pair.second <= 32767;
      });
  // The field stays without a value when the option is left out. That lets RunRender take 24 bits
  // by default and still refuse --bpp for a PNG picture, even when the number given is 24.
  AddNumberOption(render_app, "--bpp", "--bpp", "24|8|4|1", "the BMP picture's bits per pixel",
                  "24, 8, 4 or 1", [&](uint32_t bits) {
                    render.bits = static_cast<int>(bits);
                    return bits == 24 || bits == 8 || bits == 4 || bits == 1;
                  });
  render_app
      ->add_option_function<std::string>(
          "--zoom",
          [&](const std::string& scale) {
            // The scale is matched as text, not read as a number, and a text that names no step
            // gives no value. The field is assigned after that test, so it holds either its
            // default or a valid step.
            const std::optional<ZoomStep> zoom = ZoomStep::FromScale(scale);
            if (!zoom) {
              throw CLI::ValidationError("--zoom", "--zoom takes 1/16, 1/8, 1/4, 1/2, 1, 2 or 4");
            }
            render.zoom = *zoom;
          },
          "draw at this zoom step of the editor's view, from 1/16 (a pixel a cell) to 4 (64 pixels "
          "a cell); 1, 16 pixels a cell, is the default")
      ->type_name("1/16|1/8|1/4|1/2|1|2|4");
  render_app
      ->add_option_function<std::string>(
          "--overlay",
          [&](const std::string& name) {
            // "none" is a name like the others and yields a value, Overlay::kNone; the missing
            // value stands for an unknown name.
            const std::optional<Overlay> overlay = OverlayFromName(name);
            if (!overlay) {
              throw CLI::ValidationError("--overlay",
                                         "--overlay takes terrain, material, slide, box or none");
            }
            render.overlay = *overlay;
          },
          "colour each cell by its terrain kind, material, slide speed or box kind instead of "
          "drawing it")
      ->type_name("terrain|material|slide|box|none");

  DumpCommand dump;
  CLI::App* dump_app =
      AddCommand(app, "dump", "write a stage's every field as JSON (docs/stage-json.md)");
  dump_app->add_option("STAGE", dump.stage, "the stage file; - reads standard input")->required();
  // This argument is not required, unlike OUT of build below: left out, the text stays empty,
  // which means standard output.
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
  // Any value of the 32-bit fields is read here; the dialog's checks then refuse those above 1000
  // with its messages.
  AddNumberOption(set_app, "--background", "--background", "N", "the background id, 0 to 1000", "",
                  [&](uint32_t value) {
                    // This store accepts every value, so the range text handed over with the
                    // option is left empty and does not appear in a message. The field is an
                    // optional: without a value, RunSet checks the id the stage already holds.
                    set.background = value;
                    return true;
                  });
  AddNumberOption(set_app, "--graphic-set", "--graphic-set", "N", "the graphic set id, 0 to 1000",
                  "", [&](uint32_t value) {
                    set.graphic_set = value;
                    return true;
                  });
  set_app->add_option("--bgm", set.bgm, "the BGM name: printable ASCII characters, or empty")
      ->type_name("NAME");
  set_app
      ->add_option("-o,--output", set.out,
                   "write the stage here (- is standard output) "
                   "instead of over STAGE")
      ->type_name("OUT");

  CopyCommand copy;
  CLI::App* copy_app = AddCommand(
      app, "copy",
      "write the cells and objects of a rectangle as a fragment, as the window's Ctrl+C copies it");
  copy_app->add_option("STAGE", copy.stage, "the stage file; - reads standard input")->required();
  copy_app
      ->add_option_function<std::string>(
          "--rect",
          [&copy](const std::string& text) {
            const std::string problem =
                "--rect takes C,R,W,H (the lower left cell, row 0 the bottom row, and the size)";
            // The first three numbers end at a comma and the last takes all that is left. For
            // "3,0,10,5" the parts begin at 0, 2, 4 and 7 and give 3, 0, 10 and 5. With "3,0,10"
            // the search for the third comma fails and the option's message is shown; with a fifth
            // number the last part would be "5,6", which is refused as no whole number.
            std::array<uint32_t, 4> numbers{};
            std::size_t from = 0;
            for (std::size_t i = 0; i < numbers.size(); ++i) {
              const std::size_t at = i + 1 < numbers.size() ? text.find(',', from) : text.size();
              if (at == std::string::npos) throw CLI::ValidationError("--rect", problem);
              numbers[i] = OptionNumber("--rect", text.substr(from, at - from));
              // After the last number this is one past the end of the text, but the loop is over
              // and it is not used again.
              from = at + 1;
            }
            // The fields are filled after all four numbers were read, so a refused text changes
            // none of them.
            copy.column = numbers[0];
            copy.row = numbers[1];
            copy.width = numbers[2];
            copy.height = numbers[3];
          },
          "the rectangle: its lower left cell C,R and its size W,H in cells")
      ->type_name("C,R,W,H")
      ->required();
  copy_app->add_option("OUT", copy.out, "the fragment's file; - or none is standard output");

  PasteCommand paste;
  CLI::App* paste_app = AddCommand(
      app, "paste",
      "apply a fragment with its lower left corner at a cell, as the window's Ctrl+V does, and "
      "save the stage (in the canonical layout)");
  paste_app->add_option("STAGE", paste.stage, "the stage file")->required();
  paste_app->add_option("FRAGMENT", paste.fragment, "the fragment; - reads standard input")
      ->required();
  AddPairOption(paste_app, "--at", "C,R", ',',
                "the cell the fragment's lower left corner goes to (row 0 is the bottom row)",
                "--at takes C,R (column and row from the bottom)", [&](auto pair) {
                  paste.column = pair.first;
                  paste.row = pair.second;
                  return true;
                });
  // AddPairOption returns nothing, so the option is looked up by its name to make it required. The
  // name must be the one it was added with, or the lookup throws.
  paste_app->get_option("--at")->required();
  paste_app
      ->add_option("-o,--output", paste.out,
                   "write the stage here (- is standard output) instead of over STAGE")
      ->type_name("OUT");

  FindCommand find;
  CLI::App* find_app =
      AddCommand(app, "find",
                 "print the records or cells of stage files that a query matches (docs/query.md)");
  find_app
      ->add_option("QUERY", find.query, "terms such as foes.kind=2 foes.x>=320, or a collection")
      ->required();
  AddFiles(find_app, find.files, "stage files; - reads standard input");
  find_app->add_flag("--json", find.json, "one line of JSON per match");
  AddJobs(find_app, find.jobs);

  ReplaceCommand replace;
  CLI::App* replace_app =
      AddCommand(app, "replace",
                 "set a field in every record or cell a query matches, and save the stages (in "
                 "the canonical layout)");
  replace_app->add_option("QUERY", replace.query, "the query, as for find")->required();
  // The option collects into a list and would by default take every word that follows it. With
  // extra arguments off, each --set takes one word: in "--set foes.kind=5 a.dat" the second word
  // stays a FILE. A further setting needs its own --set.
  replace_app
      ->add_option("--set", replace.settings,
                   "the field and its new value, such as foes.kind=5; may be given again")
      ->required()
      ->allow_extra_args(false)
      ->type_name("FIELD=VALUE");
  AddFiles(replace_app, replace.files, "stage files, each saved over itself unless -o is given");
  replace_app
      ->add_option("-o,--output-dir", replace.out_dir,
                   "write each stage into this folder, under its own name")
      ->type_name("DIR");
  AddJobs(replace_app, replace.jobs);

  LintCommand lint;
  CLI::App* lint_app =
      AddCommand(app, "lint", "check stage files for what the game or the editor cannot follow");
  AddFiles(lint_app, lint.files, "stage files; - reads standard input");
  lint_app->add_flag("--json", lint.json, "one line of JSON per finding");
  lint_app->add_flag("--fix", lint.fix,
                     "clamp positions into the map and delete exact duplicates, and save the "
                     "stages that changed");
  lint_app
      ->add_option("-o,--output-dir", lint.out_dir,
                   "with --fix, write every stage into this folder instead of over itself")
      ->type_name("DIR");
  AddJobs(lint_app, lint.jobs);
  RecoverCommand recover;
  CLI::App* recover_app = AddCommand(
      app, "recover",
      "restore the changes the editor kept in its recovery journal for a stage file and not saved "
      "(after a crash, a kill or a closed window), or finish a save written in place that was "
      "interrupted; the journal is in $XDG_STATE_HOME/quillmere/journal (by default "
      "~/.local/state/quillmere/journal)");
  // STAGE is not marked as required because --list goes without it; RunRecover checks that exactly
  // one of the two is given.
  recover_app->add_option("STAGE", recover.stage, "the stage file, as the editor opened it");
  recover_app
      ->add_option("-o,--output", recover.out,
                   "write the restored stage here (- is standard output) instead of over STAGE, "
                   "which then keeps its journal")
      ->type_name("OUT");
  recover_app->add_flag("--list", recover.list,
                        "list the journals with their stage files, times and change counts");

  try {
    // The option callbacks run inside this call, so their ValidationErrors are caught below with
    // the parser's own errors.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as exceptions too, with exit code 0. Their text is
    // collected first and then written like a command's output, so that a failing standard output
    // is noticed and changes the exit code.
    if (e.get_exit_code() == 0) {
      std::ostringstream help;
      app.exit(e, help, help);
      WriteStdout(help.str());
      if (FinishStdout()) return kExitOk;
      // diff's 1 says "they differ": its failures are 2.
      return FailedCommand(app) == diff_app ? kExitDiffError : kExitRefused;
    }
    // A misspelt command or option: the word and what it was likely meant to be, not the help.
    if (const std::optional<std::string> unknown = UnknownWordMessage(app)) {
      std::fputs(unknown->c_str(), stderr);
      return kExitUsage;
    }
    // When a command was reached, the message is that command's own, with its usage line.
    // Otherwise there is no command to point to, and the help of the whole program is printed
    // instead.
    if (const CLI::App* command = FailedCommand(app)) {
      return UsageError(command->get_name().c_str(), e.what());
    }
    std::fprintf(stderr, "quillmere-cli: %s\n\n%s", e.what(), app.help().c_str());
    return kExitUsage;
  }

  // A successful parse means that exactly one of these is true, so their order does not matter.
  // The return after them gives the function a result on every path.
  if (log_app->parsed()) return RunLog(log);
  if (info_app->parsed()) return RunInfo(info);
  if (roundtrip_app->parsed()) return RunRoundtrip(roundtrip);
  if (render_app->parsed()) return RunRender(render);
  if (dump_app->parsed()) return RunDump(dump);
  if (build_app->parsed()) return RunBuild(build);
  if (diff_app->parsed()) return RunDiff(diff);
  if (set_app->parsed()) return RunSet(set);
  if (copy_app->parsed()) return RunCopy(copy);
  if (paste_app->parsed()) return RunPaste(paste);
  if (find_app->parsed()) return RunFind(find);
  if (replace_app->parsed()) return RunReplace(replace);
  if (lint_app->parsed()) return RunLint(lint);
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
  // The handlers are tried in order: bad_alloc is itself a std::exception and has to stand first,
  // or the general handler would take it. Its message is a fixed text, so printing it builds no
  // string while memory is short.
  try {
    return quillmere::cli::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("quillmere-cli: out of memory; nothing was written\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere-cli: %s; nothing was written\n", failure.what());
  } catch (...) {
    std::fputs("quillmere-cli: an unexpected failure; nothing was written\n", stderr);
  }
  // Reached only after one of the handlers, since the try block returns the command's own exit
  // code.
  return quillmere::cli::kExitRefused;
}
