// A stage opened when the process's address space is nearly used up (as under `prlimit --as`):
// whatever the limit, the window shows the new stage whole (its list, map and inspector) or
// refuses it with a message and keeps the stage open before; it never crashes.
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLMERE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMERE_UNDER_ASAN 1
#endif
#endif

namespace quillmere::testing {
namespace {

// The address space this process takes now, in bytes (VmSize).
[[maybe_unused]] uint64_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmSize:") {
      uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// Lowers the soft limit of the address space while it lives; the hard limit stays, so the old
// limit comes back.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(uint64_t bytes) {
    ::getrlimit(RLIMIT_AS, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_AS, &limited) == 0;
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &old_); }
  bool set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

constexpr uint32_t kFoes = 1'500'000;

// A 64 x 32 map with many foes, none near the bottom-left cell.
[[maybe_unused]] Stage CrowdedStage() {
  Stage stage = fixture::MakeBlankStage(64, 32);
  stage.foes->reserve(kFoes);
  for (uint32_t i = 0; i < kFoes; ++i) {
    stage.foes->push_back(
        FoeRecord{.kind = i % 7, .group = -1, .x = 100 + i % 900, .y = 100 + (i / 900) % 400});
  }
  return stage;
}

// The stage open before: a 10 x 5 map with three foes, none near the top-left cell.
[[maybe_unused]] Stage SmallStage() {
  Stage stage = fixture::MakeBlankStage(10, 5);
  for (uint32_t i = 0; i < 3; ++i) {
    stage.foes->push_back(FoeRecord{.kind = i, .group = -1, .x = 100 + 16 * i, .y = 24});
  }
  return fixture::Canonicalised(stage);
}

[[maybe_unused]] QString LastLogLine(const CMainDlg& window) {
  const QStringList lines =
      window.control<QPlainTextEdit>(kIdLoadLog)->toPlainText().split('\n', Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.back();
}

TEST(MemoryLimit, AStageOpenedWithLittleMemoryLeftIsShownWholeOrRefused) {
#ifdef QUILLMERE_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit leaves; the "
                  "Release build runs this test";
#else
  fixture::TempDir dir;
  const std::string crowded = dir.Write("crowded.dat", *WriteStage(CrowdedStage()));
  const std::vector<uint8_t> small = fixture::BuildStageFile(SmallStage());
  const uint64_t file_bytes = std::filesystem::file_size(crowded);
  const QString last_line =
      QString::fromStdString(ReadStage(*fixture::SlurpFile(crowded)).log.back()).trimmed();

  int loaded = 0;
  int refused = 0;
  // From too little to read the file to enough for everything, in steps finer than any one
  // allocation the window makes for the stage. Below the first step the window could not even
  // paint a pressed button.
  constexpr uint64_t kStep = uint64_t{4} << 20;
  constexpr uint64_t kLeastRoom = uint64_t{32} << 20;
  for (uint64_t extra = kLeastRoom; extra <= 3 * file_bytes + kLeastRoom; extra += kStep) {
    SCOPED_TRACE("address space left: " + std::to_string(extra >> 20) + " MiB");
    MapWindow w(SmallStage());
    {
      const AddressSpaceLimit limit(AddressSpaceInUse() + extra);
      ASSERT_TRUE(limit.set());
      w.OpenPath(crowded);
    }
    const CMainDlg& window = w.w();
    if (window.stage().foe_count() == kFoes) {
      ++loaded;
      EXPECT_TRUE(w.services.messages.empty());
      EXPECT_EQ(window.current_file(), QString::fromStdString(crowded));
      EXPECT_EQ(w.object_tabs()->currentIndex(), kTabFoe);
      EXPECT_EQ(RowCount(w.object_list()), static_cast<int>(kFoes));
      EXPECT_EQ(window.picture_size().width, 64 * 16);
      EXPECT_EQ(LastLogLine(window), last_line);
    } else {
      ++refused;
      // One message, and the stage open before stays, listed as it was.
      EXPECT_EQ(w.services.messages.size(), 1u);
      EXPECT_EQ(WriteStage(window.stage()), small);
      EXPECT_EQ(RowCount(w.object_list()), 3);
      EXPECT_EQ(window.picture_size().width, 466);
    }
    // Either way the window goes on: the map shows what the stage holds, a click on the top-left
    // cell selects it and the inspector shows it.
    EXPECT_TRUE(ViewIsFullRedraw(window));
    const uint32_t top_row = window.stage().map_height - 1;
    w.ClickMap(8, int64_t{16} * top_row + 8);
    EXPECT_EQ(window.selection().selection_mode, 1);
    EXPECT_EQ(window.control<QLineEdit>(kIdCellPosition)->text(),
              QStringLiteral("(0,%1)").arg(top_row));
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
#endif
}

}  // namespace
}  // namespace quillmere::testing
