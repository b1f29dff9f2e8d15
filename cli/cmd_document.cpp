// The document subcommands: log, roundtrip and info.
#include "cli/commands.h"
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "document/text_format.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace quillmere::cli {

namespace {

int Usage(const char* line) {
  std::fprintf(stderr, "usage: quillmere-cli %s\n", line);
  return kExitUsage;
}

void Print(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

bool WriteOutputFile(std::string_view path, std::span<const uint8_t> bytes) {
  if (path == "-") {
    std::fflush(stdout);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
      std::fprintf(stderr, "Cannot write to standard output: %s\n", std::strerror(errno));
      return false;
    }
    return true;
  }
  if (const auto error = SaveFileSafely(std::string(path), bytes)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return false;
  }
  return true;
}

std::optional<LoadResult> LoadStageFile(std::string_view path, bool print_log) {
  std::string error;
  const auto bytes = ReadWholeFile(std::string(path), error);
  if (!bytes) {
    std::fprintf(stderr, "%s\n%s\n", kOpenFailedMessage, error.c_str());
    return std::nullopt;
  }
  LoadResult result = ReadStage(*bytes);
  if (print_log) {
    // The refusal ends the log; it goes to stderr alone.
    const std::size_t shown = result.status == LoadStatus::kLoaded
                                  ? result.log.size()
                                  : result.log.size() - !result.log.empty();
    for (std::size_t i = 0; i < shown; ++i) Print(stdout, result.log[i]);
    std::fflush(stdout);
  }
  if (result.status != LoadStatus::kLoaded) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return std::nullopt;
  }
  return result;
}

int RunLog(std::span<const std::string_view> args) {
  if (args.size() != 1) return Usage("log FILE");
  return LoadStageFile(args[0], true) ? kExitOk : kExitRefused;
}

int RunRoundtrip(std::span<const std::string_view> args) {
  if (args.size() != 2) return Usage("roundtrip IN OUT");
  const auto loaded = LoadStageFile(args[0], false);
  if (!loaded) return kExitRefused;
  const std::vector<uint8_t> bytes = WriteStage(*loaded->stage);
  return WriteOutputFile(args[1], bytes) ? kExitOk : kExitRefused;
}

int RunInfo(std::span<const std::string_view> args) {
  if (args.size() != 1) return Usage("info FILE");
  const auto loaded = LoadStageFile(args[0], false);
  if (!loaded) return kExitRefused;
  const Stage& s = *loaded->stage;
  std::printf("map: %u x %u\n", s.map_width, s.map_height);
  std::printf("foes: %u\n", s.foe_count());
  std::printf("event points: %u\n", s.ep_count());
  std::printf("supplies: %u\n", s.supply_count());
  std::printf("bosses: %u\n", s.boss_count());
  std::printf("special items: %u\n", s.spcobj_count());
  std::printf("SubSection 3 records: %u\n", s.subsection3_count());
  std::string banks;
  for (int i = 0; i < 16; ++i) {
    if (s.bank_offsets[i] == 0) continue;
    banks += Format(" %X (%zu entries)", i, s.bank_data[i] ? s.bank_data[i]->size() : 0);
  }
  std::printf("banks:%s\n", banks.empty() ? " none" : banks.c_str());
  unsigned items = 0, groups = 0;
  for (const auto& group_items : s.obj2_items) {
    if (!group_items) continue;
    items += static_cast<unsigned>(group_items->size());
    ++groups;
  }
  std::printf("Obj2 items: %u in %u groups\n", items, groups);
  std::printf("background id: %u\n", s.background_id);
  std::printf("graphic set: %u\n", s.graphic_set);
  Print(stdout, "BGM name: \"" + NameToUtf8(s.bgm_name.value_or(std::string())) + "\"\n");
  return kExitOk;
}

}  // namespace quillmere::cli
