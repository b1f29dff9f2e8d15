// The document subcommands: log, info and roundtrip.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/file_io.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/text_format.h"
#include "exchange/json_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace quillmere::cli {

namespace {

// Text for stdout: as it is for a single file, each line after "NAME: " when there are several
// (as grep does), so the lines of a batch can be told apart.
std::string Labelled(const std::string& text, const std::string& name, bool label) {
  // A single file's text goes out untouched, so what is printed for it is exactly what the command
  // made.
  if (!label) return text;
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The end is taken one past the newline, so each newline travels with its own line; a last
    // line without one is copied as it is and gets none. For the name N, "a\nb" becomes "N: a\nN:
    // b", and an empty text stays empty, without a lone label.
    end = end == std::string::npos ? text.size() : end + 1;
    out += name;
    out += ": ";
    out.append(text, start, end - start);
    start = end;
  }
  return out;
}

std::string InfoText(const Stage& s) {
  std::string text;
  text += Format("map: %u x %u\n", s.map_width, s.map_height);
  text += Format("foes: %u\n", s.foe_count());
  text += Format("event points: %u\n", s.ep_count());
  text += Format("supplies: %u\n", s.supply_count());
  text += Format("bosses: %u\n", s.boss_count());
  text += Format("special items: %u\n", s.spcobj_count());
  text += Format("SubSection 3 records: %u\n", s.subsection3_count());
  std::string banks;
  for (int i = 0; i < 16; ++i) {
    // A bank counts as present by its offset alone: one with an offset but no data is still
    // listed, with 0 entries. The index is printed in hexadecimal, so bank 10 appears as A here,
    // while InfoJson writes the number 10.
    if (s.bank_offsets[i] == 0) continue;
    banks += Format(" %X (%zu entries)", i, s.bank_data[i] ? s.bank_data[i]->size() : 0);
  }
  // Every piece brings its own leading space, which gives "banks: none" or "banks: 2 (5 entries) A
  // (0 entries)".
  text += "banks:" + (banks.empty() ? std::string(" none") : banks) + "\n";
  unsigned items = 0, groups = 0;
  for (const auto& group_items : s.obj2_items) {
    // A slot that holds nothing is passed over, but one that holds an empty list still adds to the
    // groups, with no items.
    if (!group_items) continue;
    items += static_cast<unsigned>(group_items->size());
    ++groups;
  }
  text += Format("Obj2 items: %u in %u groups\n", items, groups);
  text += Format("background id: %u\n", s.background_id);
  text += Format("graphic set: %u\n", s.graphic_set);
  text += "BGM name: \"" + NameToUtf8(s.bgm_name.value_or(std::string())) + "\"\n";
  return text;
}

// The same summary as one line of JSON, naming the file.
std::string InfoJson(const Stage& s, const std::string& name) {
  std::string line;
  // The writer's text passes through buffer on its way into line, so line is read only after
  // Finish below.
  JsonOutput buffer(line);
  JsonWriter w(buffer);
  auto key_number = [&](const char* key, uint32_t value) {
    w.Key(key);
    w.Uint(value);
  };
  w.StartObject();
  w.Key("file");
  JsonString(w, name);
  w.Key("map");
  w.StartObject();
  key_number("width", s.map_width);
  key_number("height", s.map_height);
  w.EndObject();
  key_number("foes", s.foe_count());
  key_number("event_points", s.ep_count());
  key_number("supplies", s.supply_count());
  key_number("bosses", s.boss_count());
  key_number("special_items", s.spcobj_count());
  key_number("subsection3", s.subsection3_count());
  w.Key("banks");
  w.StartArray();
  for (int i = 0; i < 16; ++i) {
    // The same test as in InfoText, so both forms list the same banks.
    if (s.bank_offsets[i] == 0) continue;
    w.StartObject();
    key_number("index", static_cast<uint32_t>(i));
    key_number("entries", s.bank_data[i] ? static_cast<uint32_t>(s.bank_data[i]->size()) : 0);
    w.EndObject();
  }
  w.EndArray();
  uint32_t items = 0, groups = 0;
  for (const auto& group_items : s.obj2_items) {
    if (!group_items) continue;
    items += static_cast<uint32_t>(group_items->size());
    ++groups;
  }
  key_number("obj2_items", items);
  key_number("obj2_groups", groups);
  key_number("background_id", s.background_id);
  key_number("graphic_set", s.graphic_set);
  w.Key("bgm_name");
  JsonString(w, NameToUtf8(s.bgm_name.value_or(std::string())));
  w.EndObject();
  // The newline comes after the closed object, so a batch prints one complete object per line. As
  // each object carries its file's name, RunInfo puts no label before it.
  buffer.Put('\n');
  (void)buffer.Finish();  // without a sink nothing can fail
  return line;
}

}  // namespace

// Only the last part of the input's path is kept, so inputs from different folders can end at the
// same output, which RefuseInputs checks for. With the folder "out", "in/s1.bin" gives
// "out/s1.bin" for an empty extension and "out/s1.json" for ".json"; the extension must bring its
// own dot.
std::string OutputPathIn(const std::string& dir, const std::string& input,
                         const std::string& extension) {
  const std::filesystem::path path(input);
  if (extension.empty()) return (std::filesystem::path(dir) / path.filename()).string();
  return (std::filesystem::path(dir) / path.stem()).string() + extension;
}

// Returns the exit code to end with, or nothing when the command may go on. All checks of the
// arguments come before the folder is made, so a refused command line leaves no new folder behind.
// With an empty dir only the repeated "-" is checked.
std::optional<int> RefuseInputs(const std::vector<std::string>& inputs, const std::string& dir,
                                const std::string& extension, const char* command) {
  const auto stdin_count = std::count(inputs.begin(), inputs.end(), kStdinArgument);
  if (stdin_count > 1) return UsageError(command, "standard input (-) can be read only once");
  if (dir.empty()) return std::nullopt;
  if (stdin_count > 0) {
    return UsageError(command,
                      "standard input (-) has no name to be written under in a folder; give it "
                      "without -o, with the output's name");
  }
  std::set<std::string> seen;
  for (const std::string& input : inputs) {
    const std::string out = OutputPathIn(dir, input, extension);
    // Insertion fails when the path is already in the set: "a/x.bin" and "b/x.bin" both lead to
    // "x.bin" in the folder, and the second would replace the first.
    if (!seen.insert(out).second) {
      return UsageError(command, "two inputs would both be written to " + out);
    }
  }
  // Said once, rather than once for every file. A missing folder is made as mkdir -p makes it,
  // with the folders above it.
  std::error_code error;
  // These calls take an error code and so do not throw; a failed look counts as "not a folder" and
  // falls through to the steps below, where creating it reports the reason.
  if (std::filesystem::is_directory(dir, error)) return std::nullopt;
  if (std::filesystem::exists(dir, error)) {
    std::fprintf(stderr, "%s: not a folder; nothing was written\n", dir.c_str());
    return kExitRefused;
  }
  // A false result without an error means that there was nothing left to create, as when the
  // folder has appeared since the check, so only false together with an error is a failure.
  if (!std::filesystem::create_directories(dir, error) && error) {
    std::fprintf(stderr, "%s: cannot create the folder: %s; nothing was written\n", dir.c_str(),
                 error.message().c_str());
    return kExitRefused;
  }
  std::fprintf(stderr, "%s: created the folder\n", dir.c_str());
  return std::nullopt;
}

// Counts the file's size twice, for its bytes and for the stage read from them, then the caller's
// extra and a fixed 16 MiB. A file of 1 MiB needs 18 MiB, or 19 MiB when extra is another 1 MiB.
// An unknown length is taken as the largest stage allowed.
uint64_t StageWorkMemory(std::optional<uint64_t> file_bytes, uint64_t extra) {
  // A thread's stack and the allocator's own memory besides.
  constexpr uint64_t kPerFile = uint64_t{16} << 20;
  return 2 * file_bytes.value_or(kMaxStageBytes) + extra + kPerFile;
}

int RunLog(const LogCommand& command) {
  if (const auto refused = RefuseInputs(command.files, "", "", "log")) return *refused;
  const bool label = command.files.size() > 1;
  const BatchShares shares{.threads = nullptr,
                           .memory = [](auto bytes) { return StageWorkMemory(bytes); }};
  // The work may run on several threads at once: each call fills a report and a log of its own and
  // only reads what it captures by reference.
  return RunBatch(command.files, command.jobs, shares, [&](const std::string& file) {
    FileReport report;
    std::vector<std::string> log;
    LoadLogInput(file, report, log);
    std::string text;
    for (const std::string& line : log) text += line;
    // The lines gathered are printed whether or not loading also left a failure in the report.
    report.out = Labelled(text, InputName(file), label);
    return report;
  });
}

int RunInfo(const InfoCommand& command) {
  if (const auto refused = RefuseInputs(command.files, "", "", "info")) return *refused;
  const bool label = command.files.size() > 1;
  const BatchShares shares{.threads = nullptr,
                           .memory = [](auto bytes) { return StageWorkMemory(bytes); }};
  return RunBatch(command.files, command.jobs, shares, [&](const std::string& file) {
    FileReport report;
    // A file that does not load leaves the output empty, and its report goes back as
    // LoadStageInput filled it.
    if (const auto stage = LoadStageInput(file, report)) {
      report.out = command.json ? InfoJson(*stage, InputName(file))
                                : Labelled(InfoText(*stage), InputName(file), label);
    }
    return report;
  });
}

int RunRoundtrip(const RoundtripCommand& command) {
  const bool to_dir = !command.out_dir.empty();
  // This must come before files[0] and files[1] are used below, as it is what guarantees two names
  // when there is no folder.
  if (!to_dir && command.files.size() != 2) {
    return UsageError("roundtrip", "expects IN OUT, or -o DIR and the input files");
  }
  // Without a folder only IN is an input. OUT stays out of the check for a repeated "-", so both
  // may be "-".
  const std::vector<std::string> inputs =
      to_dir ? command.files : std::vector<std::string>{command.files[0]};
  if (const auto refused = RefuseInputs(inputs, command.out_dir, "", "roundtrip")) {
    return *refused;
  }
  // The file written is held whole as it is saved.
  const BatchShares shares{.threads = nullptr, .memory = [](auto bytes) {
                             // The extra is one more file's size, for the copy being saved: three
                             // times the file in all, besides the fixed part.
                             return StageWorkMemory(bytes, bytes.value_or(kMaxStageBytes));
                           }};
  return RunBatch(inputs, command.jobs, shares, [&](const std::string& file) {
    FileReport report;
    const auto stage = LoadStageInput(file, report);
    if (!stage) return report;
    const std::string out = to_dir ? OutputPathIn(command.out_dir, file, "") : command.files[1];
    WriteStageOutput(out, *stage, InputName(file), report);
    return report;
  });
}

}  // namespace quillmere::cli
