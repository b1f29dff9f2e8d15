// dump and build, run as the user runs them: dump then build writes what roundtrip writes, and a
// refused input writes nothing.
#include "cli_run.h"
#include "document/stage_reader.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

TEST(CliJson, DumpThenBuildWritesWhatRoundtripWrites) {
  fixture::TempDir dir;
  const Stage rich = fixture::MakeRichStage();
  fixture::StageLayout reversed;
  const auto order = fixture::CanonicalOrder(rich);
  reversed.order.assign(order.rbegin(), order.rend());
  reversed.file_size = 1;
  const std::vector<std::vector<uint8_t>> files = {
      fixture::BuildStageFile(rich), fixture::BuildStageFile(rich, reversed),
      fixture::BuildStageFile(fixture::MakeBlankStage(0, 0))};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string in = dir.Write("in" + std::to_string(i) + ".dat", files[i]);
    ASSERT_EQ(RunCli(dir, {"roundtrip", in, dir.File("roundtrip.dat")}).exit_code, 0);
    const CliRun dump = RunCli(dir, {"dump", in, dir.File("stage.json")});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    const CliRun build = RunCli(dir, {"build", dir.File("stage.json"), dir.File("built.dat")});
    ASSERT_EQ(build.exit_code, 0) << build.err;
    EXPECT_EQ(fixture::SlurpFile(dir.File("built.dat")),
              fixture::SlurpFile(dir.File("roundtrip.dat")))
        << i;

    // Without OUT, or with "-", the document goes to standard output; build reads "-" too.
    const CliRun to_stdout = RunCli(dir, {"dump", in});
    const auto json = fixture::SlurpFile(dir.File("stage.json"));
    ASSERT_TRUE(json);
    EXPECT_EQ(to_stdout.out, std::string(json->begin(), json->end()));
    EXPECT_EQ(RunCli(dir, {"dump", in, "-"}).out, to_stdout.out);
    const CliRun piped =
        RunCli(dir, {"build", "-", "-"}, {.in = dir.File("stage.json"), .out = "", .shell = ""});
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    const auto roundtrip = fixture::SlurpFile(dir.File("roundtrip.dat"));
    EXPECT_EQ(piped.out, std::string(roundtrip->begin(), roundtrip->end()));
  }
}

TEST(CliJson, ARefusedInputWritesNothing) {
  fixture::TempDir dir;
  const std::vector<uint8_t> good = fixture::BuildStageFile(fixture::MakeRichStage());
  const std::string in = dir.Write("in.dat", good);
  ASSERT_EQ(RunCli(dir, {"dump", in, dir.File("stage.json")}).exit_code, 0);
  const auto json_bytes = fixture::SlurpFile(dir.File("stage.json"));
  std::string json(json_bytes->begin(), json_bytes->end());

  // A broken stage file: dump refuses it as log does.
  const std::string broken = dir.Write("broken.dat", fixture::Truncated(good, 900));
  const CliRun dump = RunCli(dir, {"dump", broken, dir.File("broken.json")});
  EXPECT_EQ(dump.exit_code, 1);
  EXPECT_EQ(dump.err, RunCli(dir, {"log", broken}).err);
  EXPECT_EQ(dump.err, broken + ": " + ReadStage(fixture::Truncated(good, 900)).error() + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("broken.json")));

  // A hostile document: the message names the file and the field; the old output stays.
  const std::size_t at = json.find("\"x\": ");
  ASSERT_NE(at, std::string::npos);
  json.replace(at, 5, "\"x\": -");
  const std::string hostile =
      dir.Write("hostile.json", std::vector<uint8_t>(json.begin(), json.end()));
  const std::string out = dir.Write("old.dat", std::vector<uint8_t>{1, 2, 3});
  const CliRun build = RunCli(dir, {"build", hostile, out});
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_TRUE(build.err.starts_with(hostile + ": bosses[0].x: expected a whole number"))
      << build.err;
  EXPECT_EQ(fixture::SlurpFile(out), (std::vector<uint8_t>{1, 2, 3}));

  const CliRun missing = RunCli(dir, {"build", dir.File("missing.json"), dir.File("new.dat")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.dat")));
  EXPECT_EQ(RunCli(dir, {"build", hostile}).exit_code, 2);
}

// A document saved by an editor that puts a byte-order mark first builds the same stage; a BGM
// name that is not UTF-8 is refused naming the field and the byte, and nothing is written.
TEST(CliJson, BuildTakesAByteOrderMarkAndRefusesInvalidUtf8) {
  fixture::TempDir dir;
  const std::string in = dir.Write("in.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  ASSERT_EQ(RunCli(dir, {"dump", in, dir.File("stage.json")}).exit_code, 0);
  const auto json = fixture::SlurpFile(dir.File("stage.json"));
  ASSERT_TRUE(json);
  std::vector<uint8_t> marked = {0xEF, 0xBB, 0xBF};
  marked.insert(marked.end(), json->begin(), json->end());
  const std::string with_mark = dir.Write("marked.json", marked);
  const CliRun build = RunCli(dir, {"build", with_mark, dir.File("marked.dat")});
  EXPECT_EQ(build.exit_code, 0) << build.err;
  ASSERT_EQ(RunCli(dir, {"roundtrip", in, dir.File("roundtrip.dat")}).exit_code, 0);
  EXPECT_EQ(fixture::SlurpFile(dir.File("marked.dat")),
            fixture::SlurpFile(dir.File("roundtrip.dat")));

  struct Case {
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {
      {"\xC3(",
       "bgm_name.text: not UTF-8 at byte 0 of the text: the character begun by 0xC3 is "
       "cut short"},
      {"A\xC3"
       "B",
       "bgm_name.text: not UTF-8 at byte 1 of the text: the character begun by 0xC3 is cut short"},
      {"\xE9t\xE9",
       "bgm_name.text: not UTF-8 at byte 0 of the text: the character begun by 0xE9 is cut short"},
  };
  std::string text(json->begin(), json->end());
  const std::size_t name = text.find("\"bgm_name\": {");
  ASSERT_NE(name, std::string::npos);
  const std::size_t end = text.find('}', name);
  for (const Case& c : cases) {
    std::string broken = text;
    broken.replace(name, end + 1 - name,
                   std::string("\"bgm_name\": {\"text\": \"") + c.text + "\"}");
    const std::string file =
        dir.Write("broken.json", std::vector<uint8_t>(broken.begin(), broken.end()));
    const CliRun refused = RunCli(dir, {"build", file, dir.File("broken.dat")});
    EXPECT_EQ(refused.exit_code, 1) << c.refusal;
    EXPECT_EQ(refused.err, file + ": " + c.refusal + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("broken.dat")));
  }
}

// A document past the 256 MiB that build once read whole (its blanks spread between the fields)
// is read as it streams past: the stage that roundtrip writes, in the memory of the stage and the
// reader's buffer, not of the document.
TEST(CliJson, ADocumentOfAnyLengthBuildsWhatRoundtripWritesInLittleMemory) {
  fixture::TempDir dir;
  const std::string in = dir.Write("in.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  ASSERT_EQ(RunCli(dir, {"roundtrip", in, dir.File("roundtrip.dat")}).exit_code, 0);
  ASSERT_EQ(RunCli(dir, {"dump", in, dir.File("stage.json")}).exit_code, 0);
  const auto json_bytes = fixture::SlurpFile(dir.File("stage.json"));
  ASSERT_TRUE(json_bytes);
  const std::string json(json_bytes->begin(), json_bytes->end());
  const std::string long_json = dir.File("long.json");
  {
    std::ofstream out(long_json, std::ios::binary);
    const std::string blanks(std::size_t{1} << 20, ' ');
    // 65 MiB of blanks before each of four fields: 260 MiB in all.
    std::size_t from = 0;
    for (const char* field : {"\"header\"", "\"map\"", "\"foes\"", "\"supplies\""}) {
      const std::size_t at = json.find(field, from);
      ASSERT_NE(at, std::string::npos) << field;
      out.write(json.data() + from, static_cast<std::streamsize>(at - from));
      for (int mib = 0; mib < 65; ++mib)
        out.write(blanks.data(), static_cast<std::streamsize>(blanks.size()));
      from = at;
    }
    out.write(json.data() + from, static_cast<std::streamsize>(json.size() - from));
    ASSERT_TRUE(out);
  }
  ASSERT_GT(std::filesystem::file_size(long_json), uint64_t{260} << 20);
  const CliRun build = RunCli(dir, {"build", long_json, dir.File("built.dat")});
  EXPECT_EQ(build.exit_code, 0) << build.err;
  EXPECT_EQ(build.err, "");
  EXPECT_EQ(fixture::SlurpFile(dir.File("built.dat")),
            fixture::SlurpFile(dir.File("roundtrip.dat")));
  // The program and its buffer (with the sanitizers' own memory), far below the document's length.
  EXPECT_LT(build.peak_kib, 160 * 1024) << "KiB";
  std::filesystem::remove(long_json);
}

// A document that describes a stage past the size of a stage file is refused once the stage it
// builds passes that size, naming where: a stream that never ends takes no more than that.
TEST(CliJson, ADocumentOfAStageTooLargeIsRefusedWhereItPassesTheLimit) {
  fixture::TempDir dir;
  Stage stage = fixture::MakeBlankStage(1, 1);
  stage.bgm_name = "QQQQ";
  const std::string in = dir.Write("in.dat", fixture::BuildStageFile(stage));
  const CliRun dump = RunCli(dir, {"dump", in});
  ASSERT_EQ(dump.exit_code, 0);
  // The name's text made 256 MiB and one byte long, streamed through a pipe.
  const std::size_t name_at = dump.out.find("\"text\": \"QQQQ\"");
  const std::size_t name_end = dump.out.find('}', name_at);
  ASSERT_NE(name_at, std::string::npos);
  const std::string head = dump.out.substr(0, name_at) + "\"text\": \"";
  const std::string tail = "\"" + dump.out.substr(name_end - 1);
  const std::string head_file = dir.Write("head", std::vector<uint8_t>(head.begin(), head.end()));
  const std::string tail_file = dir.Write("tail", std::vector<uint8_t>(tail.begin(), tail.end()));
  const std::string pipe = "{ cat '" + head_file + "'; head -c " +
                           std::to_string((uint64_t{256} << 20) + 1) +
                           " /dev/zero | tr '\\0' a; cat '" + tail_file + "'; } | ";
  const CliRun build =
      RunCli(dir, {"build", "-", dir.File("out.dat")}, {.in = "", .out = "", .shell = pipe});
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_EQ(build.err,
            "(standard input): bgm_name.text: the stage is too large: what it holds up to here "
            "needs more than the 256 MiB a stage file may have\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.dat")));
}

// A broken file, made from the rich stage's file (laid out as built).
struct BrokenFile {
  const char* name;
  std::function<void(const fixture::BuiltStage& built, std::vector<uint8_t>& bytes)> brk;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.name; }

using fixture::PartKind;

const BrokenFile kBrokenFiles[] = {
    {"Empty", [](const auto&, auto& b) { b.clear(); }},
    {"OtherMagic", [](const auto&, auto& b) { b[3] = 'M'; }},
    {"ShortHeader", [](const auto&, auto& b) { b.resize(40); }},
    {"BossCountPastTheEnd",
     [](const auto& s, auto& b) { fixture::PatchU32(b, s.OffsetOf(PartKind::kBoss), 0x10000000); }},
    {"MapOf64BitCells",
     [](const auto& s, auto& b) {
       fixture::PatchU32(b, s.OffsetOf(PartKind::kMap) + 8, 0xFFFFFFFF);
       fixture::PatchU32(b, s.OffsetOf(PartKind::kMap) + 12, 0xFFFFFFFF);
     }},
    {"BankHeaderPastTheEnd",
     [](const auto& s, auto& b) {
       fixture::PatchU32(b, s.OffsetOf(PartKind::kSection3) + 4 + 4 * 5,
                         static_cast<uint32_t>(b.size()) - 8);
     }},
    {"FoeSectionPastTheEnd",
     [](const auto&, auto& b) { fixture::PatchU32(b, fixture::kHeaderFoeOffset, 0xFFFFFFF0); }},
    {"CutInTheMiddle", [](const auto&, auto& b) { b.resize(b.size() / 2); }},
};

class CliBrokenFile : public ::testing::TestWithParam<BrokenFile> {};

// dump refuses a broken file with the reader's refusal, as log and roundtrip do, and writes
// nothing.
TEST_P(CliBrokenFile, IsRefusedByDumpAsByTheOtherCommands) {
  fixture::TempDir dir;
  const fixture::BuiltStage built = fixture::LayOutStage(fixture::MakeRichStage());
  std::vector<uint8_t> bytes = built.bytes;
  GetParam().brk(built, bytes);
  const LoadResult read = ReadStage(bytes);
  ASSERT_FALSE(read.stage);
  const std::string file = dir.Write("broken.dat", bytes);
  const std::string refusal = file + ": " + read.error() + "\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump", file, dir.File("out.json")},
        {"roundtrip", file, dir.File("out.json")},
        {"log", file},
        {"info", "--json", file}}) {
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 1) << args[0];
    EXPECT_EQ(run.err, refusal) << args[0];
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.json"))) << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(All, CliBrokenFile, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere
