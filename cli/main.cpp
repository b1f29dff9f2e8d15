// quillmere-cli: the stage core without a window, for batch work on stage files.
#include "cli/commands.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: quillmere-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  log FILE             print the load log of a stage file\n"
    "  roundtrip IN OUT     read a stage file and write it again in the canonical layout\n"
    "  info FILE            print a short summary of a stage file\n"
    "  render FILE OUT [--appearance] [--no-boxes] [--no-sprites] [--no-moving-terrain]\n"
    "         [--select-cell C,R] [--select-object KIND,INDEX] [--view WxH] [--bpp 24|8|4|1]\n"
    "                       draw the map as the editor does and write it as BMP (or PNG for .png)\n"
    "\n"
    "options:\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "An OUT of - writes to standard output.\n"
    "\n"
    "exit codes: 0 success, 1 refused or unreadable file, 2 wrong usage\n";

int Dispatch(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return quillmere::cli::kExitUsage;
  }
  const std::string_view command = args.front();
  const std::span<const std::string_view> rest(args.data() + 1, args.size() - 1);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return quillmere::cli::kExitOk;
  }
  if (command == "--version") {
    std::printf("quillmere-cli %s\n", QUILLMERE_VERSION);
    return quillmere::cli::kExitOk;
  }
  if (command == "log") return quillmere::cli::RunLog(rest);
  if (command == "roundtrip") return quillmere::cli::RunRoundtrip(rest);
  if (command == "info") return quillmere::cli::RunInfo(rest);
  if (command == "render") return quillmere::cli::RunRender(rest);
  std::fprintf(stderr, "quillmere-cli: unknown command '%.*s'\n\n%s",
               static_cast<int>(command.size()), command.data(), kUsage);
  return quillmere::cli::kExitUsage;
}

}  // namespace

// Every command runs inside this boundary: running out of memory or any other failure that a
// command did not handle itself ends the program with a message and exit code 1, never with an
// abort.
int main(int argc, char** argv) {
  try {
    return Dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("quillmere-cli: out of memory; nothing was written\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere-cli: %s; nothing was written\n", failure.what());
  } catch (...) {
    std::fputs("quillmere-cli: an unexpected failure; nothing was written\n", stderr);
  }
  return quillmere::cli::kExitRefused;
}
