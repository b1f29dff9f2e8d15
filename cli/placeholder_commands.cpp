// Subcommands not built yet answer with a usage error. Each is replaced by its own file.
#include <cstdio>

#include "cli/commands.h"

namespace quillmere::cli {

namespace {
int NotBuilt(const char* name) {
  std::fprintf(stderr, "quillmere-cli: '%s' is not available in this build\n", name);
  return kExitUsage;
}
}  // namespace

int RunRender(std::span<const std::string_view>) { return NotBuilt("render"); }

}  // namespace quillmere::cli
