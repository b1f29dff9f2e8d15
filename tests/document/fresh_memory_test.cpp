// The pages of a fresh array asked for ahead of its filling: whatever the threads and however the
// array lies on its pages, every byte written while they run stands and no byte beside the array
// is touched.
#include "document/fresh_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quillmere {
namespace {

struct AheadCase {
  const char* name;
  std::size_t offset;  // of the array from a page boundary
  std::size_t bytes;
  unsigned helpers;
};

void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.name; }

class PagesAheadTest : public testing::TestWithParam<AheadCase> {};

uint8_t PatternAt(std::size_t i) { return static_cast<uint8_t>(i * 131 + i / 4093 + 1); }

TEST_P(PagesAheadTest, KeepsWhatIsWrittenWhileItRuns) {
  const AheadCase& c = GetParam();
  constexpr std::size_t kPage = 4096;
  constexpr uint8_t kBeside = 0xA5;
  // Fresh pages from the system, an array at the offset with a guard page's worth on either side.
  const std::size_t total = c.offset + c.bytes + 2 * kPage;
  std::unique_ptr<uint8_t[]> memory(new uint8_t[total + kPage]);
  uint8_t* base = memory.get();
  base += (kPage - reinterpret_cast<std::uintptr_t>(base) % kPage) % kPage;
  std::fill(base, base + kPage + c.offset, kBeside);
  uint8_t* array = base + kPage + c.offset;
  std::fill(array + c.bytes, array + c.bytes + kPage, kBeside);
  {
    const PagesAhead ahead(array, c.bytes, c.helpers);
    EXPECT_LE(ahead.threads(), c.helpers);
    for (std::size_t i = 0; i < c.bytes; ++i) array[i] = PatternAt(i);
  }
  for (std::size_t i = 0; i < c.bytes; ++i) {
    ASSERT_EQ(array[i], PatternAt(i)) << "byte " << i;
  }
  for (const uint8_t* p = base; p < array; ++p) ASSERT_EQ(*p, kBeside);
  for (const uint8_t* p = array + c.bytes; p < array + c.bytes + kPage; ++p) ASSERT_EQ(*p, kBeside);
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, PagesAheadTest,
    testing::Values(AheadCase{"NoHelper", 0, std::size_t{9} << 20, 0},
                    AheadCase{"OneHelperPageAligned", 0, std::size_t{9} << 20, 1},
                    AheadCase{"FourHelpersUnaligned", 123, (std::size_t{9} << 20) + 77, 4},
                    AheadCase{"MoreHelpersThanPieces", 4000, (std::size_t{3} << 20) + 1, 8},
                    AheadCase{"LessThanAPage", 100, 3000, 2},
                    AheadCase{"ExactlyOnePageAcrossTwo", 2048, 4096, 2},
                    AheadCase{"Empty", 0, 0, 2}),
    [](const testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

// A few megabytes are left to fault as they are filled: no thread is started for them.
TEST(PagesAhead, StartsNoThreadForASmallArray) {
  std::vector<uint8_t> small(std::size_t{1} << 20);
  EXPECT_EQ(PagesAhead(small.data(), small.size()).threads(), 0u);
  EXPECT_EQ(PagesAhead(nullptr, std::size_t{64} << 20, 4).threads(), 0u);
}

}  // namespace
}  // namespace quillmere
