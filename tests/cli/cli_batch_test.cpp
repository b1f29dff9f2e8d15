// Many files in one call: output in the order of the arguments, each message naming its file, the
// worst exit code, standard input, help and output errors.
#include "cli_run.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

// The lines of a text, each with its "\n".
std::vector<std::string> Lines(const std::string& text) {
  // An empty text gives no lines, so a count of the lines also holds for a silent run.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start + 1));
    // After the last newline is passed, npos + 1 would wrap to 0 and the loop would start again
    // from the front; using the size ends it.
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Rebuilds what the log command should print for one file of several, from ReadStage itself, so
// the test does not repeat the log's wording. The log lines bring their own newline. For a file
// that fails to load the last log line is taken off, since the failure is expected on standard
// error instead. The check for an empty log is needed because pop_back on an empty vector is
// undefined.
std::string LabelledLog(const std::string& name, const std::vector<uint8_t>& bytes) {
  LoadResult result = ReadStage(bytes);
  if (result.status() != LoadStatus::kLoaded && !result.log.empty()) result.log.pop_back();
  std::string text;
  for (const std::string& line : result.log) text += name + ": " + line;
  return text;
}

// The inputs shared by most tests here. files[i] is the path of bytes[i]; entries 0 and 2 load,
// entry 1 is cut short and entry 3 has a wrong magic. Tests pick files by these indices, so the
// order must not change.
struct Batch {
  fixture::TempDir dir;
  std::vector<std::string> files;
  std::vector<std::vector<uint8_t>> bytes;
  std::string missing;

  Batch() {
    Stage blank = fixture::MakeBlankStage(3, 2);
    blank.bgm_name = "BGM_LP_CAVE1";
    const std::vector<uint8_t> good_a = fixture::BuildStageFile(fixture::MakeRichStage());
    const std::vector<uint8_t> good_b = fixture::BuildStageFile(blank);
    std::vector<uint8_t> magic = good_b;
    // Only one byte differs from a good file, so the refusal can come from nothing but the magic.
    magic[1] = 'Y';
    bytes = {good_a, fixture::Truncated(good_a, 500), good_b, magic};
    // The names match the bytes above by position, and output names are derived from them: a.dat
    // becomes a.bmp when rendered.
    const char* names[] = {"a.dat", "broken.dat", "b.dat", "magic.dat"};
    for (std::size_t i = 0; i < bytes.size(); ++i) files.push_back(dir.Write(names[i], bytes[i]));
    // Only the path is made; no file is written there.
    missing = dir.File("missing.dat");
  }
};

TEST(CliBatch, LogKeepsTheOrderOfTheArgumentsAndNamesEveryFile) {
  Batch batch;
  // One job, fewer jobs than the five files and more jobs than files. The expected text is the
  // same for each, so the order in which jobs finish must not show.
  for (const char* jobs : {"1", "3", "16"}) {
    std::vector<std::string> args = {"log", "--jobs", jobs};
    args.insert(args.end(), batch.files.begin(), batch.files.end());
    args.push_back(batch.missing);
    const CliRun run = RunCli(batch.dir, args);
    // Three of the five files fail, yet the others are still logged and the code is 1.
    EXPECT_EQ(run.exit_code, 1) << jobs;
    std::string expected_out;
    for (std::size_t i = 0; i < batch.files.size(); ++i) {
      expected_out += LabelledLog(batch.files[i], batch.bytes[i]);
    }
    EXPECT_EQ(run.out, expected_out) << jobs;
    const std::vector<std::string> err = Lines(run.err);
    // One message for the short file, one for the wrong magic and two for the missing file, also
    // in the order of the arguments.
    ASSERT_EQ(err.size(), 4u) << run.err;
    EXPECT_EQ(err[0], batch.files[1] + ": " + ReadStage(batch.bytes[1]).error() + "\n");
    EXPECT_EQ(err[1], batch.files[3] + ": " + kBadMagicMessage + "\n");
    EXPECT_EQ(err[2], batch.missing + ": " + kOpenFailedMessage + "\n");
    // Only the start is compared, which leaves the rest of the message, such as the system's
    // reason, open.
    EXPECT_TRUE(err[3].starts_with(batch.missing + ": Cannot read " + batch.missing)) << err[3];
  }
}

TEST(CliBatch, TheExitCodeIsTheWorstOfTheFiles) {
  Batch batch;
  struct Case {
    std::vector<std::string> files;
    int exit_code;
  };
  // The bad file comes last, first and in the middle, so a code taken from just the first or the
  // last file would fail a row.
  const std::vector<Case> cases = {
      {{batch.files[0], batch.files[2]}, 0},
      {{batch.files[0], batch.files[1]}, 1},
      {{batch.files[3], batch.files[2]}, 1},
      {{batch.files[2], batch.missing, batch.files[0]}, 1},
  };
  for (const Case& c : cases) {
    for (const char* command : {"log", "info"}) {
      std::vector<std::string> args = {command};
      args.insert(args.end(), c.files.begin(), c.files.end());
      EXPECT_EQ(RunCli(batch.dir, args).exit_code, c.exit_code) << command << " " << c.files[0];
    }
  }
}

TEST(CliBatch, InfoOfSeveralFilesLabelsEachLine) {
  Batch batch;
  // The files are given in the reverse of the order they were written in, so the output has to
  // follow the arguments.
  const CliRun run = RunCli(batch.dir, {"info", batch.files[2], batch.files[0]});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], batch.files[2] + ": map: 3 x 2\n");
  EXPECT_EQ(lines[11], batch.files[2] + ": BGM name: \"BGM_LP_CAVE1\"\n");
  EXPECT_EQ(lines[12], batch.files[0] + ": map: 5 x 3\n");
}

TEST(CliBatch, RoundtripIntoAFolderWritesEveryGoodFile) {
  Batch batch;
  const std::string out = batch.dir.File("out");
  std::filesystem::create_directory(out);
  const CliRun run = RunCli(batch.dir, {"roundtrip", "-o", out, "--jobs", "2", batch.files[0],
                                        batch.files[1], batch.files[2]});
  // The broken file makes the code 1 but does not stop the files after it: b.dat is still written.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, batch.files[1] + ": " + ReadStage(batch.bytes[1]).error() + "\n");
  // A good file must come back byte for byte, under its own name in the folder.
  EXPECT_EQ(fixture::SlurpFile(out + "/a.dat"), batch.bytes[0]);
  EXPECT_EQ(fixture::SlurpFile(out + "/b.dat"), batch.bytes[2]);
  EXPECT_FALSE(std::filesystem::exists(out + "/broken.dat"));

  // Two inputs of the same name would overwrite each other: refused before anything is written.
  std::filesystem::create_directory(batch.dir.File("other"));
  const std::string twin = batch.dir.Write("other/a.dat", batch.bytes[2]);
  // Takes away the result of the first run; otherwise the check below could not tell an old a.dat
  // from a newly written one.
  std::filesystem::remove(out + "/a.dat");
  const CliRun clash = RunCli(batch.dir, {"roundtrip", "-o", out, batch.files[0], twin});
  // 2 stands for a refused command line, as opposed to 1 for a file that failed.
  EXPECT_EQ(clash.exit_code, 2);
  EXPECT_FALSE(std::filesystem::exists(out + "/a.dat"));
}

TEST(CliBatch, RenderIntoAFolderWritesOnePicturePerStage) {
  Batch batch;
  const std::string out = batch.dir.File("pictures");
  std::filesystem::create_directory(out);
  const CliRun run =
      RunCli(batch.dir, {"render", "-o", out, batch.files[0], batch.files[2], batch.files[3]});
  EXPECT_EQ(run.exit_code, 1);
  // The rich stage has boxes of kinds without a sprite: a note, not a failure.
  EXPECT_EQ(run.err, batch.files[0] +
                         ": boxes of kinds without a sprite are drawn as their number\n" +
                         batch.files[3] + ": " + kBadMagicMessage + "\n");
  for (const char* name : {"a.bmp", "b.bmp"}) {
    const auto picture = fixture::SlurpFile(out + "/" + name);
    ASSERT_TRUE(picture) << name;
    // A BMP file begins with the letters BM, which is enough here to show that a picture was
    // written.
    EXPECT_EQ((*picture)[0], 'B');
    EXPECT_EQ((*picture)[1], 'M');
  }
  EXPECT_FALSE(std::filesystem::exists(out + "/magic.bmp"));
}

TEST(CliBatch, StandardInputIsReadForADash) {
  Batch batch;
  // The file is fed to standard input, and "-" stands in its place among the arguments.
  const CliRun log =
      RunCli(batch.dir, {"log", "-"}, {.in = batch.files[0], .out = "", .shell = ""});
  EXPECT_EQ(log.exit_code, 0) << log.err;
  const LoadResult expected = ReadStage(batch.bytes[0]);
  std::string text;
  for (const std::string& line : expected.log) text += line;
  // With a single input the log lines carry no name in front, unlike in LabelledLog.
  EXPECT_EQ(log.out, text);

  const CliRun info =
      RunCli(batch.dir, {"info", "-"}, {.in = batch.files[3], .out = "", .shell = ""});
  EXPECT_EQ(info.exit_code, 1);
  // Standard input has no path, so messages use this fixed label for it.
  EXPECT_EQ(info.err, std::string("(standard input): ") + kBadMagicMessage + "\n");
}

TEST(CliBatch, EveryCommandHasHelpAndHelpIsNeverAFile) {
  fixture::TempDir dir;
  for (const char* command :
       {"log", "info", "roundtrip", "render", "dump", "build", "diff", "set"}) {
    for (const char* flag : {"--help", "-h"}) {
      // No file is given: help has to be answered before the arguments are checked, on standard
      // output and with nothing on standard error.
      const CliRun run = RunCli(dir, {command, flag});
      EXPECT_EQ(run.exit_code, 0) << command << flag;
      EXPECT_NE(run.out.find(std::string("usage: quillmere-cli ") + command), std::string::npos)
          << command << ": " << run.out;
      EXPECT_EQ(run.err, "") << command;
    }
  }
  const CliRun top = RunCli(dir, {"--help"});
  EXPECT_EQ(top.exit_code, 0);
  EXPECT_NE(top.out.find("roundtrip"), std::string::npos);
  const CliRun version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("quillmere-cli ")) << version.out;
  // After "--" a name that looks like an option is a file.
  const CliRun file = RunCli(dir, {"log", "--", "--help"});
  EXPECT_EQ(file.exit_code, 1);
  // The failure to open names --help, which shows that it was taken as a file and not as the
  // option.
  EXPECT_TRUE(file.err.starts_with(std::string("--help: ") + kOpenFailedMessage)) << file.err;
}

TEST(CliBatch, AFailedWriteToStandardOutputIsAnError) {
  // /dev/full is a device that can be opened but refuses every write as if the disk were full.
  // Systems without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Batch batch;
  const std::string a = batch.files[0];
  const std::string b = batch.files[2];
  struct Case {
    std::vector<std::string> args;
    int exit_code;  // diff's error is 2
  };
  // Each command that prints to standard output is tried, including help and the version, since
  // their texts can be lost as well. Comparing a file with itself also gives 2: a lost result must
  // not look like equal files.
  const std::vector<Case> cases = {
      {{"log", a}, 1},
      {{"log", "--jobs", "2", a, b}, 1},
      {{"info", a, b}, 1},
      {{"info", "--json", a}, 1},
      {{"roundtrip", a, "-"}, 1},
      {{"render", b, "-"}, 1},
      {{"dump", a}, 1},
      {{"set", b, "--bgm", "BGM_LP_DARK1", "-o", "-"}, 1},
      {{"diff", a, b}, 2},
      {{"diff", "--json", a, a}, 2},
      {{"log", "--help"}, 1},
      {{"diff", "--help"}, 2},
      {{"--version"}, 1},
  };
  for (const Case& c : cases) {
    // Sends standard output to the device, while standard error is still captured for the check
    // below.
    const CliRun run = RunCli(batch.dir, c.args, {.in = "", .out = "/dev/full", .shell = ""});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0] << " " << c.args[1];
    EXPECT_NE(run.err.find("cannot write to standard output"), std::string::npos)
        << c.args[0] << ": " << run.err;
  }
}

// What a batch refuses before it reads any file: standard input twice or into a folder, an output
// folder that is a file or cannot be made.
TEST(CliBatch, InputsAndFoldersAreCheckedFirst) {
  Batch batch;
  const std::string out = batch.dir.File("out");
  std::filesystem::create_directory(out);
  // A path below a regular file: no folder can be made there, and the system answers "Not a
  // directory".
  const std::string under_file = batch.files[2] + "/folder";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // the start of the messages
  };
  // The first five rows are wrong command lines and give 2 with the usage text. The last two are
  // sound command lines whose folder cannot be used, which gives 1. Standard input into a folder
  // is refused even next to an ordinary file.
  const std::vector<Case> cases = {
      {{"log", "-", batch.files[0], "-"}, 2, "usage: quillmere-cli log"},
      {{"info", "-", "-"}, 2, "usage: quillmere-cli info"},
      {{"diff", "-", "-"}, 2, "usage: quillmere-cli diff"},
      {{"roundtrip", "-o", out, batch.files[0], "-"}, 2, "usage: quillmere-cli roundtrip"},
      {{"render", "-o", out, "-"}, 2, "usage: quillmere-cli render"},
      {{"roundtrip", "-o", under_file, batch.files[0], batch.files[2]},
       1,
       under_file + ": cannot create the folder: Not a directory; nothing was written\n"},
      {{"render", "-o", batch.files[2], batch.files[0]},
       1,
       batch.files[2] + ": not a folder; nothing was written\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(batch.dir, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0] << " " << c.args[1];
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    EXPECT_EQ(run.out, "");
    // Checked after every row, so a good input listed before the bad one must not have been
    // written either.
    EXPECT_TRUE(std::filesystem::is_empty(out)) << c.args[0];
  }
  // Without a folder standard input goes to the output named, and is named in messages.
  const CliRun render = RunCli(batch.dir, {"render", "-", batch.dir.File("stdin.bmp")},
                               {.in = batch.files[0], .out = "", .shell = ""});
  EXPECT_EQ(render.exit_code, 0);
  EXPECT_EQ(render.err,
            "(standard input): boxes of kinds without a sprite are drawn as their number\n");
  const CliRun roundtrip =
      RunCli(batch.dir, {"roundtrip", "-", "-"}, {.in = batch.files[2], .out = "", .shell = ""});
  EXPECT_EQ(roundtrip.exit_code, 0) << roundtrip.err;
  // With "-" as output the stage itself goes to standard output, so that must hold the bytes of
  // the input and nothing else, not even a message.
  EXPECT_EQ(std::vector<uint8_t>(roundtrip.out.begin(), roundtrip.out.end()), batch.bytes[2]);
}

// A missing output folder is made, with the folders above it, as mkdir -p makes it, and said so
// once; one that cannot be made is a failed output.
class CliOutputFolder : public ::testing::TestWithParam<const char*> {};

TEST_P(CliOutputFolder, IsCreatedWhenMissing) {
  Batch batch;
  // None of the three levels exists yet, so the parents must be made too.
  const std::string out = batch.dir.File("made/for/it");
  const CliRun run = RunCli(batch.dir, {GetParam(), "-o", out, batch.files[2], batch.files[0]});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.err.starts_with(out + ": created the folder\n")) << run.err;
  EXPECT_EQ(run.err.find("created", 1), run.err.find("created")) << run.err;
  // render replaces the extension of the input with .bmp, while roundtrip keeps the name.
  const std::string extension = std::string(GetParam()) == "render" ? ".bmp" : ".dat";
  for (const char* name : {"a", "b"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name + extension)) << name;
  }
  // The second time the folder is there, and nothing is said about it.
  const CliRun again = RunCli(batch.dir, {GetParam(), "-o", out, batch.files[2]});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err.find("created the folder"), std::string::npos) << again.err;
}

TEST_P(CliOutputFolder, ThatCannotBeMadeIsAFailedOutput) {
  Batch batch;
  // As an unprivileged user (root may write anywhere), in a folder that user may not write.
  std::string shell;
  // Root is not held back by permission bits and could make the folder after all, so the program
  // is then started under another user id through setpriv.
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "setpriv is needed to run as an unprivileged user";
    }
    shell = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  // The other user must be able to pass through the temporary folder; otherwise the run could fail
  // there and not at the locked folder.
  std::filesystem::permissions(batch.dir.path(), std::filesystem::perms::all);
  const std::string locked = batch.dir.File("locked");
  std::filesystem::create_directory(locked);
  // Read and enter, but no write, for the owner and for others. That covers both runs: as the
  // ordinary user who owns the folder, and as user 65534 when root owns it.
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const std::string out = locked + "/pictures";
  const CliRun run = RunCli(batch.dir, {GetParam(), "-o", out, batch.files[2]},
                            {.in = "", .out = "", .shell = shell});
  EXPECT_EQ(run.exit_code, 1);
  // The whole of standard error is compared, so this must be the only message, with no second one
  // for the input file.
  EXPECT_EQ(run.err, out + ": cannot create the folder: Permission denied; nothing was written\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The parameter is the command name that GetParam puts first in the arguments, so both commands
// must treat the folder after -o alike.
INSTANTIATE_TEST_SUITE_P(Commands, CliOutputFolder, ::testing::Values("roundtrip", "render"));

}  // namespace
}  // namespace quillmere
