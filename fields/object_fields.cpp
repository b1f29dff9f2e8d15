// The field tables of the kinds the object list shows: the five editable kinds and SubSection 3.
#include "catalogue/catalogues.h"
#include "fields/field_texts.h"
#include "fields/record_fields.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace quillmere {

namespace {

using K = PanelControlKind;

// Column widths in pixels.
constexpr int kWide = 108;
// Serves hex words, numbers, flags and short labels; the kind, position and supply movement
// columns take kWide.
constexpr int kNarrow = 72;

// The member and the catalogue are template arguments, so each instance is a plain function that
// fits the row's catalogue_name pointer, which has no room for extra state. kWord must be an
// unsigned member; a coded signed field would need a function of its own.
template <typename Record, uint32_t Record::*kWord, typename Catalogue>
std::string_view NameOf(const Record& record) {
  return Catalogue::Lookup(record.*kWord);
}

// A variant code has a name only together with its item kind, so NameOf, which passes a single
// word, cannot serve here. The name follows the record's present kind: the same variant may read
// differently once the kind has changed.
std::string_view VariantName(const SupplyRecord& record) {
  return ItemVariantCatalogue::Lookup(record.kind, record.variant);
}

// The record goes unused here and in MovementItems; the parameter is there only so that the
// functions match the type of PanelField::items.
std::vector<std::string> SizeItems(const FoeRecord&) { return EditorSizeItems(); }
std::vector<std::string> MovementItems(const SupplyRecord&) { return EditorMovementItems(); }
// These entries are built from the kind of the record passed in, so a list filled earlier is out
// of date as soon as the kind changes and must be asked for again.
std::vector<std::string> VariantItems(const SupplyRecord& record) {
  return EditorVariantItems(record.kind);
}

// The kind's column (1) and the position's (2, on the field x).
template <typename Record>
constexpr ListColumn<Record> kKindColumn = {1, "種類", kWide, LabelText<Record>};
// PositionText ignores the field it is given and reads x and y straight from the record. That is
// why one row, x, carries the column for both and the y rows have none.
template <typename Record>
constexpr ListColumn<Record> kPositionColumn = {2, "座標", kWide, PositionText<Record>};

// An opaque word's column, headed by the word's name.
template <typename Record>
constexpr ListColumn<Record> HexColumn(int place, const char* header) {
  // The place is given by hand and has to fit the run of its table: a gap or a repeated place
  // stops the build at the EveryPlaceTaken assertions below.
  return {place, header, kNarrow, HexWordText<Record>};
}

// An editable combo box read with ParseFieldText, after its label.
template <typename Record>
constexpr PanelField<Record> Combo(PanelControl control, int place, const char* label,
                                   DluBox label_box, DluBox box,
                                   ControlValue (*show)(const Record&,
                                                        const RecordField<Record>&)) {
  // The members after read keep their defaults, so such a combo box has no list entries and its
  // field is not zeroed on a new kind. A row that needs either, like the foe's size or the
  // supply's variant, spells out its PanelField instead.
  return {control, place, K::kCombo, label, label_box, box, show, ReadFieldText};
}

// A check box for a flag.
template <typename Record>
constexpr PanelField<Record> Check(PanelControl control, int place, const char* text, DluBox box) {
  // ShowTicked and ReadTicked belong together: a flag of 2 shows as ticked and, left ticked, is
  // read back as 2, so opening and accepting the panel does not change it.
  return {control, place, K::kCheck, text, {}, box, ShowTicked<Record>, ReadTicked};
}

using F = FoeRecord;
// The number fields are 68 units wide, room for ten digits; the second column moves right to make
// it, and its labels and the check box get the room their texts need.
constexpr RecordField<F> kFoeFields[] = {
    {.name = "kind",
     .unsigned_word = &F::kind,
     .catalogue_name = NameOf<F, &F::kind, EnemyCatalogue>,
     .column = kKindColumn<F>},
    {.name = "behaviour_set",
     .signed_word = &F::behaviour_set,
     .column = {3, "行为集", kNarrow, SignedText<F>},
     .panel =
         Combo<F>(kFoeBehaviourSet, 1, "状態", {0, 0, 18, 12}, {18, 0, 68, 12}, ShowUnsigned<F>)},
    {.name = "x8",
     .unsigned_word = &F::x8,
     .column = HexColumn<F>(4, "x8"),
     .panel = Combo<F>(kFoeX8, 3, "x8", {0, 18, 18, 12}, {18, 18, 68, 12}, ShowUnsigned<F>)},
    {.name = "xC",
     .unsigned_word = &F::xC,
     .column = HexColumn<F>(5, "xC"),
     .panel = Combo<F>(kFoeXC, 4, "xC", {0, 30, 18, 12}, {18, 30, 68, 12}, ShowUnsigned<F>)},
    {.name = "size",
     .unsigned_word = &F::size,
     .catalogue_name = NameOf<F, &F::size, SizeCatalogue>,
     .column = {6, "大きさ亜空", kNarrow, LabelText<F>},
     .panel = {kFoeSize,
               5,
               K::kCombo,
               "大きさ(異次元)",
               {90, 18, 51, 12},
               {141, 18, 60, 12},
               ShowLabel<F>,
               ReadFieldText,
               SizeItems}},
    {.name = "size_ex",
     .unsigned_word = &F::size_ex,
     .catalogue_name = NameOf<F, &F::size_ex, SizeCatalogue>,
     .column = {7, "大きさEX", kNarrow, LabelText<F>},
     .panel = {kFoeSizeEx,
               6,
               K::kCombo,
               "大きさ(EX)",
               {90, 30, 51, 12},
               {141, 30, 60, 12},
               ShowLabel<F>,
               ReadFieldText,
               SizeItems}},
    {.name = "group", .signed_word = &F::group, .column = {8, "关联运动组", kNarrow, GroupText<F>}},
    {.name = "has_super_ability",
     .unsigned_word = &F::has_super_ability,
     .column = {9, "超级能力", kNarrow, FlagText<F>},
     .panel = Check<F>(kFoeSuperAbility, 2, "スーパー能力を持つ", {90, 0, 86, 12})},
    {.name = "x", .unsigned_word = &F::x, .column = kPositionColumn<F>},
    {.name = "y", .unsigned_word = &F::y},
};

using E = EventPointRecord;
// Opaque word w (0 to 12) of the thirteen at 0x0C to 0x3C: in the panel two pairs to a row, even
// words on the left, each field 76 units wide, room for "0x" and eight digits of the widest kind.
constexpr PanelField<E> EventPointWord(int w, const char* label) {
  // A left pair ends at 18 + 76 = 94, so the right pair, starting at 100, leaves a gap of 6 units.
  const int x = w % 2 == 0 ? 0 : 100;
  // The division comes first and drops the remainder, so both words of a pair share a row: words 4
  // and 5 both get y = 24. Written as w * 12 / 2, word 5 would land at 30.
  const int y = w / 2 * 12;
  // The place is w + 1 because place 0 means no control. The ids have a jump (1098, then 1106), so
  // they come from the array and not from arithmetic. As the table is a constant expression, a w
  // outside 0 to 12 does not compile.
  return Combo<E>(kEventPointWords[static_cast<std::size_t>(w)], w + 1, label, {x, y, 18, 12},
                  {x + 18, y, 76, 12}, ShowHex<E>);
}
// Rows keep the file's order, while columns and controls take theirs from the places. For an
// opaque word the index is (offset - 0x0C) / 4 and its column is the index plus 3: x24 gives (0x24
// - 0x0C) / 4 = 6 and column 9. A row moved or added must keep both numbers in step.
constexpr RecordField<E> kEventPointFields[] = {
    {.name = "kind",
     .unsigned_word = &E::kind,
     .catalogue_name = NameOf<E, &E::kind, GimmickCatalogue>,
     .column = kKindColumn<E>},
    {.name = "x", .unsigned_word = &E::x, .column = kPositionColumn<E>},
    {.name = "y", .unsigned_word = &E::y},
    {.name = "xC",
     .unsigned_word = &E::xC,
     .column = HexColumn<E>(3, "xC"),
     .panel = EventPointWord(0, "xC")},
    {.name = "x10",
     .unsigned_word = &E::x10,
     .column = HexColumn<E>(4, "x10"),
     .panel = EventPointWord(1, "x10")},
    {.name = "x14",
     .unsigned_word = &E::x14,
     .column = HexColumn<E>(5, "x14"),
     .panel = EventPointWord(2, "x14")},
    {.name = "x18",
     .unsigned_word = &E::x18,
     .column = HexColumn<E>(6, "x18"),
     .panel = EventPointWord(3, "x18")},
    {.name = "x1C",
     .unsigned_word = &E::x1C,
     .column = HexColumn<E>(7, "x1C"),
     .panel = EventPointWord(4, "x1C")},
    {.name = "x20",
     .unsigned_word = &E::x20,
     .column = HexColumn<E>(8, "x20"),
     .panel = EventPointWord(5, "x20")},
    {.name = "x24",
     .unsigned_word = &E::x24,
     .column = HexColumn<E>(9, "x24"),
     .panel = EventPointWord(6, "x24")},
    {.name = "x28",
     .unsigned_word = &E::x28,
     .column = HexColumn<E>(10, "x28"),
     .panel = EventPointWord(7, "x28")},
    {.name = "x2C",
     .unsigned_word = &E::x2C,
     .column = HexColumn<E>(11, "x2C"),
     .panel = EventPointWord(8, "x2C")},
    {.name = "x30",
     .unsigned_word = &E::x30,
     .column = HexColumn<E>(12, "x30"),
     .panel = EventPointWord(9, "x30")},
    {.name = "x34",
     .unsigned_word = &E::x34,
     .column = HexColumn<E>(13, "x34"),
     .panel = EventPointWord(10, "x34")},
    {.name = "x38",
     .unsigned_word = &E::x38,
     .column = HexColumn<E>(14, "x38"),
     .panel = EventPointWord(11, "x38")},
    {.name = "x3C",
     .unsigned_word = &E::x3C,
     .column = HexColumn<E>(15, "x3C"),
     .panel = EventPointWord(12, "x3C")},
};

using U = SupplyRecord;
// A new item kind brings its own variants: its movement state and variant start again at 0.
constexpr RecordField<U> kSupplyFields[] = {
    {.name = "kind",
     .unsigned_word = &U::kind,
     .catalogue_name = NameOf<U, &U::kind, ItemKindCatalogue>,
     .column = kKindColumn<U>},
    {.name = "movement",
     .unsigned_word = &U::movement,
     .catalogue_name = NameOf<U, &U::movement, MovementCatalogue>,
     .column = {3, "状態", kWide, LabelText<U>},
     .panel = {kSupplyMovement,
               1,
               K::kCombo,
               "状態",
               {0, 0, 18, 12},
               {18, 0, 120, 12},
               ShowLabel<U>,
               ReadFieldText,
               MovementItems,
               true}},
    {.name = "variant",
     .unsigned_word = &U::variant,
     .catalogue_name = VariantName,
     .column = {4, "種類2", kNarrow, LabelText<U>},
     .panel = {kSupplyVariant,
               2,
               K::kCombo,
               "種類",
               {0, 18, 18, 12},
               {18, 18, 120, 12},
               ShowLabel<U>,
               ReadFieldText,
               VariantItems,
               true}},
    {.name = "group", .signed_word = &U::group, .column = {5, "关联运动组", kNarrow, GroupText<U>}},
    {.name = "x", .unsigned_word = &U::x, .column = kPositionColumn<U>},
    {.name = "y", .unsigned_word = &U::y},
};

using B = BossRecord;
// Fields 76 units wide, room for "0x" and eight digits of the widest kind.
constexpr RecordField<B> kBossFields[] = {
    {.name = "kind",
     .unsigned_word = &B::kind,
     .catalogue_name = NameOf<B, &B::kind, BossCatalogue>,
     .column = kKindColumn<B>},
    {.name = "x4",
     .unsigned_word = &B::x4,
     .column = HexColumn<B>(3, "x4"),
     .panel = Combo<B>(kBossX4, 1, "x4", {0, 0, 18, 12}, {18, 0, 76, 12}, ShowHex<B>)},
    {.name = "x8",
     .unsigned_word = &B::x8,
     .column = HexColumn<B>(4, "x8"),
     .panel = Combo<B>(kBossX8, 2, "x8", {100, 0, 18, 12}, {118, 0, 76, 12}, ShowHex<B>)},
    {.name = "xC",
     .unsigned_word = &B::xC,
     .column = HexColumn<B>(5, "xC"),
     .panel = Combo<B>(kBossXC, 3, "xC", {0, 12, 18, 12}, {18, 12, 76, 12}, ShowHex<B>)},
    {.name = "has_super_ability",
     .unsigned_word = &B::has_super_ability,
     .column = {6, "超级能力", kNarrow, FlagText<B>},
     .panel = Check<B>(kBossSuperAbility, 4, "スーパー能力を持つ?", {100, 12, 88, 12})},
    {.name = "x", .unsigned_word = &B::x, .column = kPositionColumn<B>},
    {.name = "y", .unsigned_word = &B::y},
    {.name = "x1C",
     .unsigned_word = &B::x1C,
     .column = HexColumn<B>(7, "x1C"),
     .panel = Combo<B>(kBossX1C, 5, "x1C", {0, 24, 18, 12}, {18, 24, 76, 12}, ShowHex<B>)},
};

using P = SpcobjRecord;
// The serial is signed but has two text forms: the list prints it with SignedText, the panel with
// ShowUnsigned. A serial of -1 reads -1 in the list and 4294967295 in the panel.
constexpr RecordField<P> kSpcobjFields[] = {
    {.name = "kind",
     .unsigned_word = &P::kind,
     .catalogue_name = NameOf<P, &P::kind, SpecialItemCatalogue>,
     .column = kKindColumn<P>},
    {.name = "serial",
     .signed_word = &P::serial,
     .column = {3, "运行时序号", kNarrow, SignedText<P>},
     .panel = {kSpcobjSerial,
               1,
               K::kEdit,
               "运行时编号",
               {0, 0, 42, 12},
               {48, 0, 60, 12},
               ShowUnsigned<P>,
               ReadFieldText}},
    // The special item's group has no empty form for -1.
    {.name = "group",
     .signed_word = &P::group,
     .column = {4, "关联运动组", kNarrow, SignedText<P>}},
    {.name = "can_reappear",
     .unsigned_word = &P::can_reappear,
     .column = {5, "可重新出现", kNarrow, FlagText<P>},
     .panel = Check<P>(kSpcobjCanReappear, 2, "可重现", {0, 18, 54, 12})},
    {.name = "x", .unsigned_word = &P::x, .column = kPositionColumn<P>},
    {.name = "y", .unsigned_word = &P::y},
};

using S = SubSection3Record;
// These records have neither a kind nor a position column, so the hex columns start at place 1 and
// not at 3. The place is the offset / 4 + 1: x40 gives 64 / 4 + 1 = 17. No row has a panel entry,
// so the words are listed but have no panel control.
constexpr RecordField<S> kSubSection3Fields[] = {
    {.name = "x0", .unsigned_word = &S::x0, .column = HexColumn<S>(1, "x0")},
    {.name = "x4", .unsigned_word = &S::x4, .column = HexColumn<S>(2, "x4")},
    {.name = "x8", .unsigned_word = &S::x8, .column = HexColumn<S>(3, "x8")},
    {.name = "xC", .unsigned_word = &S::xC, .column = HexColumn<S>(4, "xC")},
    {.name = "x10", .unsigned_word = &S::x10, .column = HexColumn<S>(5, "x10")},
    {.name = "x14", .unsigned_word = &S::x14, .column = HexColumn<S>(6, "x14")},
    {.name = "x18", .unsigned_word = &S::x18, .column = HexColumn<S>(7, "x18")},
    {.name = "x1C", .unsigned_word = &S::x1C, .column = HexColumn<S>(8, "x1C")},
    {.name = "x20", .unsigned_word = &S::x20, .column = HexColumn<S>(9, "x20")},
    {.name = "x24", .unsigned_word = &S::x24, .column = HexColumn<S>(10, "x24")},
    {.name = "x28", .unsigned_word = &S::x28, .column = HexColumn<S>(11, "x28")},
    {.name = "x2C", .unsigned_word = &S::x2C, .column = HexColumn<S>(12, "x2C")},
    {.name = "x30", .unsigned_word = &S::x30, .column = HexColumn<S>(13, "x30")},
    {.name = "x34", .unsigned_word = &S::x34, .column = HexColumn<S>(14, "x34")},
    {.name = "x38", .unsigned_word = &S::x38, .column = HexColumn<S>(15, "x38")},
    {.name = "x3C", .unsigned_word = &S::x3C, .column = HexColumn<S>(16, "x3C")},
    {.name = "x40", .unsigned_word = &S::x40, .column = HexColumn<S>(17, "x40")},
};

// Every word of each record is named exactly once.
static_assert(std::size(kFoeFields) == kRecordWords<FoeRecord>);
// Sixteen rows: kind, x, y and the thirteen words from 0x0C to 0x3C. A row added or dropped stops
// the build unless the record's word count changes with it.
static_assert(std::size(kEventPointFields) == kRecordWords<EventPointRecord>);
static_assert(std::size(kSupplyFields) == kRecordWords<SupplyRecord>);
static_assert(std::size(kBossFields) == kRecordWords<BossRecord>);
static_assert(std::size(kSpcobjFields) == kRecordWords<SpcobjRecord>);
// Seventeen rows, x0 to x40 in steps of 4.
static_assert(std::size(kSubSection3Fields) == kRecordWords<SubSection3Record>);

// Handed to InPlaceOrder as a template argument, so that one ordering routine serves both columns
// and panels. It must stay constexpr, because the array's size is computed from it.
template <typename Record>
constexpr int ColumnPlace(const RecordField<Record>& field) {
  return field.column.place;
}
// Gives 0, the default of PanelField::place, for a field without a control, and InPlaceOrder
// leaves such fields out.
template <typename Record>
constexpr int PanelPlace(const RecordField<Record>& field) {
  return field.panel.place;
}

// The fields whose place (ColumnPlace or PanelPlace) is not 0, ordered by it. A place beyond the
// count, or one given twice, leaves an entry empty, which EveryPlaceTaken tells.
template <const auto& kFields, auto kPlace>
constexpr auto InPlaceOrder() {
  // The count is the array's size and so must be known at compile time, before the array exists;
  // hence the separate pass in a lambda. For the foe fields it is 9 with ColumnPlace and 6 with
  // PanelPlace.
  constexpr std::size_t kCount = [] {
    std::size_t count = 0;
    for (const auto& field : kFields) count += kPlace(field) != 0 ? 1 : 0;
    return count;
  }();
  using Field = std::remove_cvref_t<decltype(kFields[0])>;
  // The braces set each entry to null, which marks a place as not yet taken. The entries will
  // point into kFields itself; its static storage is what lets their addresses be constants and
  // keeps them valid for the whole run.
  std::array<const Field*, kCount> order{};
  for (const Field& field : kFields) {
    const int place = kPlace(field);
    // Keeps out fields without a place and guards the write below. Places 1, 2 and 4 give a count
    // of 3, so 4 is skipped and order[2] stays null; with 1, 2 and 2 the later row overwrites
    // order[1] and order[2] stays null again.
    if (place >= 1 && static_cast<std::size_t>(place) <= kCount) {
      // Places count from 1, the array from 0. The foe's x is the ninth row of its table but has
      // place 2, so it goes to order[1].
      order[static_cast<std::size_t>(place - 1)] = &field;
    }
  }
  return order;
}

// The places run 1, 2, ... without a gap or a place given twice.
template <typename Order>
constexpr bool EveryPlaceTaken(const Order& order) {
  // Looking for null is enough: there are as many entries as fields with a place, so a gap or a
  // repeat must leave at least one entry unfilled. An order without entries passes.
  for (const auto* field : order) {
    if (field == nullptr) return false;
  }
  return true;
}

// Worked out at compile time. The entries point at the rows of the tables above and are not
// copies, so a field reached by its column is the same object as the one in FieldsOf.
constexpr auto kFoeColumns = InPlaceOrder<kFoeFields, ColumnPlace<F>>();
constexpr auto kEventPointColumns = InPlaceOrder<kEventPointFields, ColumnPlace<E>>();
constexpr auto kSupplyColumns = InPlaceOrder<kSupplyFields, ColumnPlace<U>>();
constexpr auto kBossColumns = InPlaceOrder<kBossFields, ColumnPlace<B>>();
constexpr auto kSpcobjColumns = InPlaceOrder<kSpcobjFields, ColumnPlace<P>>();
// SubSection 3 gets a column order only; with no panel places in its table there is nothing to
// order for a panel.
constexpr auto kSubSection3Columns = InPlaceOrder<kSubSection3Fields, ColumnPlace<S>>();
// The foe's order becomes behaviour_set, has_super_ability, x8, xC, size, size_ex: the check box
// in the top row comes second, although its row stands after size_ex in the table.
constexpr auto kFoePanelFields = InPlaceOrder<kFoeFields, PanelPlace<F>>();
constexpr auto kEventPointPanelFields = InPlaceOrder<kEventPointFields, PanelPlace<E>>();
constexpr auto kSupplyPanelFields = InPlaceOrder<kSupplyFields, PanelPlace<U>>();
constexpr auto kBossPanelFields = InPlaceOrder<kBossFields, PanelPlace<B>>();
constexpr auto kSpcobjPanelFields = InPlaceOrder<kSpcobjFields, PanelPlace<P>>();

// A column put in the middle means raising the place of each one after it. Forgetting one leaves a
// repeat or a gap, and the build stops here.
static_assert(EveryPlaceTaken(kFoeColumns) && EveryPlaceTaken(kEventPointColumns) &&
              EveryPlaceTaken(kSupplyColumns) && EveryPlaceTaken(kBossColumns) &&
              EveryPlaceTaken(kSpcobjColumns) && EveryPlaceTaken(kSubSection3Columns));
// Panel places are numbered apart from column places, so they need their own check: the foe's x8
// is column 4 but control 3.
static_assert(EveryPlaceTaken(kFoePanelFields) && EveryPlaceTaken(kEventPointPanelFields) &&
              EveryPlaceTaken(kSupplyPanelFields) && EveryPlaceTaken(kBossPanelFields) &&
              EveryPlaceTaken(kSpcobjPanelFields));

}  // namespace

// The span views the table itself, which lives as long as the program, so a caller may keep the
// span or a pointer to a row. The rows come in table order, which has to be the file's order, as
// FieldsOf promises.
template <>
std::span<const RecordField<FoeRecord>> FieldsOf<FoeRecord>() {
  return kFoeFields;
}
// Like the others, this specialisation is declared in fields/record_fields.h, so that callers
// elsewhere know of it before they use it. A new record type needs its declaration there as well
// as its definition here.
template <>
std::span<const RecordField<EventPointRecord>> FieldsOf<EventPointRecord>() {
  return kEventPointFields;
}
template <>
std::span<const RecordField<SupplyRecord>> FieldsOf<SupplyRecord>() {
  return kSupplyFields;
}
template <>
std::span<const RecordField<BossRecord>> FieldsOf<BossRecord>() {
  return kBossFields;
}
template <>
std::span<const RecordField<SpcobjRecord>> FieldsOf<SpcobjRecord>() {
  return kSpcobjFields;
}
template <>
std::span<const RecordField<SubSection3Record>> FieldsOf<SubSection3Record>() {
  return kSubSection3Fields;
}

// Entry i is the field with place i + 1. As column 0 of the list is the row number, entry 0
// belongs to list column 1.
template <>
std::span<const RecordField<FoeRecord>* const> ListColumnsOf<FoeRecord>() {
  return kFoeColumns;
}
template <>
std::span<const RecordField<EventPointRecord>* const> ListColumnsOf<EventPointRecord>() {
  return kEventPointColumns;
}
template <>
std::span<const RecordField<SupplyRecord>* const> ListColumnsOf<SupplyRecord>() {
  return kSupplyColumns;
}
template <>
std::span<const RecordField<BossRecord>* const> ListColumnsOf<BossRecord>() {
  return kBossColumns;
}
template <>
std::span<const RecordField<SpcobjRecord>* const> ListColumnsOf<SpcobjRecord>() {
  return kSpcobjColumns;
}
// The entries run from x0 to x40 in file order, since here the places follow the rows.
template <>
std::span<const RecordField<SubSection3Record>* const> ListColumnsOf<SubSection3Record>() {
  return kSubSection3Columns;
}

// Entry i is the control with place i + 1, so going through the span gives the creation and tab
// order. The assertions above rule out null entries, so a caller can dereference each one
// unchecked.
template <>
std::span<const RecordField<FoeRecord>* const> PanelFieldsOf<FoeRecord>() {
  return kFoePanelFields;
}
template <>
std::span<const RecordField<EventPointRecord>* const> PanelFieldsOf<EventPointRecord>() {
  return kEventPointPanelFields;
}
// Movement, then variant; both rows set zero_on_new_kind, which ties them to the record's kind.
template <>
std::span<const RecordField<SupplyRecord>* const> PanelFieldsOf<SupplyRecord>() {
  return kSupplyPanelFields;
}
template <>
std::span<const RecordField<BossRecord>* const> PanelFieldsOf<BossRecord>() {
  return kBossPanelFields;
}
// Two entries, the serial and the check box. The serial is the one kEdit control in these tables;
// the other text fields use combo boxes.
template <>
std::span<const RecordField<SpcobjRecord>* const> PanelFieldsOf<SpcobjRecord>() {
  return kSpcobjPanelFields;
}

}  // namespace quillmere
