// Running quillmere-cli as the user runs it, for the tests of its subcommands. Header-only: the
// path of the program (QUILLMERE_CLI_PATH) is defined for the test programs, not for the support
// library.
#pragma once

#include "support/stage_builder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillmere::fixture {

struct CliRun {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
  long peak_kib = -1;  // the largest resident size of the run's shell and the programs it ran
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
  // The shell is waited for alone, so its resource use is that of this run only.
  int status = -1;
  rusage usage{};
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child > 0) ::wait4(child, &status, 0, &usage);
  auto text = [](const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  };
  CliRun run;
  run.exit_code = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_kib = usage.ru_maxrss;
  if (streams.out.empty()) run.out = text(SlurpFile(dir.File("stdout")));
  run.err = text(SlurpFile(dir.File("stderr")));
  return run;
}

}  // namespace quillmere::fixture
