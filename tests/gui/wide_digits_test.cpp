// Numbers typed with an input method in full-width mode ("１２", "０ｘ１Ａ") into any number field
// of the window, the object editor or the stage settings store what their ASCII forms store.
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"
#include "objects/object_editor.h"
#include "platform/number_field.h"

#include <QAbstractButton>
#include <QDialog>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace quillmere::testing {
namespace {

enum class Where { kInspector, kObjectEditor, kStageSettings };

struct NumberField {
  const char* name;
  Where where;
  int id;
};

const NumberField kNumberFields[] = {
    {"Shape", Where::kInspector, kIdCellShape},
    {"Terrain", Where::kInspector, kIdCellTerrain},
    {"Material", Where::kInspector, kIdCellMaterial},
    {"SlideSpeed", Where::kInspector, kIdCellSlideSpeed},
    {"SubMap0", Where::kInspector, kIdCellSubMap0},
    {"SubMap1", Where::kInspector, kIdCellSubMap1},
    {"SubMap2", Where::kInspector, kIdCellSubMap2},
    {"Box", Where::kInspector, kIdCellBox},
    {"EditorXCell", Where::kObjectEditor, kEditorXCell},
    {"EditorYCell", Where::kObjectEditor, kEditorYCell},
    {"FoeBehaviourSet", Where::kObjectEditor, kFoeBehaviourSet},
    {"FoeX8", Where::kObjectEditor, kFoeX8},
    {"FoeXC", Where::kObjectEditor, kFoeXC},
    {"BackgroundId", Where::kStageSettings, kIdBackgroundId},
    {"GraphicSet", Where::kStageSettings, kIdGraphicSet},
};

// A full-width text and the ASCII text it stands for.
struct WideInput {
  const char* name;
  const char* wide;
  const char* ascii;
};

const WideInput kWideInputs[] = {
    {"Digits", "１２", "12"},
    {"Plus", "＋７", "+7"},
    {"Minus", "－３", "-3"},
    {"Hexadecimal", "０ｘ１Ａ", "0x1A"},
    {"LowerHexadecimal", "０ｘｆｅ", "0xfe"},
    {"CapitalX", "０Ｘ１Ｆ", "0X1F"},
    {"IdeographicSpace", "\u3000９", " 9"},
    {"Mixed", "1２", "12"},
};

Stage NumbersStage() {
  Stage stage = fixture::MakeBlankStage(20, 10);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 200, .y = 40});
  (*stage.map_cells)[2 * 20 + 3] = 0x01020305;
  return fixture::Canonicalised(stage);
}

struct Typed {
  std::vector<uint8_t> bytes;     // the stage written after the store
  std::vector<QString> messages;  // what the window and its dialogs said
};

// Types text into the field with the keyboard and stores it as the user does: 変更を保存 for the
// inspector, OK for the dialogs.
Typed TypeAndStore(const NumberField& field, const QString& text) {
  MapWindow w(NumbersStage());
  switch (field.where) {
    case Where::kInspector:
      w.ClickMap(16 * 3 + 8, 16 * 2 + 8);
      ClickAndType(w.w().control<QWidget>(field.id), text);
      w.Click(kIdApplyCell);
      break;
    case Where::kObjectEditor:
      ClickRow(w, 0);
      ScriptEditor(w.services, [&](CDlgOO& dialog) {
        ClickAndType(platform::Control<QWidget>(&dialog, field.id), text);
      });
      w.Click(kIdEditObject);
      break;
    case Where::kStageSettings:
      w.services.dialog_scripts.push_back([&](QDialog& dialog) {
        ClickAndType(platform::Control<QWidget>(&dialog, field.id), text);
        Click(platform::Control<QAbstractButton>(&dialog, kIdOk));
      });
      w.Click(kIdStageSettings);
      break;
  }
  return Typed{*WriteStage(w.w().stage()), w.services.messages};
}

class WideDigits : public ::testing::TestWithParam<std::tuple<NumberField, WideInput>> {};

TEST_P(WideDigits, StoreWhatTheirAsciiFormsStore) {
  const auto& [field, input] = GetParam();
  const Typed ascii = TypeAndStore(field, QString::fromUtf8(input.ascii));
  const Typed wide = TypeAndStore(field, QString::fromUtf8(input.wide));
  EXPECT_EQ(wide.bytes, ascii.bytes);
  EXPECT_EQ(wide.messages, ascii.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WideDigits,
    ::testing::Combine(::testing::ValuesIn(kNumberFields), ::testing::ValuesIn(kWideInputs)),
    [](const ::testing::TestParamInfo<std::tuple<NumberField, WideInput>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The folding touches only the characters numbers are written with: other full-width letters, the
// long vowel mark an input method types for "-", and every other text stay as they are.
TEST(WideDigits, OnlyTheFormsOfNumbersAreFolded) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"０１２３４５６７８９", "0123456789"},
      {"＋－ｘＸ", "+-xX"},
      {"ＡＢＣＤＥＦａｂｃｄｅｆ", "ABCDEFabcdef"},
      {"ＧｇＹｙ", "ＧｇＹｙ"},
      {"ＢＧＭ", "BＧＭ"},
      {"ー１", "ー1"},
      {"\u3000", " "},
      {"２６ - [平台]", "26 - [平台]"},
      {"．，＊", "．，＊"},
      {"12 - [x]", "12 - [x]"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FoldWideNumberForms(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded))
        << c.text;
  }
}

// The stage settings' music name is a name, not a number: full-width letters in it are refused as
// before, not read as ASCII.
TEST(WideDigits, TheMusicNameIsNotFolded) {
  MapWindow w(NumbersStage());
  w.services.dialog_scripts.push_back([](QDialog& dialog) {
    ClickAndType(platform::Control<QWidget>(&dialog, kIdBgmName), QStringLiteral("ＢＧＭ＿１"));
    Click(platform::Control<QAbstractButton>(&dialog, kIdOk));
  });
  w.Click(kIdStageSettings);
  EXPECT_EQ(w.services.messages, std::vector<QString>{QStringLiteral("无效BGM名称")});
  EXPECT_EQ(WriteStage(w.w().stage()), fixture::BuildStageFile(NumbersStage()));
}

}  // namespace
}  // namespace quillmere::testing
