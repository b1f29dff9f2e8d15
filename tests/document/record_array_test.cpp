// The record array against std::vector: the same operations on both must leave the same records,
// at the ends, in the middle and across block boundaries, with blocks never empty, never over
// their capacity, and not many more than the records need.
#include "document/record_array.h"

#include "document/stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// A record so large that four fill a block: every few records cross a boundary.
struct Wide {
  uint32_t value = 0;
  // The four bytes taken off are those of value, so one Wide is exactly a quarter of a block.
  std::array<uint8_t, kRecordBlockBytes / 4 - 4> rest{};
  bool operator==(const Wide&) const = default;
};
// The table cases below are laid out for four records to a block: with 12 records, indexes 4 and 8
// are the boundaries. With another capacity they would still compare the two containers but miss
// the places they aim at.
static_assert(RecordArray<Wide>::kBlockCapacity == 4);

// The rest stays zero, so two records are equal exactly when their values are, and the value alone
// can stand for a record in the comparisons.
Wide W(uint32_t value) { return Wide{value, {}}; }
uint32_t ValueOf(const Wide& w) { return w.value; }
// The overload for plain words lets Values and ExpectSame serve both record types, and keeps
// failure messages down to numbers instead of dumps of whole records.
uint32_t ValueOf(uint32_t v) { return v; }

template <typename T>
std::vector<uint32_t> Values(const RecordArray<T>& array) {
  std::vector<uint32_t> values;
  for (const T& t : array) values.push_back(ValueOf(t));
  return values;
}
template <typename T>
std::vector<uint32_t> Values(const std::vector<T>& array) {
  std::vector<uint32_t> values;
  for (const T& t : array) values.push_back(ValueOf(t));
  return values;
}

// The array holds what the vector holds, read every way it can be read, and its blocks keep
// their rules.
template <typename T>
void ExpectSame(const RecordArray<T>& array, const std::vector<T>& model) {
  // Sizes come first because the loops below index both containers by the model's size. A failed
  // ASSERT leaves this function but not the test that called it, so a caller with many steps has
  // to ask for the failure itself.
  ASSERT_EQ(array.size(), model.size());
  ASSERT_EQ(array.empty(), model.empty());
  ASSERT_EQ(Values(array), Values(model));
  ASSERT_TRUE(array == model);
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(ValueOf(array[i]), ValueOf(model[i])) << "record " << i;
    // Jumps from the start to every position, not just to the next one, so the iterator has to
    // find the right block for any distance. Its index and its difference from begin() must both
    // lead back to i.
    const auto it = array.begin() + static_cast<std::ptrdiff_t>(i);
    ASSERT_EQ(it.index(), i);
    ASSERT_EQ(it - array.begin(), static_cast<std::ptrdiff_t>(i));
    ASSERT_EQ(ValueOf(*it), ValueOf(model[i]));
  }
  ASSERT_EQ(array.end() - array.begin(), static_cast<std::ptrdiff_t>(model.size()));
  ASSERT_EQ(array.begin() + static_cast<std::ptrdiff_t>(model.size()), array.end());
  // Backwards, across the boundaries.
  std::vector<uint32_t> backwards;
  // The loop header has no step: the decrement in the body comes before the read, so end() itself
  // is not read and the first record is read last.
  for (auto it = array.end(); it != array.begin();) backwards.push_back(ValueOf(*--it));
  std::reverse(backwards.begin(), backwards.end());
  ASSERT_EQ(backwards, Values(model));
  std::size_t in_blocks = 0;
  for (std::size_t b = 0; b < array.block_count(); ++b) {
    ASSERT_FALSE(array.block(b).empty()) << "block " << b;
    ASSERT_LE(array.block(b).size(), RecordArray<T>::kBlockCapacity) << "block " << b;
    in_blocks += array.block(b).size();
  }
  ASSERT_EQ(in_blocks, model.size());
  // Bounds the waste from blocks left partly filled. A million words in blocks of 16 384 need 62
  // blocks and may use 4000000 / 16384 + 2 = 246; the 2 leaves room for very small arrays.
  ASSERT_LE(array.block_count(), 4 * model.size() / RecordArray<T>::kBlockCapacity + 2);
  if (!model.empty()) {
    ASSERT_EQ(ValueOf(array.front()), ValueOf(model.front()));
    ASSERT_EQ(ValueOf(array.back()), ValueOf(model.back()));
  }
}

// One step of a table case: insert value at index (kInsert), erase at index (kErase), or append.
struct Step {
  enum Kind { kInsert, kErase, kPush, kPop } kind;
  // Push and pop ignore it; their rows give 0.
  std::size_t index = 0;
};

struct TableCase {
  std::string name;
  std::size_t start;  // records 0 .. start - 1 appended first
  std::vector<Step> steps;
};

class RecordArrayTableTest : public ::testing::TestWithParam<TableCase> {};

// Applies each step to both containers and compares them in full afterwards, so a failure shows at
// the step that broke the array and not at some later one.
TEST_P(RecordArrayTableTest, DoesWhatAVectorDoes) {
  const TableCase& c = GetParam();
  RecordArray<Wide> array;
  std::vector<Wide> model;
  for (uint32_t i = 0; i < c.start; ++i) {
    array.push_back(W(i));
    model.push_back(W(i));
  }
  ExpectSame(array, model);
  // Far above the starting values, so a new record cannot be taken for one of the first ones.
  uint32_t next = 1000;
  for (const Step& step : c.steps) {
    const auto at = static_cast<std::ptrdiff_t>(step.index);
    switch (step.kind) {
      case Step::kInsert: {
        // The returned iterator must stand on the new record, in whichever block the insertion put
        // it.
        const auto it = array.insert(array.begin() + at, W(next));
        model.insert(model.begin() + at, W(next));
        EXPECT_EQ(it.index(), step.index);
        EXPECT_EQ(ValueOf(*it), next);
        ++next;
        break;
      }
      case Step::kErase: {
        const auto it = array.erase(array.begin() + at);
        const auto after = model.erase(model.begin() + at);
        EXPECT_EQ(it.index(), step.index);
        // Erasing the last record yields the end, which must not be dereferenced, so that case
        // compares positions instead. EraseTheOnlyRecord goes this way.
        if (after != model.end()) {
          EXPECT_EQ(ValueOf(*it), ValueOf(*after));
        } else {
          EXPECT_EQ(it, array.end());
        }
        break;
      }
      case Step::kPush:
        array.push_back(W(next));
        // The counter moves on in the second call alone, so both containers get the same value.
        model.push_back(W(next++));
        break;
      case Step::kPop:
        array.pop_back();
        model.pop_back();
        break;
    }
    ExpectSame(array, model);
  }
}

using S = Step;
// The start count picks the layout: 3 leaves room in one block, 4 fills it, 12 fills three.
// Erasing index 3 three times removes records 3, 4 and 5 and so crosses the first boundary;
// erasing index 4 four times removes 4 to 7, the whole second block. The row names become test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordArrayTableTest,
    ::testing::Values(
        TableCase{"InsertIntoEmpty", 0, {{S::kInsert, 0}, {S::kInsert, 0}, {S::kInsert, 1}}},
        TableCase{"EraseTheOnlyRecord", 1, {{S::kErase, 0}}},
        TableCase{"OneBlockFrontMiddleBack", 3, {{S::kInsert, 0}, {S::kErase, 2}, {S::kInsert, 3}}},
        // A full block takes one more record at each of its places.
        TableCase{"FullBlockAtFront", 4, {{S::kInsert, 0}}},
        TableCase{"FullBlockAtHalf", 4, {{S::kInsert, 2}}},
        TableCase{"FullBlockBeforeLast", 4, {{S::kInsert, 3}}},
        TableCase{"FullBlockAtEnd", 4, {{S::kInsert, 4}}},
        TableCase{"AtBlockBoundaries", 12, {{S::kInsert, 4}, {S::kInsert, 8}, {S::kInsert, 9}}},
        TableCase{"EraseAcrossBoundaries", 12, {{S::kErase, 3}, {S::kErase, 3}, {S::kErase, 3}}},
        TableCase{"EraseABlockAway",
                  12,
                  {{S::kErase, 4}, {S::kErase, 4}, {S::kErase, 4}, {S::kErase, 4}}},
        TableCase{"EraseFromTheFront", 9, {{S::kErase, 0}, {S::kErase, 0}, {S::kErase, 0}}},
        TableCase{"PopThroughBlocks",
                  6,
                  {{S::kPop, 0}, {S::kPop, 0}, {S::kPop, 0}, {S::kPush, 0}, {S::kPop, 0}}},
        TableCase{"InsertAfterSplitThenPush", 8, {{S::kInsert, 1}, {S::kPush, 0}, {S::kPush, 0}}},
        TableCase{"EverythingAway",
                  3,
                  {{S::kErase, 1}, {S::kErase, 1}, {S::kErase, 0}, {S::kInsert, 0}}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// Random operations against the vector, at sizes from empty to several blocks.
class RecordArrayRandomTest : public ::testing::TestWithParam<uint32_t> {};

// The generator's sequence is fixed by the C++ standard and reduced with plain remainders, so a
// failing seed repeats the same operations on any platform.
TEST_P(RecordArrayRandomTest, DoesWhatAVectorDoes) {
  std::mt19937 random(GetParam());
  RecordArray<Wide> array;
  std::vector<Wide> model;
  for (uint32_t step = 0; step < 600; ++step) {
    const uint32_t op = random() % 10;
    // Grows more than it shrinks during the first half, the other way round after.
    const bool grow = op < (step < 300 ? 6u : 3u);
    // An empty model forces an insertion, since the other branches take a remainder by its size.
    // Otherwise, out of ten draws, the first half inserts on six, erases on three and overwrites
    // on one; the second half inserts on three and erases on six.
    if (grow || model.empty()) {
      // One more than the size, so that the end is among the positions.
      const std::size_t at = random() % (model.size() + 1);
      array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), W(step));
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), W(step));
    } else if (op == 9) {
      const std::size_t at = random() % model.size();
      // Overwritten records get values from 5000 up, apart from the inserted ones, which stay
      // below 600.
      array[at] = W(step + 5000);
      model[at] = W(step + 5000);
    } else {
      const std::size_t at = random() % model.size();
      array.erase(array.begin() + static_cast<std::ptrdiff_t>(at));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ExpectSame(array, model);
    // Without this stop, one broken step would be reported again by the steps after it.
    if (HasFatalFailure()) FAIL() << "after step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordArrayRandomTest, ::testing::Values(1u, 2u, 3u, 42u, 2026u));

TEST(RecordArrayTest, HugeArrayEditedInTheMiddle) {
  // A million words in blocks of 16 384, erased and inserted near boundaries and in the middle.
  constexpr std::size_t kCount = 1000000;
  constexpr std::size_t kBlock = RecordArray<uint32_t>::kBlockCapacity;
  RecordArray<uint32_t> array(kCount, 0);
  std::vector<uint32_t> model(kCount, 0);
  for (std::size_t i = 0; i < kCount; ++i) {
    array[i] = static_cast<uint32_t>(i);
    model[i] = static_cast<uint32_t>(i);
  }
  ExpectSame(array, model);
  std::mt19937 random(9);
  for (int step = 0; step < 200; ++step) {
    // There are 61 whole blocks in a million words, so this picks a multiple of 16 384 from 0 to
    // 983 040.
    const std::size_t near = (random() % (kCount / kBlock)) * kBlock;
    // Together with the step back on odd steps, the position runs from one before the multiple to
    // two after it, held within the records.
    std::size_t at = std::min(near + random() % 3, model.size() - 1);
    if (step % 2 == 1 && at > 0) --at;
    // 67 of the 200 steps erase and 133 insert, so the array ends with 1 000 066 records.
    if (step % 3 == 0) {
      array.erase(array.begin() + static_cast<std::ptrdiff_t>(at));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), 7u);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), 7u);
    }
  }
  // The full comparison walks a million records several ways, so it runs before and after the
  // edits, not between them.
  ExpectSame(array, model);
}

TEST(RecordArrayTest, EmptyArrays) {
  RecordArray<Wide> array;
  EXPECT_EQ(array.begin(), array.end());
  EXPECT_EQ(array.block_count(), 0u);
  EXPECT_EQ(array.storage_id(), nullptr);
  EXPECT_TRUE(array == std::vector<Wide>{});
  EXPECT_THROW(static_cast<void>(array.at(0)), std::out_of_range);
  // The pushed record brings a block, and ExpectSame accepts no empty block, so popping must give
  // the block up again.
  array.push_back(W(1));
  array.pop_back();
  ExpectSame(array, std::vector<Wide>{});
  EXPECT_TRUE(RecordArray<Wide>{} == RecordArray<Wide>{});
}

TEST(RecordArrayTest, BuiltFromVectorsAndBlocksAndCounts) {
  std::vector<Wide> model;
  for (uint32_t i = 0; i < 10; ++i) model.push_back(W(i));
  ExpectSame(RecordArray<Wide>(model), model);
  // Blocks as a reader hands them: full ones, then a short last one.
  RecordArray<Wide> read;
  read.AppendBlock({W(0), W(1), W(2), W(3)});
  read.AppendBlock({W(4), W(5), W(6), W(7)});
  read.AppendBlock({W(8), W(9)});
  ExpectSame(read, model);
  // Ten records handed over as 4, 4 and 2 stay in three blocks.
  EXPECT_EQ(read.block_count(), 3u);
  // A block after a short one is appended record by record.
  read.AppendBlock({W(10), W(11), W(12)});
  model.insert(model.end(), {W(10), W(11), W(12)});
  ExpectSame(read, model);
  ExpectSame(RecordArray<Wide>(9, W(3)), std::vector<Wide>(9, W(3)));
  RecordArray<Wide> resized(model);
  // Shrinks into the first block, then grows past the boundary at 4: the new places must hold 77
  // and not the records dropped before.
  resized.resize(3);
  ExpectSame(resized, std::vector<Wide>(model.begin(), model.begin() + 3));
  resized.resize(6, W(77));
  ExpectSame(resized, std::vector<Wide>{W(0), W(1), W(2), W(77), W(77), W(77)});
}

// A move must hand over the blocks themselves, while a copy gets its own; equality goes by the
// records, whatever storage holds them.
TEST(RecordArrayTest, StorageStaysWithTheMovedArray) {
  RecordArray<Wide> array{W(1), W(2), W(3), W(4), W(5)};
  const void* storage = array.storage_id();
  const RecordArray<Wide> moved = std::move(array);
  EXPECT_EQ(moved.storage_id(), storage);
  const RecordArray<Wide> copied = moved;
  EXPECT_NE(copied.storage_id(), storage);
  EXPECT_TRUE(copied == moved);
}

TEST(RecordArrayTest, StandardAlgorithmsWork) {
  RecordArray<uint32_t> array;
  for (uint32_t v : {5u, 3u, 9u, 1u}) array.push_back(v);
  // Checked at compile time, for the mutable and the constant iterator alike: an operation missing
  // from either stops the build.
  static_assert(std::random_access_iterator<RecordArray<uint32_t>::iterator>);
  static_assert(std::random_access_iterator<RecordArray<uint32_t>::const_iterator>);
  EXPECT_EQ(std::find(array.begin(), array.end(), 9u).index(), 2u);
  // Sorting writes through the mutable iterators, which the search above does not.
  std::sort(array.begin(), array.end());
  EXPECT_TRUE(array == (std::vector<uint32_t>{1, 3, 5, 9}));
}

}  // namespace
}  // namespace quillmere
