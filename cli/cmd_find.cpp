// The find and replace commands: a query's matches in stage files, and a field set in every match.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/stage_layout.h"
#include "document/text_format.h"
#include "query/query.h"

#include <atomic>
#include <cinttypes>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace quillmere::cli {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteString(JsonWriter& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// "foes[3]" or "cells(4,0)".
std::string ItemName(const Stage& stage, Collection collection, std::size_t index) {
  if (collection == Collection::kCells) {
    const CellPosition cell = CellAt(stage, index);
    return Format("cells(%" PRIu32 ",%" PRIu32 ")", cell.column, cell.row);
  }
  return Format("%s[%zu]", std::string(CollectionName(collection)).c_str(), index);
}

// One match as a line: "NAME: foes[3]: kind=2 - [瓦多迪], x=392".
std::string MatchLine(const Stage& stage, const Query& query, std::size_t index,
                      const std::string& name) {
  std::string line = name + ": " + ItemName(stage, query.collection, index);
  bool first = true;
  for (const QueryField& field : query.NamedFields()) {
    const std::optional<FieldValue> value = ValueOf(stage, field, index);
    line += first ? ": " : ", ";
    first = false;
    line += std::string(FieldName(field)) + "=" + (value ? ValueText(field, *value) : "(none)");
  }
  return line + "\n";
}

// One match as a line of JSON.
std::string MatchJson(const Stage& stage, const Query& query, std::size_t index,
                      const std::string& name) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("file");
  WriteString(w, name);
  w.Key("collection");
  WriteString(w, CollectionName(query.collection));
  if (query.collection == Collection::kCells) {
    const CellPosition cell = CellAt(stage, index);
    w.Key("cell");
    w.StartArray();
    w.Uint(cell.column);
    w.Uint(cell.row);
    w.EndArray();
  } else {
    w.Key("index");
    w.Uint64(index);
  }
  w.Key("fields");
  w.StartObject();
  for (const QueryField& field : query.NamedFields()) {
    WriteString(w, FieldName(field));
    const std::optional<FieldValue> value = ValueOf(stage, field, index);
    const FieldTraits traits = TraitsOf(field);
    if (!value) {
      w.Null();
    } else if (traits.coded) {
      w.StartObject();
      w.Key("code");
      w.Uint(value->bits);
      w.Key("name");
      WriteString(w, value->name);
      w.EndObject();
    } else if (traits.is_signed) {
      w.Int64(value->number);
    } else {
      w.Uint(value->bits);
    }
  }
  w.EndObject();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

int RunFind(const FindCommand& command) {
  const Result<Query> query = ParseQuery(command.query);
  if (!query) return UsageError("find", query.message());
  if (const auto refused = RefuseInputs(command.files, "", "", "find")) return kExitSearchError;
  std::atomic<bool> found{false};
  // The files at work hold their bytes and stages (their matches, as log's text, are not counted).
  const BatchShares shares{.threads = nullptr,
                           .memory = [](auto bytes) { return StageWorkMemory(bytes); }};
  const int worst = RunBatch(command.files, command.jobs, shares, [&](const std::string& file) {
    FileReport report;
    const std::optional<Stage> stage = LoadStageInput(file, report);
    if (!stage) return report;
    const std::string name = InputName(file);
    const QueryMatches matches = FindMatches(*stage, *query);
    if (!matches.indexes.empty()) found = true;
    for (const std::size_t index : matches.indexes) {
      report.out += command.json ? MatchJson(*stage, *query, index, name)
                                 : MatchLine(*stage, *query, index, name);
    }
    return report;
  });
  // Any failure, a file's or the output's, is an error, as for grep.
  if (worst != kExitOk) return kExitSearchError;
  return found ? kExitOk : kExitNoneFound;
}

int RunReplace(const ReplaceCommand& command) {
  const Result<Query> query = ParseQuery(command.query);
  if (!query) return UsageError("replace", query.message());
  std::vector<FieldSetting> settings;
  for (const std::string& text : command.settings) {
    Result<FieldSetting> setting = ParseSetting(text, query->collection);
    if (!setting) return UsageError("replace", "--set " + text + ": " + setting.message());
    settings.push_back(std::move(*setting));
  }
  const bool to_dir = !command.out_dir.empty();
  if (const auto refused = RefuseInputs(command.files, command.out_dir, "", "replace")) {
    return *refused;
  }
  // A stage written over its own file (hard links, another owner) is held whole as it is saved.
  const BatchShares shares{.threads = nullptr, .memory = [](auto bytes) {
                             return StageWorkMemory(bytes, bytes.value_or(kMaxStageBytes));
                           }};
  return RunBatch(command.files, command.jobs, shares, [&](const std::string& file) {
    FileReport report;
    std::optional<Stage> stage = LoadStageInput(file, report);
    if (!stage) return report;
    const std::string name = InputName(file);
    // Every setting goes to the records that matched before any was stored.
    const QueryMatches matches = FindMatches(*stage, *query);
    std::size_t changed = 0;
    for (const FieldSetting& setting : settings) {
      const Result<std::size_t> stored = ApplySetting(*stage, matches, setting);
      if (!stored) {
        report.Fail(name, stored.message() + "; nothing was written");
        return report;
      }
      changed += *stored;
    }
    const std::string out = to_dir ? OutputPathIn(command.out_dir, file, "") : file;
    // A stage over itself is written only when something changed; a folder gets every stage.
    if (to_dir || changed > 0) WriteStageOutput(out, *stage, name, report);
    if (out != kStdinArgument && report.exit_code == kExitOk) {
      report.out += Format("%s: %zu %s, %zu %s changed\n", name.c_str(), matches.indexes.size(),
                           matches.indexes.size() == 1 ? "match" : "matches", changed,
                           changed == 1 ? "value" : "values");
    }
    return report;
  });
}

}  // namespace quillmere::cli
