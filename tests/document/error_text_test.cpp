// Every kind of error in English and in Japanese: the words come from the error's facts, and a
// cause of the system from its number, whatever the process's locale.
#include "document/error.h"
#include "document/stage_reader.h"
#include "support/test_locale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <set>

namespace quillmere {
namespace {

// Checks ErrorText and ErrorTextJapanese against a table of hand-built errors with the expected
// words in both languages. Small builder functions fill in the Error of a row, and kCases feeds
// one parameterised test per row. Two further tests count the distinct kinds and refusals in the
// table, so that a new one cannot go without a row, and another repeats the table under two named
// locales. The last test takes its expectation from snprintf instead of the table. Rows set only
// the facts that matter to them and leave the other fields at their defaults.
struct TextCase {
  // Becomes the last part of the row's test name and labels failures in the locale test.
  const char* name;
  Error error;
  // The opening can depend on whether the error is tied to a file: kStageTooLarge reads "the
  // stage" after "Cannot save /a/b.dat:" but "The stage" when it stands alone. kPictureTooLarge
  // starts with a small letter in both rows.
  std::string english;
  // Equal to the English for kBadMagic, and also for kDocumentRefused and kJournalRefused, whose
  // detail text is passed through as it is.
  std::string japanese;
};

// Shows a failing row by its name; without this overload GoogleTest would print the raw bytes of
// the struct.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Ties an error to a file, which puts "Cannot save /a/b.dat: " before the cause. The path is only
// text here: no test in the table opens it. The standard input has no path, so its rows set the
// action directly instead of going through this function or Reading.
Error Saving(Error error) { return OnFile(std::move(error), FileAction::kSave, "/a/b.dat"); }
Error Reading(Error error) { return OnFile(std::move(error), FileAction::kRead, "/a/b.dat"); }

// Rows built here share one kind, and the refusal inside the facts picks the sentence. The other
// facts fill it: low, high and mask of -128, 127 and 0xFF give "from -128 to 127 (or 0x0 to
// 0xFF)", and coded adds that the value is no name of the catalogue either. For kSeveralCodes at
// most eight names are expected in the text: the row with nine codes, 96 to 104, ends its list
// with "103, ...".
Error Query(QueryFacts facts) {
  return Error{.kind = ErrorKind::kQueryRefused, .query = std::move(facts)};
}

// Takes the number as an argument, so a row needs no failing system call. 4321 stands for a number
// the system has no words for, and the text then carries the number itself.
Error System(int error_number) {
  return Error{.kind = ErrorKind::kSystem, .error_number = error_number};
}
// The file kind supplies the noun together with its article, as in "a directory" or "a FIFO (named
// pipe)".
Error NotRegular(FileKind kind) {
  return Error{.kind = ErrorKind::kNotRegularFile, .file_kind = kind};
}
// The defaults suit a block, whose count is in bytes; rows about records pass a noun and the size
// of one item. A count of 1 changes both noun and verb in English ("1 record of 32 bytes runs", "7
// records of 40 bytes run"), while the Japanese uses one counter for the three nouns. The text
// functions word the facts without checking them: BlockPastTheEnd ends at 180 + 16 = 196, inside
// the file size of 0x1A4 = 420 set here, and still reads as running past the end.
Error PastEnd(ErrorKind kind, const char* section, uint64_t offset, uint64_t count,
              RecordNoun noun = RecordNoun::kRecord, uint64_t item_bytes = 0) {
  return Error{.kind = kind,
               .section = section,
               .offset = offset,
               .count = count,
               .noun = noun,
               .item_bytes = item_bytes,
               .size = 0x1A4};
}

// 268435456 bytes, the "256 MiB" of the sentences. ReadFileTooLarge is one byte above it.
// SaveStageTooLarge is 600 bytes above it and still rounds to 256.0 MiB, which is why the sentence
// gives the exact byte count as well.
constexpr uint64_t kLimit = uint64_t{256} << 20;

// A new kind or refusal needs a row here. Designated initialisers must follow the order in which
// Error and QueryFacts declare their members. Numbers sit near or beyond a limit: 134217728 cells
// of 16 pixels make 2^31 pixels, one more than the 2147483647 allowed; 65536 x 32768 pixels of 3
// bytes need 6 GiB; 4294967876 is 2^32 + 580, so a size cut to 32 bits would show as 580. In
// kStageTooLarge a size of 0 does not mean an empty file but one of more than 1 TiB.
const TextCase kCases[] = {
    {"SaveSystemCause", Saving(System(EACCES)), "Cannot save /a/b.dat: Permission denied",
     "/a/b.dat を保存できません: アクセスが許可されていません"},
    {"SaveNoSpace", Saving(System(ENOSPC)), "Cannot save /a/b.dat: No space left on device",
     "/a/b.dat を保存できません: デバイスに空き領域がありません"},
    {"SaveReadOnlyMount", Saving(System(EROFS)), "Cannot save /a/b.dat: Read-only file system",
     "/a/b.dat を保存できません: 読み込み専用のファイルシステムです"},
    {"SaveMissingFolder", Saving(System(ENOENT)), "Cannot save /a/b.dat: No such file or directory",
     "/a/b.dat を保存できません: ファイルまたはフォルダーがありません"},
    {"SaveSizeLimit", Saving(System(EFBIG)), "Cannot save /a/b.dat: File too large",
     "/a/b.dat を保存できません: ファイルが大きすぎます"},
    {"SaveImmutable", Saving(System(EPERM)), "Cannot save /a/b.dat: Operation not permitted",
     "/a/b.dat を保存できません: 操作が許可されていません"},
    {"SaveQuota", Saving(System(EDQUOT)), "Cannot save /a/b.dat: Disk quota exceeded",
     "/a/b.dat を保存できません: ディスク使用量の上限を超えました"},
    {"SaveInputOutput", Saving(System(EIO)), "Cannot save /a/b.dat: Input/output error",
     "/a/b.dat を保存できません: 入出力エラーです"},
    // A cause without Japanese words keeps its English ones.
    {"SaveUntranslatedCause", Saving(System(EPIPE)), "Cannot save /a/b.dat: Broken pipe",
     "/a/b.dat を保存できません: Broken pipe"},
    {"SaveUnknownErrorNumber", Saving(System(4321)), "Cannot save /a/b.dat: Unknown error 4321",
     "/a/b.dat を保存できません: Unknown error 4321"},
    {"SaveDirectory", Saving(NotRegular(FileKind::kDirectory)),
     "Cannot save /a/b.dat: it is a directory, not a regular file",
     "/a/b.dat を保存できません: フォルダーで、通常のファイルではありません"},
    {"SaveCharacterDevice", Saving(NotRegular(FileKind::kCharacterDevice)),
     "Cannot save /a/b.dat: it is a character device, not a regular file",
     "/a/b.dat を保存できません: キャラクターデバイスで、通常のファイルではありません"},
    {"SaveBlockDevice", Saving(NotRegular(FileKind::kBlockDevice)),
     "Cannot save /a/b.dat: it is a block device, not a regular file",
     "/a/b.dat を保存できません: ブロックデバイスで、通常のファイルではありません"},
    {"SaveFifo", Saving(NotRegular(FileKind::kFifo)),
     "Cannot save /a/b.dat: it is a FIFO (named pipe), not a regular file",
     "/a/b.dat を保存できません: FIFO (名前付きパイプ)で、通常のファイルではありません"},
    {"SaveSocket", Saving(NotRegular(FileKind::kSocket)),
     "Cannot save /a/b.dat: it is a socket, not a regular file",
     "/a/b.dat を保存できません: ソケットで、通常のファイルではありません"},
    {"SaveOtherKind", Saving(NotRegular(FileKind::kOther)),
     "Cannot save /a/b.dat: it is a file of an unknown kind, not a regular file",
     "/a/b.dat を保存できません: 種類の分からないファイルで、通常のファイルではありません"},
    {"SaveLinkToFifo",
     Saving(Error{.kind = ErrorKind::kLinkToNotRegularFile, .file_kind = FileKind::kFifo}),
     "Cannot save /a/b.dat: the symbolic link leads to a FIFO (named pipe), not a regular file",
     "/a/b.dat を保存できません: シンボリックリンクの先がFIFO "
     "(名前付きパイプ)で、通常のファイルではありません"},
    {"SaveDanglingLink", Saving(Error{.kind = ErrorKind::kDanglingLink}),
     "Cannot save /a/b.dat: the symbolic link leads to a file that does not exist",
     "/a/b.dat を保存できません: シンボリックリンクの先のファイルがありません"},
    {"SaveLinkLoop", Saving(Error{.kind = ErrorKind::kLinkLoop}),
     "Cannot save /a/b.dat: the symbolic links form a loop",
     "/a/b.dat を保存できません: シンボリックリンクが循環しています"},
    {"SaveCancelled", Saving(Error{.kind = ErrorKind::kCancelled}),
     "Cannot save /a/b.dat: cancelled", "/a/b.dat を保存できません: 中止しました"},
    {"SaveStageTooLarge",
     Saving(Error{.kind = ErrorKind::kStageTooLarge, .size = 268436056, .limit = kLimit}),
     "Cannot save /a/b.dat: the stage is too large: it needs a file of 268436056 bytes (256.0 "
     "MiB), more than the 256 MiB a stage file may have",
     "/a/b.dat を保存できません: ステージが大きすぎます: ファイルにすると 268436056 バイト (256.0 "
     "MiB) になり、ステージファイルの上限 256 MiB を超えます"},
    {"SavePictureTooLarge",
     Saving(
         Error{.kind = ErrorKind::kPictureTooLarge, .width = 6400000, .height = 240, .bits = 24}),
     "Cannot save /a/b.dat: a picture of 6400000 x 240 pixels at 24 bits per pixel is larger than "
     "a BMP file can describe (sides below 2^31 pixels, a file below 4 GiB)",
     "/a/b.dat を保存できません: 6400000 x 240 ピクセル (1 ピクセル 24 ビット) の絵は BMP "
     "ファイルにできません（一辺は 2^31 ピクセル未満、ファイルは 4 GiB 未満まで）"},
    {"ReadCannotOpen", Reading(Error{.kind = ErrorKind::kCannotOpen, .error_number = ENOENT}),
     "Cannot read /a/b.dat: No such file or directory",
     "/a/b.dat を読み込めません: ファイルまたはフォルダーがありません"},
    {"ReadFifo", Reading(NotRegular(FileKind::kFifo)),
     "Cannot read /a/b.dat: it is a FIFO (named pipe), not a regular file",
     "/a/b.dat を読み込めません: FIFO (名前付きパイプ)で、通常のファイルではありません"},
    {"ReadFileTooLarge",
     Reading(Error{.kind = ErrorKind::kFileTooLarge, .size = 268435457, .limit = kLimit}),
     "Cannot read /a/b.dat: the file has 268435457 bytes, more than the 256 MiB a stage file may "
     "have",
     "/a/b.dat を読み込めません: ファイルは 268435457 バイトあり、ステージファイルの上限 256 MiB "
     "を超えています"},
    {"StandardInputTooLarge",
     Error{.kind = ErrorKind::kInputTooLarge,
           .action = FileAction::kReadStandardInput,
           .limit = kLimit},
     "Cannot read the standard input: it has more than the 256 MiB a stage file may have",
     "標準入力を読み込めません: ステージファイルの上限 256 MiB を超えています"},
    {"StandardInputFailed",
     Error{
         .kind = ErrorKind::kSystem, .action = FileAction::kReadStandardInput, .error_number = EIO},
     "Cannot read the standard input: Input/output error",
     "標準入力を読み込めません: 入出力エラーです"},
    {"BadMagic", Error{.kind = ErrorKind::kBadMagic}, kBadMagicMessage, kBadMagicMessage},
    {"BlockPastTheEnd", PastEnd(ErrorKind::kBlockPastEnd, "Section Map", 0xB4, 16),
     "Section Map at 0x000000B4: 16 bytes run past the end of the file (0x000001A4 bytes)",
     "Section Map (0x000000B4): 16 バイトがファイルの終わりを越えています (ファイルは 0x000001A4 "
     "バイト)"},
    {"OneRecordPastTheEnd",
     PastEnd(ErrorKind::kRecordsPastEnd, "Section boss", 0x3C, 1, RecordNoun::kRecord, 32),
     "Section boss at 0x0000003C: 1 record of 32 bytes runs past the end of the file (0x000001A4 "
     "bytes)",
     "Section boss (0x0000003C): 1 件 (各 32 バイト) がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"RecordsPastTheEnd",
     PastEnd(ErrorKind::kRecordsPastEnd, "Section Foe", 0x2E8, 7, RecordNoun::kRecord, 40),
     "Section Foe at 0x000002E8: 7 records of 40 bytes run past the end of the file (0x000001A4 "
     "bytes)",
     "Section Foe (0x000002E8): 7 件 (各 40 バイト) がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"OneEntryPastTheEnd",
     PastEnd(ErrorKind::kRecordsPastEnd, "bank[A] data", 0x120, 1, RecordNoun::kEntry, 4),
     "bank[A] data at 0x00000120: 1 entry of 4 bytes runs past the end of the file (0x000001A4 "
     "bytes)",
     "bank[A] data (0x00000120): 1 件 (各 4 バイト) がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"EntriesPastTheEnd",
     PastEnd(ErrorKind::kRecordsPastEnd, "bank[F] data", 0x120, 3, RecordNoun::kEntry, 4),
     "bank[F] data at 0x00000120: 3 entries of 4 bytes run past the end of the file (0x000001A4 "
     "bytes)",
     "bank[F] data (0x00000120): 3 件 (各 4 バイト) がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"OneItemPastTheEnd",
     PastEnd(ErrorKind::kRecordsPastEnd, "Obj2 group 15", 0x400, 1, RecordNoun::kItem, 24),
     "Obj2 group 15 at 0x00000400: 1 item of 24 bytes runs past the end of the file (0x000001A4 "
     "bytes)",
     "Obj2 group 15 (0x00000400): 1 件 (各 24 バイト) がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"ItemsPastTheEnd",
     PastEnd(ErrorKind::kRecordsPastEnd, "Obj2 group 0", 0x400, 2, RecordNoun::kItem, 24),
     "Obj2 group 0 at 0x00000400: 2 items of 24 bytes run past the end of the file (0x000001A4 "
     "bytes)",
     "Obj2 group 0 (0x00000400): 2 件 (各 24 バイト) がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"GridPastTheEnd",
     Error{.kind = ErrorKind::kGridPastEnd,
           .section = "SubMap2",
           .offset = 0x1F0,
           .item_bytes = 4,
           .width = 48,
           .height = 20,
           .size = 0x1A4},
     "SubMap2 at 0x000001F0: 48 x 20 cells of 4 bytes run past the end of the file (0x000001A4 "
     "bytes)",
     "SubMap2 (0x000001F0): 48 x 20 セル (各 4 バイト) がファイルの終わりを越えています "
     "(ファイルは "
     "0x000001A4 バイト)"},
    {"NamePastTheEnd",
     Error{.kind = ErrorKind::kNamePastEnd, .offset = 0x5F0, .count = 4294967294, .size = 0x1A4},
     "BGM name at 0x000005F0: a name of 4294967294 bytes runs past the end of the file (0x000001A4 "
     "bytes)",
     "BGM name (0x000005F0): 4294967294 バイトの名前がファイルの終わりを越えています (ファイルは "
     "0x000001A4 バイト)"},
    {"GroupAtTheHeader", Error{.kind = ErrorKind::kGroupAtHeader, .section = "Obj2 group 3"},
     "Obj2 group 3 at 0x00000000: the offset points at the file header, not at a group",
     "Obj2 group 3 (0x00000000): オフセットがグループではなくファイルヘッダーを指しています"},
    {"StageTooLarge", Error{.kind = ErrorKind::kStageTooLarge, .size = 4294967876, .limit = kLimit},
     "The stage is too large: it needs a file of 4294967876 bytes (4096.0 MiB), more than the 256 "
     "MiB a stage file may have",
     "ステージが大きすぎます: ファイルにすると 4294967876 バイト (4096.0 MiB) "
     "になり、ステージファイルの上限 256 MiB を超えます"},
    {"StageBeyondAnyMemory", Error{.kind = ErrorKind::kStageTooLarge, .size = 0, .limit = kLimit},
     "The stage is too large: it needs a file of more than 1 TiB, more than the 256 MiB a stage "
     "file may have",
     "ステージが大きすぎます: ファイルにすると 1 TiB を超える大きさ "
     "になり、ステージファイルの上限 256 MiB を超えます"},
    {"MapTooLargeToScroll",
     Error{.kind = ErrorKind::kMapTooLargeToScroll,
           .width = 134217728,
           .height = 2,
           .limit = 2147483647},
     "The map of 134217728 x 2 cells is larger than the view can scroll: its picture may be at "
     "most 2147483647 pixels a side",
     "134217728 x 2 "
     "セルのマップは大きすぎてスクロールできません（絵の一辺は 2147483647 ピクセルまでです）"},
    {"PictureTooLarge",
     Error{.kind = ErrorKind::kPictureTooLarge, .width = 65536, .height = 32768, .bits = 24},
     "a picture of 65536 x 32768 pixels at 24 bits per pixel is larger than a BMP file can "
     "describe (sides below 2^31 pixels, a file below 4 GiB)",
     "65536 x 32768 ピクセル (1 ピクセル 24 ビット) の絵は BMP "
     "ファイルにできません（一辺は 2^31 ピクセル未満、ファイルは 4 GiB 未満まで）"},
    {"NoObjectKind", Error{.kind = ErrorKind::kNoObjectKind, .tab = 5},
     "Tab 5 holds no editable objects", "タブ 5 には編集できるオブジェクトがありません"},
    {"NoSuchObject", Error{.kind = ErrorKind::kNoSuchObject, .tab = 2, .index = 7},
     "Tab 2 has no object 7", "タブ 2 にはオブジェクト 7 がありません"},
    {"DocumentRefused",
     Error{.kind = ErrorKind::kDocumentRefused, .detail = "foes[2].x: not a number"},
     "foes[2].x: not a number", "foes[2].x: not a number"},
    // Every refusal of a query or a setting, from its facts.
    {"QueryEmpty", Query({.refusal = QueryRefusal::kEmptyQuery, .names = {"foes", "cells"}}),
     "the query is empty: give a collection (foes, cells) or terms such as foes.kind=2",
     "検索式が空です: コレクション (foes, cells) か、foes.kind=2 のような条件を書いてください"},
    {"QueryUnclosedQuote", Query({.refusal = QueryRefusal::kUnclosedQuote, .position = 10}),
     "the query has a \" without its closing \"", "検索式の「\"」が閉じられていません"},
    {"QueryUnknownCollection",
     Query({.refusal = QueryRefusal::kUnknownCollection,
            .text = "monsters",
            .names = {"foes", "eps", "cells"}}),
     "unknown collection \"monsters\"; the collections are foes, eps, cells",
     "コレクション「monsters」はありません。コレクションは foes, eps, cells です"},
    {"QueryCollectionCase",
     Query({.refusal = QueryRefusal::kCollectionCase, .text = "Foes", .meant = "foes"}),
     "unknown collection \"Foes\"; did you mean foes?",
     "コレクション「Foes」はありません。foes のことですか？"},
    {"QueryNoCollection", Query({.refusal = QueryRefusal::kNoCollection, .text = "kind"}),
     "\"kind\" names no field: write COLLECTION.FIELD, such as foes.kind",
     "「kind」にはコレクションがありません: foes.kind "
     "のように「コレクション.フィールド」と書いてください"},
    {"QueryFieldOfOther",
     Query({.refusal = QueryRefusal::kFieldOfOther,
            .text = "supplies.x",
            .collection = "supplies",
            .meant = "foes"}),
     "\"supplies.x\" is a field of supplies, not of foes",
     "「supplies.x」は supplies のフィールドで、foes のフィールドではありません"},
    {"QueryUnknownField",
     Query({.refusal = QueryRefusal::kUnknownField,
            .text = "foes.colour",
            .field = "foes.colour",
            .collection = "foes",
            .names = {"kind", "x", "y"}}),
     "unknown field \"foes.colour\"; the fields of foes are kind, x, y",
     "フィールド「foes.colour」はありません。foes のフィールドは kind, x, y です"},
    {"QueryFieldCase",
     Query({.refusal = QueryRefusal::kFieldCase,
            .text = "foes.xc",
            .field = "foes.xc",
            .meant = "foes.xC"}),
     "unknown field \"foes.xc\"; did you mean foes.xC?",
     "フィールド「foes.xc」はありません。foes.xC のことですか？"},
    {"QueryNoOperator", Query({.refusal = QueryRefusal::kNoOperator, .text = "foes.kind"}),
     "the term \"foes.kind\" has no operator: write FIELD OP VALUE with OP one of = != < <= > >=",
     "条件「foes.kind」に演算子がありません: 「フィールド 演算子 値」と書き、演算子は = != < <= > "
     ">= のどれかです"},
    {"QueryUnknownOperator",
     Query({.refusal = QueryRefusal::kUnknownOperator, .text = "foes.kind=<2"}),
     "the term \"foes.kind=<2\" has an unknown operator: OP is one of = != < <= > >=",
     "条件「foes.kind=<2」の演算子が分かりません: 演算子は = != < <= > >= のどれかです"},
    {"QueryNoValue", Query({.refusal = QueryRefusal::kNoValue, .text = "foes.kind="}),
     "the term \"foes.kind=\" has no value", "条件「foes.kind=」に値がありません"},
    {"QueryValueOutOfRange",
     Query({.refusal = QueryRefusal::kValueOutOfRange,
            .text = "128",
            .field = "cells.slide",
            .low = -128,
            .high = 127,
            .mask = 0xFF}),
     "bad value \"128\" for cells.slide: expected a number from -128 to 127 (or 0x0 to 0xFF)",
     "cells.slide の値「128」は読めません: -128 から 127 (0x0 から 0xFF) の数を書いてください"},
    {"QueryValueNotInCatalogue",
     Query({.refusal = QueryRefusal::kValueOutOfRange,
            .text = "星箱",
            .field = "foes.kind",
            .low = 0,
            .high = 4294967295,
            .mask = 0xFFFFFFFF,
            .coded = true}),
     "bad value \"星箱\" for foes.kind: neither a number from 0 to 4294967295 (or 0x0 to "
     "0xFFFFFFFF) nor a name of its catalogue",
     "foes.kind の値「星箱」は読めません: 0 から 4294967295 (0x0 から 0xFFFFFFFF) "
     "の数でも、カタログの名前でもありません"},
    {"QueryQuoteInValue",
     Query({.refusal = QueryRefusal::kQuoteInValue, .text = "a\"b", .field = "foes.kind"}),
     "bad value \"a\"b\" for foes.kind: a \" inside a value",
     "foes.kind の値「a\"b」は読めません: 値の中に「\"」があります"},
    {"QueryNameWithOrder",
     Query({.refusal = QueryRefusal::kNameWithOrder, .text = "foes.kind<瓦多迪"}),
     "the term \"foes.kind<瓦多迪\" compares a name with an order: a name is compared with = or "
     "!= only",
     "条件「foes.kind<瓦多迪」は名前を大小で比べています: 名前は = か != でだけ比べられます"},
    {"QueryTwoCollections",
     Query({.refusal = QueryRefusal::kTwoCollections,
            .text = "items.x=3",
            .collection = "foes",
            .meant = "supplies"}),
     "the query names two collections, foes and supplies; a query is about one",
     "検索式が foes と supplies の 2 つのコレクションを含んでいます: 検索式は 1 "
     "つのコレクションについて書きます"},
    {"SettingNoEquals", Query({.refusal = QueryRefusal::kSettingNoEquals, .text = "foes.x"}),
     "the setting \"foes.x\" has no =: write FIELD=VALUE",
     "置換「foes.x」に = がありません: 「フィールド=値」と書いてください"},
    {"SettingNoValue", Query({.refusal = QueryRefusal::kSettingNoValue, .text = "x="}),
     "the setting \"x=\" has no value", "置換「x=」に値がありません"},
    {"SettingNotSettable", Query({.refusal = QueryRefusal::kNotSettable, .field = "cells.row"}),
     "cells.row cannot be set: it is where the cell lies",
     "cells.row はセルの位置なので変えられません"},
    {"SettingNoCodeNamed",
     Query({.refusal = QueryRefusal::kNoCodeNamed, .field = "cells.box", .name = "星箱"}),
     "no code of cells.box is named \"星箱\"",
     "cells.box には「星箱」という名前のコードがありません"},
    {"SettingSeveralCodes",
     Query({.refusal = QueryRefusal::kSeveralCodes,
            .field = "foes.kind",
            .name = "?",
            .names = {"96", "97", "98", "99", "100", "101", "102", "103", "104"}}),
     "\"?\" names several codes of foes.kind (96, 97, 98, 99, 100, 101, 102, 103, ...); give the "
     "number",
     "「?」は foes.kind の複数のコード (96, 97, 98, 99, 100, 101, 102, 103, ...) "
     "の名前です: 番号で書いてください"},
    {"SettingNoCodeNamedForKind",
     Query({.refusal = QueryRefusal::kNoCodeNamedForKind,
            .field = "supplies.variant",
            .name = "金貨",
            .item = "supplies[1]",
            .kind = 3}),
     "supplies[1]: no code of supplies.variant is named \"金貨\" for its kind 3",
     "supplies[1]: 種類 3 の supplies.variant には「金貨」という名前のコードがありません"},
    {"SettingSeveralCodesForKind",
     Query({.refusal = QueryRefusal::kSeveralCodesForKind,
            .field = "supplies.variant",
            .name = "?",
            .item = "supplies[0]",
            .names = {"4", "5"}}),
     "supplies[0]: \"?\" names several codes of supplies.variant (4, 5); give the number",
     "supplies[0]: 「?」は supplies.variant の複数のコード (4, 5) の名前です: "
     "番号で書いてください"},
    {"SettingNotFieldOfMatches",
     Query({.refusal = QueryRefusal::kNotFieldOfMatches, .field = "foes.x", .collection = "cells"}),
     "foes.x is not a field of cells", "foes.x は cells のフィールドではありません"},
    {"SettingNotEdited", Query({.refusal = QueryRefusal::kNotEdited, .collection = "subsection3"}),
     "records of subsection3 are listed only and not edited",
     "subsection3 のレコードは一覧に出すだけで、編集はできません"},
    {"JournalRefused", Error{.kind = ErrorKind::kJournalRefused, .detail = "record 3 is damaged"},
     "record 3 is damaged", "record 3 is damaged"},
};

// Has no state and only binds the tests to TextCase. The plain TESTs below share the suite name
// but not this class. Rows run under the prefix EveryKind/, so the filter ErrorWords.* selects the
// plain tests alone and *ErrorWords.* selects both.
class ErrorWords : public ::testing::TestWithParam<TextCase> {};

// Sets no locale itself and runs in whatever one the process has; the switch to named locales is
// made in a later test. Both languages are checked with EXPECT, so wrong English does not hide
// wrong Japanese.
TEST_P(ErrorWords, AreTheSameInEveryLocale) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ErrorText(c.error), c.english);
  EXPECT_EQ(ErrorTextJapanese(c.error), c.japanese);
}

// Names each test after its row instead of its index, so inserting a row does not rename the
// others. GoogleTest requires these names to be unique, not empty and free of spaces and
// punctuation, which limits what TextCase::name may hold.
INSTANTIATE_TEST_SUITE_P(EveryKind, ErrorWords, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many rows share a kind, and the set reduces them to distinct ones. Only the counts are compared,
// so a failure tells how many kinds lack a row but not which. The check relies on kErrorKinds
// growing with the enumeration.
TEST(ErrorWords, EveryKindIsInTheTable) {
  std::set<ErrorKind> kinds;
  for (const TextCase& c : kCases) kinds.insert(c.error.kind);
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kErrorKinds));
}

TEST(ErrorWords, EveryRefusalOfAQueryIsInTheTable) {
  std::set<QueryRefusal> refusals;
  for (const TextCase& c : kCases) {
    // Every Error has query facts, also when its kind is another one. Without this condition the
    // default refusal of those rows would be counted, and a refusal without a row of its own could
    // pass unnoticed.
    if (c.error.kind == ErrorKind::kQueryRefused) refusals.insert(c.error.query.refusal);
  }
  EXPECT_EQ(refusals.size(), static_cast<std::size_t>(kQueryRefusals));
}

// A user whose locale is German or Japanese gets the same words: the C library's translations
// of a system cause are never used.
TEST(ErrorWords, DoNotFollowTheLocaleOfTheCLibrary) {
  for (const char* name : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
    // Lives for one pass of the loop, so the object for the first locale is gone before the second
    // is made.
    const fixture::TestLocale locale(name);
    // A machine may not have these locales installed. GTEST_SKIP returns from the whole test, so
    // when the first locale is missing the second is not tried either; a failure already recorded
    // still counts.
    if (!locale.ok()) GTEST_SKIP() << locale.why();
    for (const TextCase& c : kCases) {
      EXPECT_EQ(ErrorText(c.error), c.english) << name << " " << c.name;
      EXPECT_EQ(ErrorTextJapanese(c.error), c.japanese) << name << " " << c.name;
    }
  }
}

// A size in MiB is rounded as printf rounds it, with a point in every locale.
TEST(ErrorWords, SizesInMebibytesAreRoundedAsPrintfRoundsThem) {
  // The first sizes lie on both sides of a rounding step: 0.05 MiB is 52428.8 bytes, so 52428
  // gives 0.0 and 52429 gives 0.1; 0.15 MiB is 157286.4 bytes, so 157286 gives 0.1 and 157287
  // gives 0.2. The ties give 0.2, 0.8 and 2.2. The largest, 2^40, is exactly 1 TiB and still has
  // its size written out. Zero is left out because it selects the sentence without a number.
  for (uint64_t size :
       {uint64_t{1}, uint64_t{52428}, uint64_t{52429}, uint64_t{157286}, uint64_t{157287},
        // Exact ties (0.25 and 0.75 MiB, 2.25 MiB) go to the even tenth.
        uint64_t{1} << 18, uint64_t{3} << 18, uint64_t{9} << 18, uint64_t{268436056},
        uint64_t{4294967876}, uint64_t{1} << 40}) {
    char expected[64];
    // These sizes fit a double exactly and dividing by a power of two adds no error, so the only
    // rounding is that of "%.1f". snprintf takes its decimal point from the current C locale, so
    // this expectation needs one that writes a point.
    std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(size) / (1 << 20));
    // The limit of 1 MiB plays no part in the check. Some sizes are below it, and the sentence is
    // still expected to state them, since the text function does not compare the two.
    const Error error{.kind = ErrorKind::kStageTooLarge, .size = size, .limit = 1 << 20};
    const std::string text = ErrorText(error);
    // Searching with the text around the number makes it match as a whole; "0.2" alone would also
    // be found inside "10.2".
    EXPECT_NE(text.find(std::string(" bytes (") + expected + " MiB)"), std::string::npos)
        << size << ": " << text;
  }
}

}  // namespace
}  // namespace quillmere
