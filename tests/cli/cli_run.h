// Running quillmere-cli as the user runs it, for the tests of its subcommands. Header-only: the
// path of the program (QUILLMERE_CLI_PATH) is defined for the test programs, not for the support
// library.
#pragma once

#include "support/stage_builder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace quillmere::fixture {

struct CliRun {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Where the program's standard streams lead, besides the defaults.
struct CliStreams {
  std::string in;     // a file for standard input; empty: the test's own
  std::string out;    // a file for standard output, caught in CliRun::out only when empty
  std::string shell;  // shell commands run first, in the program's shell ("ulimit -f 1;")
};

// Runs quillmere-cli with the arguments (none may hold a single quote), its output and error
// streams caught in files of dir. Its state folder (the journal's) is dir/state unless the shell
// commands set XDG_STATE_HOME, so no test touches the user's.
inline CliRun RunCli(const TempDir& dir, const std::vector<std::string>& args,
                     const CliStreams& streams = {}) {
  std::string command = "export XDG_STATE_HOME='" + dir.File("state") + "'; " + streams.shell +
                        "'" QUILLMERE_CLI_PATH "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  if (!streams.in.empty()) command += " <'" + streams.in + "'";
  const std::string out = streams.out.empty() ? dir.File("stdout") : streams.out;
  command += " >'" + out + "' 2>'" + dir.File("stderr") + "'";
  const int status = std::system(command.c_str());
  auto text = [](const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  CliRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (streams.out.empty()) run.out = text(SlurpFile(dir.File("stdout")));
  run.err = text(SlurpFile(dir.File("stderr")));
  return run;
}

}  // namespace quillmere::fixture
