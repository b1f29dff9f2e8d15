// What the tool takes of the machine, run as the user runs it: a batch of pictures never runs on
// more threads than the processor has cores (besides the one that prints), a batch waits for
// memory rather than run out of it, and diff and every output to standard output are written as
// they are made, in the memory of the stages and a buffer.
#include "cli_run.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

// How many threads a process has now that are not ending (0 once it has ended). A thread that has
// returned is joined, and its place in the budget taken by another, while the system still ends
// it: such a thread (flag PF_EXITING, 0x4, in its stat) runs none of the program's work.
int ThreadsOf(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = ::opendir(folder.c_str());
  if (!tasks) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    FILE* stat = std::fopen((folder + "/" + entry->d_name + "/stat").c_str(), "r");
    if (!stat) continue;
    char text[1024];
    const std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[length] = '\0';
    // After the name in parentheses: the state, then five numbers, then the flags.
    const char* field = std::strrchr(text, ')');
    unsigned long long flags = 0;
    if (field && std::sscanf(field + 1, " %*c %*d %*d %*d %*d %*d %llu", &flags) == 1 &&
        !(flags & 0x4)) {
      ++count;
    }
  }
  ::closedir(tasks);
  return count;
}

struct SampledRun {
  int exit_code = -1;
  int most_threads = 0;
};

// Runs quillmere-cli with args, its output thrown away, looking at its threads all the while.
SampledRun RunCountingThreads(const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(QUILLMERE_CLI_PATH)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(QUILLMERE_CLI_PATH, argv.data());
    ::_exit(127);
  }
  SampledRun run;
  if (child < 0) return run;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    run.most_threads = std::max(run.most_threads, ThreadsOf(child));
    std::this_thread::yield();
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// More pictures than cores, each of several bands, drawn with --jobs far beyond the cores: the
// files at work and their band drawers share the cores (before, every file's worker started up to
// three drawers of its own: 4 threads a file; and a PNG picture's encoder one drawer a core less
// one, whatever the batch had at work). The pictures are those drawn one at a time.
class CliSharesPictures : public testing::TestWithParam<std::string> {};

TEST_P(CliSharesPictures, ABatchOfPicturesRunsOnNoMoreThreadsThanCores) {
  const std::string extension = GetParam();
#ifndef QUILLMERE_TEST_PNG
  if (extension == ".png") GTEST_SKIP() << "no PNG pictures in this build";
#endif
  fixture::TempDir dir;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // 160 x 120 cells: 2560 x 1920 pixels, bands of 192 rows.
  Stage large = fixture::MakeBlankStage(160, 120);
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(large);
  std::vector<std::string> args = {
      "render", "-o", dir.File("out"), "--format", extension.substr(1), "--jobs", "4096"};
  const std::size_t first = args.size();
  for (unsigned i = 0; i < cores + 4; ++i) {
    args.push_back(dir.Write("s" + std::to_string(i) + ".dat", bytes));
  }
  const SampledRun run = RunCountingThreads(args);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GT(run.most_threads, 1);
  EXPECT_LE(run.most_threads, static_cast<int>(cores) + 1);
  // One file alone: its worker and the band drawers on the cores, and the thread that prints.
  const SampledRun alone =
      RunCountingThreads({"render", args[first], dir.File("alone" + extension)});
  EXPECT_EQ(alone.exit_code, 0);
  EXPECT_LE(alone.most_threads, static_cast<int>(cores) + 1);
  ASSERT_EQ(RunCli(dir, {"render", args[first], dir.File("one" + extension)}).exit_code, 0);
  for (unsigned i = 0; i < cores + 4; ++i) {
    EXPECT_TRUE(fixture::SlurpFile(dir.File("out/s" + std::to_string(i) + extension)) ==
                fixture::SlurpFile(dir.File("one" + extension)))
        << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CliSharesPictures, testing::Values(".bmp", ".png"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(1);
                         });

// Eight files of 40 MiB handled eight at a time in an address space that holds three of them at
// work, not eight: the files wait for room and every one is read (before, the files at work took
// what they needed at once, and some ran out of memory).
TEST(CliShares, ABatchWaitsForMemoryAndNeverRunsOutOfIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no limit on it leaves "
                  "the program room to start; the build without sanitizers runs this test";
#endif
  fixture::TempDir dir;
  const std::string first =
      dir.Write("s0.dat", fixture::BuildStageFile(fixture::MakeBlankStage(1600, 1600)));
  const uint64_t length = std::filesystem::file_size(first);
  ASSERT_GT(length, uint64_t{40} << 20);
  const CliRun one = RunCli(dir, {"log", first});
  ASSERT_EQ(one.exit_code, 0);
  std::vector<std::string> args = {"log", "--jobs", "8"};
  std::string expected;
  for (int i = 0; i < 8; ++i) {
    const std::string name = dir.File("s" + std::to_string(i) + ".dat");
    if (i > 0) std::filesystem::create_hard_link(first, name);
    args.push_back(name);
    // Each line after the file's name, as for several files.
    for (std::size_t at = 0; at < one.out.size();) {
      const std::size_t end = one.out.find('\n', at) + 1;
      expected += name + ": " + one.out.substr(at, end - at);
      at = end;
    }
  }
  // Each file's work takes its bytes and its stage: room for three and the program (in KiB).
  const uint64_t limit = (7 * length + (uint64_t{64} << 20)) / 1024;
  const CliRun run =
      RunCli(dir, args, {.in = "", .out = "", .shell = "ulimit -v " + std::to_string(limit) + ";"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes, not " << expected.size();
}

// The same for find, replace and lint: in an address space that holds three files at work (two of
// those that write a stage, which may be held whole), every file is handled as it is with no limit
// and one at a time (before, these commands had no budget, and some files ran out of memory).
struct MemoryCase {
  const char* name;
  std::vector<std::string> args;  // before the files; "OUT" is a folder of the run's own
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class CliSharesMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(CliSharesMemory, ABatchWaitsForMemoryAndNeverRunsOutOfIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no limit on it leaves "
                  "the program room to start; the build without sanitizers runs this test";
#endif
  fixture::TempDir dir;
  Stage stage = fixture::MakeBlankStage(1600, 1600);
  // Something to find, change and repair: a foe outside the map.
  stage.foes = std::vector<FoeRecord>{FoeRecord{.kind = 2, .x = 16 * 1600 + 40, .y = 32}};
  const std::string first = dir.Write("s0.dat", fixture::BuildStageFile(stage));
  const uint64_t length = std::filesystem::file_size(first);
  ASSERT_GT(length, uint64_t{40} << 20);
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i) {
    const std::string name = dir.File("s" + std::to_string(i) + ".dat");
    if (i > 0) std::filesystem::create_hard_link(first, name);
    files.push_back(name);
  }
  std::filesystem::create_directory(dir.File("out1"));
  std::filesystem::create_directory(dir.File("out8"));
  const auto command = [&](const std::string& jobs, const std::string& out) {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(arg == "OUT" ? out : arg);
    args.insert(args.end(), {"--jobs", jobs});
    args.insert(args.end(), files.begin(), files.end());
    return args;
  };
  const CliRun expected = RunCli(dir, command("1", dir.File("out1")));
  ASSERT_LE(expected.exit_code, 1) << expected.err;
  ASSERT_FALSE(expected.out.empty());
  // Each file's work takes its bytes and its stage: room for three and the program (in KiB).
  const uint64_t limit = (7 * length + (uint64_t{64} << 20)) / 1024;
  const CliRun run =
      RunCli(dir, command("8", dir.File("out8")),
             {.in = "", .out = "", .shell = "ulimit -v " + std::to_string(limit) + ";"});
  EXPECT_EQ(run.exit_code, expected.exit_code) << run.err;
  EXPECT_EQ(run.err, expected.err);
  EXPECT_TRUE(run.out == expected.out) << run.out.size() << " bytes, not " << expected.out.size();
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    if (!std::filesystem::exists(dir.File("out1/" + name))) continue;
    EXPECT_TRUE(fixture::SlurpFile(dir.File("out8/" + name)) ==
                fixture::SlurpFile(dir.File("out1/" + name)))
        << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliSharesMemory,
    testing::Values(MemoryCase{"find", {"find", "foes.kind=2"}},
                    MemoryCase{"replace", {"replace", "foes.kind=2", "--set", "x=48", "-o", "OUT"}},
                    MemoryCase{"lint", {"lint"}},
                    MemoryCase{"lint_fix", {"lint", "--fix", "-o", "OUT"}}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// Two stages of 400 000 foes that differ in every foe: diff writes each difference as it finds it,
// holding the two stages (of 16 MB each) and little more, as text and as JSON (before, every
// difference was gathered, and then the whole text built, before a byte was printed).
TEST(CliShares, DiffHoldsTheStagesNotItsDifferences) {
  fixture::TempDir dir;
  Stage stage = fixture::MakeBlankStage(4, 4);
  stage.foes = std::vector<FoeRecord>(400000, FoeRecord{.kind = 2, .x = 16, .y = 32});
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(stage));
  for (FoeRecord& foe : *stage.foes) foe.x = 48;
  const std::string b = dir.Write("b.dat", fixture::BuildStageFile(stage));
  const uint64_t length = std::filesystem::file_size(a);
  const CliRun info = RunCli(dir, {"info", a});
  ASSERT_EQ(info.exit_code, 0);
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {"diff", a, b};
    if (json) args.insert(args.begin() + 1, "--json");
    const CliRun diff = RunCli(dir, args, {.in = "", .out = dir.File("diff.out"), .shell = ""});
    EXPECT_EQ(diff.exit_code, 1) << diff.err;
    // One stage and its file's bytes as info holds them, the second stage, and slack.
    EXPECT_LT(diff.peak_kib, info.peak_kib + static_cast<long>(3 * length / 1024)) << json;
    const auto out = fixture::SlurpFile(dir.File("diff.out"));
    ASSERT_TRUE(out);
    const std::string text(out->begin(), out->end());
    if (json) {
      EXPECT_TRUE(text.starts_with("{\n  \"old\": \"" + a + "\",\n  \"new\": \"" + b +
                                   "\",\n  \"equal\": false,\n  \"differences\": [\n    {\n"
                                   "      \"where\": \"foes[0].x\",\n      \"old\": 16,\n"
                                   "      \"new\": 48\n    },\n"))
          << text.substr(0, 300);
      EXPECT_TRUE(
          text.ends_with("\"where\": \"foes[399999].x\",\n      \"old\": 16,\n      "
                         "\"new\": 48\n    }\n  ],\n  \"cells_left_out\": 0,\n  "
                         "\"elements_left_out\": 0\n}\n"))
          << text.substr(text.size() - 300);
    } else {
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 400000);
      EXPECT_TRUE(text.starts_with("foes[0].x: 16 -> 48\nfoes[1].x: 16 -> 48\n"));
      EXPECT_TRUE(text.ends_with("foes[399999].x: 16 -> 48\n"));
    }
  }
}

// dump and render to standard output take the memory they take writing into a file (before,
// their whole output was held first), and write the same bytes.
TEST(CliShares, StandardOutputIsWrittenAsAFileIs) {
  fixture::TempDir dir;
  // A document of 43 MB, and a picture of 8192 x 4096 pixels of a byte each.
  const std::string large =
      dir.Write("large.dat", fixture::BuildStageFile(fixture::MakeBlankStage(1024, 1024)));
  const std::string wide =
      dir.Write("wide.dat", fixture::BuildStageFile(fixture::MakeBlankStage(512, 256)));
  struct Case {
    std::vector<std::string> to_file;
    std::vector<std::string> to_stdout;
  };
  const Case cases[] = {
      {{"dump", large, dir.File("file.json")}, {"dump", large, "-"}},
      {{"render", "--bpp", "8", wide, dir.File("file.bmp")}, {"render", "--bpp", "8", wide, "-"}},
  };
  for (const Case& c : cases) {
    const CliRun file = RunCli(dir, c.to_file);
    ASSERT_EQ(file.exit_code, 0) << file.err;
    const CliRun out =
        RunCli(dir, c.to_stdout, {.in = "", .out = dir.File("stdout.out"), .shell = ""});
    ASSERT_EQ(out.exit_code, 0) << out.err;
    const std::string written = c.to_file.back();
    ASSERT_GT(std::filesystem::file_size(written), uint64_t{30} << 20);
    EXPECT_TRUE(fixture::SlurpFile(dir.File("stdout.out")) == fixture::SlurpFile(written))
        << c.to_file[0];
    EXPECT_LT(out.peak_kib, file.peak_kib + 16 * 1024) << c.to_file[0];
  }
}

}  // namespace
}  // namespace quillmere
