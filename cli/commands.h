// The subcommands of quillmere-cli. main.cpp declares their options (one table for the parser) and
// fills these structures; each Run function does the work and returns the exit code: 0 success,
// 1 a refused or unreadable file (or a failed output), 2 wrong usage.
#pragma once

#include "cli/batch.h"
#include "view/map_renderer.h"
#include "view/overlay.h"
#include "view/zoom_step.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::cli {

struct LogCommand {
  std::vector<std::string> files;  // "-" is standard input
  unsigned jobs = 0;
};

struct InfoCommand {
  std::vector<std::string> files;  // "-" is standard input
  unsigned jobs = 0;
  bool json = false;
};

struct RoundtripCommand {
  std::vector<std::string> files;  // IN OUT, or the inputs when out_dir is set
  std::string out_dir;
  unsigned jobs = 0;
};

struct RenderCommand {
  std::vector<std::string> files;  // FILE OUT, or the inputs when out_dir is set
  std::string out_dir;
  std::string format;  // "bmp", "png", or empty: by the output's name
  unsigned jobs = 0;
  DisplayOptions options;
  std::optional<std::pair<uint32_t, uint32_t>> cell;    // column, row from the bottom
  std::optional<std::pair<uint32_t, uint32_t>> object;  // kind, index
  int view_width = 466;
  int view_height = 240;
  std::optional<int> bits;
  ZoomStep zoom;                     // --zoom, 16 pixels a cell unless given
  Overlay overlay = Overlay::kNone;  // --overlay
};

struct DumpCommand {
  std::string stage;
  std::string out;  // empty or "-": standard output
};

struct BuildCommand {
  std::string json;  // "-" is standard input
  std::string out;   // "-" is standard output
};

// diff's exit codes: 0 equal, 1 different, 2 an error (a file refused, usage, output).
inline constexpr int kExitDiffers = 1;
inline constexpr int kExitDiffError = 2;

struct DiffCommand {
  std::string old_file;  // "-" is standard input
  std::string new_file;
  bool json = false;
};

struct SetCommand {
  std::string stage;
  std::optional<uint32_t> background;  // whole numbers; the dialog's checks come later
  std::optional<uint32_t> graphic_set;
  std::optional<std::string> bgm;
  std::string out;  // empty: the stage file itself
};

struct CopyCommand {
  std::string stage;  // "-" is standard input
  uint32_t column = 0;
  uint32_t row = 0;  // row 0 is the bottom row
  uint32_t width = 0;
  uint32_t height = 0;
  std::string out;  // empty or "-": standard output
};

struct PasteCommand {
  std::string stage;
  std::string fragment;  // "-" is standard input
  uint32_t column = 0;
  uint32_t row = 0;
  std::string out;  // empty: the stage file itself
};

// find's and lint's exit codes besides 0: none found, and an error (a file refused, usage, output).
inline constexpr int kExitNoneFound = 1;
inline constexpr int kExitSearchError = 2;

struct FindCommand {
  std::string query;
  std::vector<std::string> files;  // "-" is standard input
  unsigned jobs = 0;
  bool json = false;
};

struct ReplaceCommand {
  std::string query;
  std::vector<std::string> settings;  // FIELD=VALUE, stored in this order
  std::vector<std::string> files;     // each written over itself, or into out_dir
  std::string out_dir;
  unsigned jobs = 0;
};

struct LintCommand {
  std::vector<std::string> files;  // "-" is standard input
  unsigned jobs = 0;
  bool json = false;
  bool fix = false;  // repair what has a repair and save the stage (into out_dir, or over itself)
  std::string out_dir;
};

struct RecoverCommand {
  std::string stage;  // empty with list
  std::string out;    // empty: over the stage file
  bool list = false;
};

int RunLog(const LogCommand& command);
int RunInfo(const InfoCommand& command);
int RunRoundtrip(const RoundtripCommand& command);
int RunRender(const RenderCommand& command);
int RunDump(const DumpCommand& command);
int RunBuild(const BuildCommand& command);
int RunDiff(const DiffCommand& command);
int RunSet(const SetCommand& command);
// copy writes a fragment of a stage (docs/stage-json.md, "Fragments"); paste applies one as the
// window's Ctrl+V does.
int RunCopy(const CopyCommand& command);
int RunPaste(const PasteCommand& command);
int RunFind(const FindCommand& command);
int RunReplace(const ReplaceCommand& command);
int RunLint(const LintCommand& command);
int RunRecover(const RecoverCommand& command);

// Where a batch command writes the output for input: dir/<input's name without its extension>
// followed by extension, or dir/<input's name> when extension is empty.
std::string OutputPathIn(const std::string& dir, const std::string& input,
                         const std::string& extension);

// Checks a command's inputs before any is read: standard input ("-") given at most once, and not
// at all with an output folder (dir not empty), where it has no name to be written under; no two
// inputs written to the same path; the folder a folder, made with the folders above it when it is
// missing (and said so on stderr). On a refusal prints its message and returns the exit code (2
// for wrong usage, 1 for a folder that is a file or cannot be made).
std::optional<int> RefuseInputs(const std::vector<std::string>& inputs, const std::string& dir,
                                const std::string& extension, const char* command);

// The memory the work on a stage file of file_bytes needs besides the program: the file's bytes
// and the stage read from them (about as large), and extra (what the output takes beyond them).
// For standard input, whose length is not known, that of the longest stage file.
uint64_t StageWorkMemory(std::optional<uint64_t> file_bytes, uint64_t extra = 0);

// Prints "quillmere-cli COMMAND: problem" and a pointer to the help to stderr; returns 2.
int UsageError(const char* command, const std::string& problem);

}  // namespace quillmere::cli
