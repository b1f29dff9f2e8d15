// The lint command: the findings of the lint's rules in stage files, and with --fix their repairs.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/stage_layout.h"
#include "query/lint.h"
#include "query/query_fields.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace quillmere::cli {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteString(JsonWriter& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void WriteCell(JsonWriter& w, uint32_t column, uint32_t row) {
  w.Key("cell");
  w.StartArray();
  w.Uint(column);
  w.Uint(row);
  w.EndArray();
}

// What a finding points at, as a JSON object: {"kind": "foes", "index": 3, "field": "kind"},
// {"cell": [4, 0], "field": "material"}, {"bank": 2, "entry": 5, "cell": [6, 1]},
// {"layer": "submaps[1]"}, {"setting": "background_id"}.
void WriteWhat(JsonWriter& w, const FindingPlace& place) {
  w.StartObject();
  std::visit(
      [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, ObjectPlace>) {
          w.Key("kind");
          const auto collection = CollectionOfTab(p.kind);
          WriteString(w, collection ? CollectionName(*collection) : "?");
          w.Key("index");
          w.Uint64(p.index);
          if (p.field) {
            w.Key("field");
            w.String(p.field);
          }
        } else if constexpr (std::is_same_v<P, CellPlace>) {
          WriteCell(w, p.column, p.row);
          if (p.field) {
            w.Key("field");
            w.String(p.field);
          }
        } else if constexpr (std::is_same_v<P, BankPlace>) {
          w.Key("bank");
          w.Int(p.bank);
          if (p.entry) {
            w.Key("entry");
            w.Uint(*p.entry);
          }
          WriteCell(w, p.column, p.row);
        } else if constexpr (std::is_same_v<P, LayerPlace>) {
          w.Key("layer");
          WriteString(w, PlaceText(place));
        } else {
          w.Key("setting");
          const std::string where = PlaceText(place);
          WriteString(w, where.substr(where.find('.') + 1));
        }
      },
      place);
  w.EndObject();
}

std::string FindingJson(const Finding& finding, const std::string& name, bool fixed) {
  const LintRule& rule = RuleOf(finding.rule);
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("rule");
  WriteString(w, rule.name);
  w.Key("severity");
  WriteString(w, SeverityName(rule.severity));
  w.Key("file");
  WriteString(w, name);
  w.Key("where");
  WriteString(w, PlaceText(finding.place));
  w.Key("what");
  WriteWhat(w, finding.place);
  w.Key("message");
  WriteString(w, FindingMessage(finding, LintLanguage::kEnglish));
  if (fixed) {
    w.Key("fixed");
    w.Bool(true);
  }
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// "NAME: foes[3]: error: <message> [object-outside-map]", the severity "fixed" for a repair made.
std::string FindingLine(const Finding& finding, const std::string& name, bool fixed) {
  const LintRule& rule = RuleOf(finding.rule);
  return name + ": " + PlaceText(finding.place) + ": " +
         std::string(fixed ? "fixed" : SeverityName(rule.severity)) + ": " +
         FindingMessage(finding, LintLanguage::kEnglish) + " [" + std::string(rule.name) + "]\n";
}

}  // namespace

int RunLint(const LintCommand& command) {
  if (!command.out_dir.empty() && !command.fix) {
    UsageError("lint", "-o DIR writes the repaired stages: give it with --fix");
    return kExitSearchError;
  }
  if (const auto refused = RefuseInputs(command.files, command.out_dir, "", "lint")) {
    return kExitSearchError;
  }
  // The files at work hold their bytes and stages, and a repaired stage written over its own file
  // (hard links, another owner) is held whole as it is saved.
  const bool writes = command.fix;
  const BatchShares shares{.threads = nullptr, .memory = [writes](auto bytes) {
                             return StageWorkMemory(bytes,
                                                    writes ? bytes.value_or(kMaxStageBytes) : 0);
                           }};
  const int worst = RunBatch(command.files, command.jobs, shares, [&](const std::string& file) {
    FileReport report;
    std::optional<Stage> stage = LoadStageInput(file, report);
    if (!stage) {
      report.exit_code = kExitSearchError;
      return report;
    }
    const std::string name = InputName(file);
    // A repaired stage that goes to standard output leaves no room there for the findings.
    bool quiet = false;
    auto print = [&](const Finding& finding, bool fixed) {
      if (quiet) return;
      report.out +=
          command.json ? FindingJson(finding, name, fixed) : FindingLine(finding, name, fixed);
    };
    if (command.fix) {
      std::vector<Finding> repaired;
      const std::size_t changes = RepairStage(*stage, &repaired);
      const bool to_dir = !command.out_dir.empty();
      if (to_dir || changes > 0) {
        const std::string out = to_dir ? OutputPathIn(command.out_dir, file, "") : file;
        WriteStageOutput(out, *stage, name, report);
        if (report.exit_code != kExitOk) {
          report.exit_code = kExitSearchError;
          return report;
        }
        quiet = out == kStdinArgument;
      }
      for (const Finding& finding : repaired) print(finding, true);
    }
    const std::vector<Finding> findings = LintStage(*stage);
    for (const Finding& finding : findings) print(finding, false);
    if (!findings.empty()) report.exit_code = kExitNoneFound;
    return report;
  });
  // A failed output counts as an error, as a refused file does.
  if (!FinishStdout()) return kExitSearchError;
  return worst;
}

}  // namespace quillmere::cli
