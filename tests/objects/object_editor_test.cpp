// The object editor dialog's model: texts and lists from a record, kind changes and the OK step.
#include "objects/object_editor.h"

#include "support/record_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::Filled;
using fixture::WordsOf;

// OK straight after opening: the record comes back bit for bit.
template <typename Record>
void ExpectUnchangedByOk(const Record& original) {
  // The result starts as a copy of the record, so a field that OK leaves alone compares equal, and
  // a field that OK reads back wrongly shows up as a changed word.
  const ObjectRecord record = original;
  const ObjectEditorState state = MakeObjectEditorState(false, 0, record);
  ObjectRecord result = record;
  ASSERT_TRUE(ApplyObjectEditorState(state, result));
  EXPECT_EQ(WordsOf<Record>(result), RecordToWords(original));
}

using Pattern = uint32_t (*)(std::size_t);
// Each entry maps an index to a 32-bit value, so one list serves records of any length. In the
// multiplying entry the cast keeps the low 32 bits: index 0 gives 0x9E3779B9 and index 1 gives
// 0x3C6EF372, which makes neighbouring words differ and would expose two fields swapped on the way
// back. The entry with 7 gives 2, 9, 16 and so on.
const Pattern kPatterns[] = {
    [](std::size_t) { return 0u; },
    [](std::size_t) { return 0xFFFFFFFFu; },  // group -1, flags set, kinds beyond every list
    [](std::size_t) { return 0x80000000u; },  // "%u" fields from 2^31 up, group -2^31
    [](std::size_t) { return 0x7FFFFFFFu; },
    [](std::size_t i) { return static_cast<uint32_t>((i + 1) * 0x9E3779B9u); },
    [](std::size_t i) { return static_cast<uint32_t>(i * 7 + 2); },  // small values, flags 2 and up
    [](std::size_t) { return 20u; },                                 // group 20: no list entry
};

// Runs each pattern through the five record kinds. Values that no list offers matter most here:
// the dialog has to show them and still return them unchanged when OK follows without an edit.
TEST(ObjectEditorOkTest, WithoutChangesLeavesEveryRecordUnchanged) {
  for (std::size_t p = 0; p < std::size(kPatterns); ++p) {
    // A failure inside ExpectUnchangedByOk is reported at the helper's own lines, so the trace
    // adds the pattern number. An ASSERT there leaves the helper but not this loop, and the
    // remaining kinds and patterns still run.
    SCOPED_TRACE(testing::Message() << "pattern " << p);
    const Pattern pattern = kPatterns[p];
    ExpectUnchangedByOk(Filled<FoeRecord>(pattern));
    ExpectUnchangedByOk(Filled<EventPointRecord>(pattern));
    ExpectUnchangedByOk(Filled<SupplyRecord>(pattern));
    ExpectUnchangedByOk(Filled<BossRecord>(pattern));
    ExpectUnchangedByOk(Filled<SpcobjRecord>(pattern));
  }
}

// The flag picks the first word, 新建 for a new object and 编辑 for an existing one, the record's type
// picks the noun, and the number is appended without a blank. A default record is enough, since
// its fields play no part in the expected text.
TEST(ObjectEditorStateTest, Captions) {
  EXPECT_EQ(MakeObjectEditorState(false, 3, FoeRecord{}).caption, "编辑怪物3");
  EXPECT_EQ(MakeObjectEditorState(true, 0, SupplyRecord{}).caption, "新建补给品0");
  EXPECT_EQ(MakeObjectEditorState(false, 12, EventPointRecord{}).caption, "编辑构件12");
  EXPECT_EQ(MakeObjectEditorState(false, 1, BossRecord{}).caption, "编辑BOSS1");
  EXPECT_EQ(MakeObjectEditorState(true, 0, SpcobjRecord{}).caption, "新建特殊道具0");
}

// The special item preset carries kind 1 and group -1. Kind 1 therefore selects the second entry
// of a list that begins with kind 0, while group -1 selects entry 0, "無". The preset is
// dereferenced unchecked, so this tab must have one.
TEST(ObjectEditorStateTest, NewSpecialItemSelectsKindOne) {
  const ObjectEditorState state = MakeObjectEditorState(true, 0, *PresetObject(kTabSpcobj, 0, 0));
  EXPECT_EQ(state.caption, "新建特殊道具0");
  EXPECT_EQ(state.panel, kSpcobjPanel);
  // An ASSERT because the next line indexes the list: with a wrong length the test has to stop
  // before reading an entry.
  ASSERT_EQ(state.items.at(kEditorKindList).size(), 10u);
  EXPECT_EQ(state.items.at(kEditorKindList)[0], "0 - [?]");
  EXPECT_EQ(state.selected.at(kEditorKindList), 1);
  EXPECT_EQ(state.texts.at(kEditorKindList), "1 - [钥匙]");
  EXPECT_EQ(state.texts.at(kEditorGroupList), "無");
  EXPECT_EQ(state.selected.at(kEditorGroupList), 0);
  EXPECT_TRUE(state.group_enabled);
}

// A kind can be in the list without having a name: boss kind 17 is an entry reading "[?]". A kind
// past the end of the list is different, as it gets the same style of text but no selection.
TEST(ObjectEditorStateTest, KindListsAndKindsBeyondThem) {
  const ObjectEditorState boss = MakeObjectEditorState(false, 0, BossRecord{});
  ASSERT_EQ(boss.items.at(kEditorKindList).size(), 20u);
  EXPECT_EQ(boss.items.at(kEditorKindList)[17], "17 - [?]");
  // Bosses have no group to edit, so the control is disabled and shows "無".
  EXPECT_FALSE(boss.group_enabled);
  EXPECT_EQ(boss.texts.at(kEditorGroupList), "無");

  FoeRecord foe;
  // 95 is the highest kind that is still selected and 96 the first one beyond. The pair pins the
  // boundary, so adding a foe kind to the list means changing both numbers.
  foe.kind = 95;
  EXPECT_EQ(MakeObjectEditorState(false, 0, foe).selected.at(kEditorKindList), 95);
  foe.kind = 96;
  const ObjectEditorState beyond = MakeObjectEditorState(false, 0, foe);
  EXPECT_EQ(beyond.texts.at(kEditorKindList), "96 - [?]");
  EXPECT_FALSE(beyond.selected.contains(kEditorKindList));
}

// A position splits into a cell of 16 pixels and the pixel inside it: 95 = 5 * 16 + 15, and 0x123
// = 291 = 18 * 16 + 3. The pixel list runs from 0 to 15, so its selection equals the pixel itself.
TEST(ObjectEditorStateTest, PositionAndGroupFields) {
  FoeRecord foe;
  foe.x = 95;
  foe.y = 0x123;
  foe.group = 7;
  const ObjectEditorState state = MakeObjectEditorState(false, 0, foe);
  EXPECT_EQ(state.texts.at(kEditorXCell), "5");
  EXPECT_EQ(state.texts.at(kEditorXPixel), "15");
  EXPECT_EQ(state.texts.at(kEditorYCell), "18");
  EXPECT_EQ(state.texts.at(kEditorYPixel), "3");
  EXPECT_EQ(state.selected.at(kEditorXPixel), 15);
  EXPECT_EQ(state.selected.at(kEditorYPixel), 3);
  EXPECT_EQ(state.items.at(kEditorXPixel).size(), 16u);
  // Seventeen entries: "無" for -1 comes first, then 0 to 15. Group g therefore sits at entry g +
  // 1, so group 7 is entry 8 and entry 16 reads "15".
  ASSERT_EQ(state.items.at(kEditorGroupList).size(), 17u);
  EXPECT_EQ(state.items.at(kEditorGroupList)[0], "無");
  EXPECT_EQ(state.items.at(kEditorGroupList)[16], "15");
  EXPECT_EQ(state.texts.at(kEditorGroupList), "7");
  EXPECT_EQ(state.items.at(kEditorGroupList)[state.selected.at(kEditorGroupList)], "7");

  // A group outside -1..15 shows its value without a selection and reads back as it was.
  foe.group = 20;
  ObjectEditorState outside = MakeObjectEditorState(false, 0, foe);
  EXPECT_EQ(outside.texts.at(kEditorGroupList), "20");
  EXPECT_FALSE(outside.selected.contains(kEditorGroupList));
  ObjectRecord record = foe;
  ASSERT_TRUE(ApplyObjectEditorState(outside, record));
  EXPECT_EQ(std::get<FoeRecord>(record).group, 20);
  // Choosing "無" stores -1.
  ASSERT_TRUE(SelectEditorEntry(outside, kEditorGroupList, 0));
  ASSERT_TRUE(ApplyObjectEditorState(outside, record));
  EXPECT_EQ(std::get<FoeRecord>(record).group, -1);
  // The same state and record are used again, so this choice has to replace the -1 stored by the
  // previous OK.
  ASSERT_TRUE(SelectEditorEntry(outside, kEditorGroupList, 16));
  ASSERT_TRUE(ApplyObjectEditorState(outside, record));
  EXPECT_EQ(std::get<FoeRecord>(record).group, 15);
  // Valid entries are 0 to 16. An index just past the end, a negative index and a control number
  // without a list are each refused with false.
  EXPECT_FALSE(SelectEditorEntry(outside, kEditorGroupList, 17));
  EXPECT_FALSE(SelectEditorEntry(outside, kEditorGroupList, -1));
  EXPECT_FALSE(SelectEditorEntry(outside, 1234, 0));
}

// The reverse of the split: OK computes cell * 16 + pixel, here 5 * 16 + 15 = 95. The starting
// values 0x345 and 0x67 differ from the expected ones, so a position that OK failed to write would
// be noticed.
TEST(ObjectEditorOkTest, CellAndPixelMakeThePosition) {
  SupplyRecord supply;
  supply.x = 0x345;
  supply.y = 0x67;
  ObjectEditorState state = MakeObjectEditorState(false, 0, supply);
  state.texts[kEditorXCell] = "5";
  ASSERT_TRUE(SelectEditorEntry(state, kEditorXPixel, 15));
  state.texts[kEditorYCell] = "0";
  ASSERT_TRUE(SelectEditorEntry(state, kEditorYPixel, 0));
  ObjectRecord record = supply;
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  EXPECT_EQ(std::get<SupplyRecord>(record).x, 95u);
  EXPECT_EQ(std::get<SupplyRecord>(record).y, 0u);

  // A negative cell is shifted as typed; text after the digits is ignored; no digits read 0.
  state.texts[kEditorXCell] = "-1";
  state.texts[kEditorYCell] = " 12abc";
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  // The pixels are still 15 and 0 from the selections above. Cell -1 gives -16 + 15 = -1, which is
  // 0xFFFFFFFF as a 32-bit word, and cell 12 gives 12 * 16 + 0 = 192.
  EXPECT_EQ(std::get<SupplyRecord>(record).x, 0xFFFFFFFFu);
  EXPECT_EQ(std::get<SupplyRecord>(record).y, 192u);
  state.texts[kEditorXCell] = "";
  state.texts[kEditorYCell] = "x";
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  // Both cells read as 0 now, so what remains is the pixel alone: 15 for x and 0 for y.
  EXPECT_EQ(std::get<SupplyRecord>(record).x, 15u);
  EXPECT_EQ(std::get<SupplyRecord>(record).y, 0u);
}

// Signed fields are shown as unsigned decimals, so a behaviour set of -1 appears as 4294967295.
// Any ability flag other than 0 ticks the box, as the 2 does here.
TEST(ObjectEditorStateTest, FoePanel) {
  FoeRecord foe;
  foe.behaviour_set = -1;
  foe.x8 = 0x80000000;
  foe.xC = 12;
  foe.size = 5;
  foe.size_ex = 3;
  foe.has_super_ability = 2;
  const ObjectEditorState state = MakeObjectEditorState(false, 0, foe);
  EXPECT_EQ(state.panel, kFoePanel);
  EXPECT_EQ(state.texts.at(kFoeBehaviourSet), "4294967295");
  EXPECT_EQ(state.texts.at(kFoeX8), "2147483648");
  EXPECT_EQ(state.texts.at(kFoeXC), "12");
  EXPECT_EQ(state.texts.at(kFoeSize), "5 - [略大]");
  EXPECT_EQ(state.texts.at(kFoeSizeEx), "3 - [较小]");
  EXPECT_TRUE(state.checks.at(kFoeSuperAbility));
  // The list offers sizes 0 to 4, yet size 5 above still has a name in its text. Naming a stored
  // value and offering it for choice are separate things, so the list must not be used to look up
  // the text.
  const std::vector<std::string> sizes = {"0 - [普通]", "1 - [较大]", "2 - [很大]", "3 - [较小]",
                                          "4 - [很小]"};
  EXPECT_EQ(state.items.at(kFoeSize), sizes);
  EXPECT_EQ(state.items.at(kFoeSizeEx), sizes);
}

// A box that is changed stores 0 or 1. The 2 becomes 0 when the box is cleared and 1 when it is
// ticked again, so the old value does not return. The pattern test above covers the opposite case,
// where an untouched box keeps a 2.
TEST(ObjectEditorOkTest, CheckBoxes) {
  FoeRecord foe;
  foe.has_super_ability = 2;
  ObjectEditorState state = MakeObjectEditorState(false, 0, foe);
  ObjectRecord record = foe;
  state.checks[kFoeSuperAbility] = false;
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  EXPECT_EQ(std::get<FoeRecord>(record).has_super_ability, 0u);
  state.checks[kFoeSuperAbility] = true;
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  EXPECT_EQ(std::get<FoeRecord>(record).has_super_ability, 1u);

  BossRecord boss;
  ObjectEditorState boss_state = MakeObjectEditorState(false, 0, boss);
  EXPECT_FALSE(boss_state.checks.at(kBossSuperAbility));
  boss_state.checks[kBossSuperAbility] = true;
  ObjectRecord boss_record = boss;
  ASSERT_TRUE(ApplyObjectEditorState(boss_state, boss_record));
  EXPECT_EQ(std::get<BossRecord>(boss_record).has_super_ability, 1u);

  SpcobjRecord spcobj;
  spcobj.can_reappear = 1;
  spcobj.serial = -2;
  ObjectEditorState spcobj_state = MakeObjectEditorState(false, 0, spcobj);
  EXPECT_TRUE(spcobj_state.checks.at(kSpcobjCanReappear));
  EXPECT_EQ(spcobj_state.texts.at(kSpcobjSerial), "4294967294");
  spcobj_state.checks[kSpcobjCanReappear] = false;
  // The serial is shown unsigned, -2 as 4294967294, but a typed minus sign is accepted as well and
  // stores -5.
  spcobj_state.texts[kSpcobjSerial] = "-5";
  ObjectRecord spcobj_record = spcobj;
  ASSERT_TRUE(ApplyObjectEditorState(spcobj_state, spcobj_record));
  EXPECT_EQ(std::get<SpcobjRecord>(spcobj_record).can_reappear, 0u);
  EXPECT_EQ(std::get<SpcobjRecord>(spcobj_record).serial, -5);
}

// Words are shown as a lower-case "0x" and eight upper-case digits, padded with zeros. That text
// has to be readable by the OK step, which recognises just the lower-case prefix.
TEST(ObjectEditorStateTest, HexPanels) {
  EventPointRecord ep;
  ep.xC = 0x80000001;
  ep.x3C = 0xAB;
  const ObjectEditorState ep_state = MakeObjectEditorState(false, 0, ep);
  EXPECT_EQ(ep_state.panel, kEventPointPanel);
  EXPECT_FALSE(ep_state.group_enabled);
  EXPECT_EQ(ep_state.texts.at(kEventPointWords[0]), "0x80000001");
  EXPECT_EQ(ep_state.texts.at(kEventPointWords[1]), "0x00000000");
  // The controls follow the words from xC in steps of four bytes, so x3C belongs to index (0x3C -
  // 0xC) / 4 = 12.
  EXPECT_EQ(ep_state.texts.at(kEventPointWords[12]), "0x000000AB");

  BossRecord boss;
  boss.x4 = 1;
  boss.x8 = 0xDEADBEEF;
  boss.xC = 0xC;
  boss.x1C = 0xFFFFFFFF;
  const ObjectEditorState boss_state = MakeObjectEditorState(false, 0, boss);
  EXPECT_EQ(boss_state.texts.at(kBossX4), "0x00000001");
  EXPECT_EQ(boss_state.texts.at(kBossX8), "0xDEADBEEF");
  EXPECT_EQ(boss_state.texts.at(kBossXC), "0x0000000C");
  EXPECT_EQ(boss_state.texts.at(kBossX1C), "0xFFFFFFFF");
}

TEST(ObjectEditorOkTest, PanelFieldsReadWithParseFieldText) {
  EventPointRecord ep;
  // The fill value 0x5555 tells a refused text, which leaves 0x5555 in place, from a text that was
  // read as 0. The eight words match the controls 0 to 7 edited below.
  for (uint32_t* word : {&ep.xC, &ep.x10, &ep.x14, &ep.x18, &ep.x1C, &ep.x20, &ep.x24, &ep.x28}) {
    *word = 0x5555;
  }
  ObjectEditorState state = MakeObjectEditorState(false, 0, ep);
  state.texts[kEventPointWords[0]] = "0x1f";
  state.texts[kEventPointWords[1]] = "25";
  state.texts[kEventPointWords[2]] = "0X1F";  // only a lower-case "0x" marks hexadecimal
  state.texts[kEventPointWords[3]] = "10x5";  // refused: keeps its value
  state.texts[kEventPointWords[4]] = "0x";    // refused: keeps its value
  state.texts[kEventPointWords[5]] = "0xffffffff";
  // The sign is applied and the result wraps to 32 bits, giving 0xFFFFFFFF.
  state.texts[kEventPointWords[6]] = "-1";
  // Reading stops after the leading digits, which lets list texts of the form "number - [name]"
  // pass through the same reader.
  state.texts[kEventPointWords[7]] = "7 - [x]";
  ObjectRecord record = ep;
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  const EventPointRecord& out = std::get<EventPointRecord>(record);
  EXPECT_EQ(out.xC, 31u);
  EXPECT_EQ(out.x10, 25u);
  EXPECT_EQ(out.x14, 0u);
  EXPECT_EQ(out.x18, 0x5555u);
  EXPECT_EQ(out.x1C, 0x5555u);
  EXPECT_EQ(out.x20, 0xFFFFFFFFu);
  EXPECT_EQ(out.x24, 0xFFFFFFFFu);
  EXPECT_EQ(out.x28, 7u);
  // x2C was neither filled nor edited, so its own text "0x00000000" reads back as 0.
  EXPECT_EQ(out.x2C, 0u);
}

// Changing a foe's kind stores the new kind in the record at once and blanks the two size texts,
// while their lists stay filled. The returned ids name the controls whose contents changed, in the
// order given here.
TEST(ObjectEditorKindTest, FoeKindChangeEmptiesTheSizes) {
  FoeRecord foe;
  foe.kind = 1;
  foe.size = 3;
  foe.size_ex = 4;
  ObjectRecord record = foe;
  ObjectEditorState state = MakeObjectEditorState(false, 0, record);
  // The kind is taken from the number at the front of the entry's text, so 12 comes from "12 -
  // [鞭子]".
  const std::vector<int> changed = OnKindChanged(state, record, "12 - [鞭子]");
  EXPECT_EQ(changed, (std::vector<int>{kFoeSize, kFoeSizeEx}));
  EXPECT_EQ(std::get<FoeRecord>(record).kind, 12u);
  EXPECT_EQ(state.selected.at(kEditorKindList), 12);
  EXPECT_EQ(state.texts.at(kFoeSize), "");
  EXPECT_EQ(state.texts.at(kFoeSizeEx), "");
  EXPECT_EQ(state.items.at(kFoeSize).size(), 5u);
  // The size fields stay in the record until OK, which reads the empty texts as 0.
  EXPECT_EQ(std::get<FoeRecord>(record).size, 3u);
  // Pressing OK without choosing sizes again therefore loses the old 3 and 4.
  ASSERT_TRUE(ApplyObjectEditorState(state, record));
  EXPECT_EQ(std::get<FoeRecord>(record).size, 0u);
  EXPECT_EQ(std::get<FoeRecord>(record).size_ex, 0u);
  EXPECT_EQ(std::get<FoeRecord>(record).kind, 12u);
}

// Unlike a foe's sizes, a supply's movement and variant are reset to 0 in the record during the
// kind change itself, not at OK. The variant list is rebuilt for the new kind: 35 entries for kind
// 3, 6 for kind 9.
TEST(ObjectEditorKindTest, SupplyVariantsFollowTheKind) {
  SupplyRecord supply;
  supply.kind = 3;
  supply.movement = 2;
  supply.variant = 12;
  ObjectRecord record = supply;
  ObjectEditorState state = MakeObjectEditorState(false, 0, record);
  EXPECT_EQ(state.panel, kSupplyPanel);
  EXPECT_EQ(state.texts.at(kSupplyVariant), "12 - [糖]");
  EXPECT_EQ(state.texts.at(kSupplyMovement), "2 - [落ちて弾む]");
  EXPECT_EQ(state.items.at(kSupplyVariant).size(), 35u);
  EXPECT_EQ(state.items.at(kSupplyMovement).size(), 5u);
  EXPECT_EQ(state.items.at(kSupplyMovement)[4], "4 - [空中漂う]");

  EXPECT_EQ(OnKindChanged(state, record, "9 - [金貨]"),
            (std::vector<int>{kSupplyMovement, kSupplyVariant}));
  const SupplyRecord& changed = std::get<SupplyRecord>(record);
  EXPECT_EQ(changed.kind, 9u);
  EXPECT_EQ(changed.movement, 0u);
  EXPECT_EQ(changed.variant, 0u);
  EXPECT_EQ(state.items.at(kSupplyVariant).size(), 6u);
  EXPECT_EQ(state.texts.at(kSupplyVariant), "0 - [銀貨]");
  EXPECT_EQ(state.texts.at(kSupplyMovement), "0 - [浮遊]");

  // Kind 6 has a single variant with an empty name, so the list holds one entry, "0 - []", rather
  // than none.
  OnKindChanged(state, record, "6 - [赤星]");
  EXPECT_EQ(state.items.at(kSupplyVariant), (std::vector<std::string>{"0 - []"}));
  EXPECT_EQ(state.texts.at(kSupplyVariant), "0 - []");

  // Text without a blank, and text that is no number.
  OnKindChanged(state, record, "8");
  EXPECT_EQ(std::get<SupplyRecord>(record).kind, 8u);
  EXPECT_EQ(state.items.at(kSupplyVariant).size(), 35u);
  // Text without digits stores kind 0 but leaves the kind list without a selection, unlike a text
  // that really names an entry.
  OnKindChanged(state, record, "abc");
  EXPECT_EQ(std::get<SupplyRecord>(record).kind, 0u);
  EXPECT_FALSE(state.selected.contains(kEditorKindList));
}

// For a boss the kind is the one thing that changes. The empty return value says that no other
// control needs new contents, and x8 keeps both its value and its text.
TEST(ObjectEditorKindTest, OtherKindsOnlyStoreTheKind) {
  BossRecord boss;
  boss.x8 = 0x1234;
  ObjectRecord record = boss;
  ObjectEditorState state = MakeObjectEditorState(false, 0, record);
  const ObjectEditorState before = state;
  EXPECT_TRUE(OnKindChanged(state, record, "17 - [?]").empty());
  EXPECT_EQ(std::get<BossRecord>(record).kind, 17u);
  EXPECT_EQ(std::get<BossRecord>(record).x8, 0x1234u);
  EXPECT_EQ(state.texts.at(kBossX8), before.texts.at(kBossX8));
}

// A state belongs to the record type it was made from. Given another type, OK returns false and a
// kind change returns no ids, and neither writes to the record. The foe's x of 5 would show up in
// the supply if fields were copied across regardless.
TEST(ObjectEditorOkTest, RefusesARecordOfAnotherKind) {
  FoeRecord foe;
  foe.x = 5;
  const ObjectEditorState state = MakeObjectEditorState(false, 0, foe);
  ObjectRecord other = SupplyRecord{};
  EXPECT_FALSE(ApplyObjectEditorState(state, other));
  EXPECT_EQ(std::get<SupplyRecord>(other).x, 0u);
  // OnKindChanged takes a state it may modify, so the constant one is copied first.
  ObjectEditorState copy = state;
  EXPECT_TRUE(OnKindChanged(copy, other, "3 - [x]").empty());
  EXPECT_EQ(std::get<SupplyRecord>(other).kind, 0u);
}

}  // namespace
}  // namespace quillmere
