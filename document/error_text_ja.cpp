// Errors in Japanese, as the window shows them.
#include "document/error.h"
#include "document/error_table.h"
#include "document/stage_reader.h"
#include "document/text_format.h"

#include <cerrno>
#include <utility>

namespace quillmere {

namespace {

using error_words::BytesLimitText;
using error_words::Entry;

using ull = unsigned long long;

// The system's causes met most often, by their error numbers.
constexpr std::array<std::pair<int, const char*>, 19> kSystemCauses = {{
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "操作が許可されていません"},
    {ENOENT, "ファイルまたはフォルダーがありません"},
    {ENOTDIR, "パスの途中がフォルダーではありません"},
    {EISDIR, "フォルダーです"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ELOOP, "シンボリックリンクをたどりきれません"},
    {ENOSPC, "デバイスに空き領域がありません"},
    {EDQUOT, "ディスク使用量の上限を超えました"},
    {EFBIG, "ファイルが大きすぎます"},
    {EROFS, "読み込み専用のファイルシステムです"},
    {EIO, "入出力エラーです"},
    {ETXTBSY, "ファイルが使用中です"},
    {EBUSY, "デバイスまたはリソースが使用中です"},
    {ENOMEM, "メモリが足りません"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "システム全体で開いているファイルが多すぎます"},
    {ENXIO, "デバイスまたはアドレスがありません"},
    {EINTR, "処理が中断されました"},
}};

// Gives a bare noun without a particle; the two table entries that use it join "で、" or the rest of
// their sentence directly to it.
std::string KindText(FileKind kind) {
  switch (kind) {
    case FileKind::kDirectory:
      return "フォルダー";
    case FileKind::kCharacterDevice:
      return "キャラクターデバイス";
    case FileKind::kBlockDevice:
      return "ブロックデバイス";
    case FileKind::kFifo:
      return "FIFO (名前付きパイプ)";
    case FileKind::kSocket:
      return "ソケット";
    case FileKind::kOther:
      break;
  }
  return "種類の分からないファイル";
}

// The parenthesis names the file as its subject, because it follows a finished sentence whose
// subject was the data.
std::string FileLength(const Error& e) {
  return Format(" (ファイルは 0x%08llX バイト)", ull{e.size});
}

// Common to blocks, records and grids, which differ only in what runs past the end. The particle
// "が" is joined directly to what, so callers pass a noun phrase, with a trailing space if it ends
// in a parenthesis. BGM names are worded in their own entry, since their text has a fixed label in
// place of a section.
std::string PastTheEnd(const Error& e, const std::string& what) {
  return Format("%s (0x%08llX): ", e.section.c_str(), ull{e.offset}) + what +
         "がファイルの終わりを越えています" + FileLength(e);
}

// As in the English text, size 0 stands for more than 1 TiB and has to be caught before the number
// is formatted. Both results are noun phrases that fit before "になり" in the kStageTooLarge entry.
std::string StageSize(const Error& e) {
  if (e.size == 0) return "1 TiB を超える大きさ";
  return Format("%llu バイト (%s MiB)", ull{e.size}, error_words::MebibytesText(e.size).c_str());
}

// Ends in the noun "数", so the caller can go on with "でも" or "を書いてください". Low -1, high 255 and mask
// 0xFF give "-1 から 255 (0x0 から 0xFF) の数".
std::string RangeText(const QueryFacts& q) {
  return Format("%lld から %lld (0x0 から 0x%llX) の数", static_cast<long long>(q.low),
                static_cast<long long>(q.high), ull{q.mask});
}

// A part of the query as the user typed it, in corner brackets.
std::string Typed(const std::string& text) { return "「" + text + "」"; }

// Shared by the missing and the unknown operator. It is a pointer and not a literal, so it has to
// be joined with + to a std::string; writing it next to a literal does not compile.
constexpr const char* kOperators = "演算子は = != < <= > >= のどれかです";

// Uses the same facts as the English function, but in the order Japanese needs. The static_assert
// below covers ErrorKind alone: a new QueryRefusal needs a case here and in the English file, or
// its text comes out empty.
std::string QueryRefusalText(const QueryFacts& q) {
  using error_words::CodeList;
  using error_words::NameList;
  switch (q.refusal) {
    case QueryRefusal::kEmptyQuery:
      return "検索式が空です: コレクション (" + NameList(q.names) +
             ") か、foes.kind=2 のような条件を書いてください";
    case QueryRefusal::kUnclosedQuote:
      return "検索式の「\"」が閉じられていません";
    case QueryRefusal::kUnknownCollection:
      return "コレクション" + Typed(q.text) + "はありません。コレクションは " + NameList(q.names) +
             " です";
    case QueryRefusal::kCollectionCase:
      return "コレクション" + Typed(q.text) + "はありません。" + q.meant + " のことですか？";
    case QueryRefusal::kNoCollection:
      return Typed(q.text) +
             "にはコレクションがありません: foes.kind のように「コレクション.フィールド」と書いて"
             "ください";
    case QueryRefusal::kFieldOfOther:
      // The owner of the field comes first and the collection asked for second, so collection and
      // meant must not change places.
      return Typed(q.text) + "は " + q.collection + " のフィールドで、" + q.meant +
             " のフィールドではありません";
    case QueryRefusal::kUnknownField:
      return "フィールド" + Typed(q.field) + "はありません。" + q.collection + " のフィールドは " +
             NameList(q.names) + " です";
    case QueryRefusal::kFieldCase:
      return "フィールド" + Typed(q.field) + "はありません。" + q.meant + " のことですか？";
    case QueryRefusal::kNoOperator:
      return "条件" + Typed(q.text) + "に演算子がありません: 「フィールド 演算子 値」と書き、" +
             kOperators;
    case QueryRefusal::kUnknownOperator:
      return "条件" + Typed(q.text) + "の演算子が分かりません: " + kOperators;
    case QueryRefusal::kNoValue:
      return "条件" + Typed(q.text) + "に値がありません";
    case QueryRefusal::kValueOutOfRange:
      // The parentheses keep the condition to q.coded. Both branches start with the range, and
      // only the ending tells whether a catalogue name would also have been accepted.
      return q.field + " の値" + Typed(q.text) + "は読めません: " +
             (q.coded ? RangeText(q) + "でも、カタログの名前でもありません"
                      : RangeText(q) + "を書いてください");
    case QueryRefusal::kQuoteInValue:
      return q.field + " の値" + Typed(q.text) + "は読めません: 値の中に「\"」があります";
    case QueryRefusal::kNameWithOrder:
      return "条件" + Typed(q.text) +
             "は名前を大小で比べています: 名前は = か != でだけ比べられます";
    case QueryRefusal::kTwoCollections:
      // The collection named first is in collection and the second in meant, which here is no
      // suggestion as it is in the "のことですか" cases.
      return "検索式が " + q.collection + " と " + q.meant +
             " の 2 つのコレクションを含んでいます: 検索式は 1 つのコレクションについて書きます";
    case QueryRefusal::kSettingNoEquals:
      return "置換" + Typed(q.text) + "に = がありません: 「フィールド=値」と書いてください";
    case QueryRefusal::kSettingNoValue:
      return "置換" + Typed(q.text) + "に値がありません";
    case QueryRefusal::kNotSettable:
      return q.field + " はセルの位置なので変えられません";
    case QueryRefusal::kNoCodeNamed:
      return q.field + " には" + Typed(q.name) + "という名前のコードがありません";
    case QueryRefusal::kSeveralCodes:
      // CodeList shows at most eight codes and then ", ...", so the list inside the parentheses
      // stays short however many codes share the name.
      return Typed(q.name) + "は " + q.field + " の複数のコード (" + CodeList(q.names) +
             ") の名前です: 番号で書いてください";
    case QueryRefusal::kNoCodeNamedForKind:
      // Begins with the record or cell, because whether the name has a code depends on that item's
      // kind; the same setting may be fine for another match. The kind is formatted on its own so
      // that the strings around it can simply be joined.
      return q.item + ": 種類 " + Format("%u", q.kind) + " の " + q.field + " には" +
             Typed(q.name) + "という名前のコードがありません";
    case QueryRefusal::kSeveralCodesForKind:
      return q.item + ": " + Typed(q.name) + "は " + q.field + " の複数のコード (" +
             CodeList(q.names) + ") の名前です: 番号で書いてください";
    case QueryRefusal::kNotFieldOfMatches:
      return q.field + " は " + q.collection + " のフィールドではありません";
    case QueryRefusal::kNotEdited:
      return q.collection + " のレコードは一覧に出すだけで、編集はできません";
  }
  // Every enumerator above returns, so only a number outside the enumeration gets here; the caller
  // then shows the action without a cause.
  return {};
}

// Has the same order and the same lambda form as the English table, because both are indexed by
// the number of the kind. A new ErrorKind therefore needs an entry at the same place in each table
// before the program builds again.
constexpr std::array<Entry, kErrorKinds> kJapanese = {{
    {ErrorKind::kSystem, [](const Error& e) { return SystemCauseTextJapanese(e.error_number); }},
    {ErrorKind::kCannotOpen,
     [](const Error& e) { return SystemCauseTextJapanese(e.error_number); }},
    {ErrorKind::kNotRegularFile,
     [](const Error& e) { return KindText(e.file_kind) + "で、通常のファイルではありません"; }},
    {ErrorKind::kLinkToNotRegularFile,
     [](const Error& e) {
       // Tells the user that the link was followed: the kind named is that of its target, not of
       // the path that was given.
       return "シンボリックリンクの先が" + KindText(e.file_kind) +
              "で、通常のファイルではありません";
     }},
    {ErrorKind::kDanglingLink,
     [](const Error&) { return std::string("シンボリックリンクの先のファイルがありません"); }},
    {ErrorKind::kLinkLoop,
     [](const Error&) { return std::string("シンボリックリンクが循環しています"); }},
    {ErrorKind::kCancelled, [](const Error&) { return std::string("中止しました"); }},
    {ErrorKind::kFileTooLarge,
     [](const Error& e) {
       return Format("ファイルは %llu バイトあり、ステージファイルの上限 %s を超えています",
                     ull{e.size}, BytesLimitText(e.limit).c_str());
     }},
    {ErrorKind::kInputTooLarge,
     [](const Error& e) {
       // Without a size, unlike the entry for files, because only the passing of the limit is
       // known for a stream.
       return Format("ステージファイルの上限 %s を超えています", BytesLimitText(e.limit).c_str());
     }},
    {ErrorKind::kBadMagic, [](const Error&) { return std::string(kBadMagicMessage); }},
    {ErrorKind::kBlockPastEnd,
     [](const Error& e) { return PastTheEnd(e, Format("%llu バイト", ull{e.count})); }},
    {ErrorKind::kRecordsPastEnd,
     [](const Error& e) {
       // The counter "件" serves records, entries and items alike and has no plural, so e.noun is
       // not used here. Three records of 12 bytes give "3 件 (各 12 バイト) ", and the space at the end
       // separates the parenthesis from the particle.
       return PastTheEnd(e, Format("%llu 件 (各 %llu バイト) ", ull{e.count}, ull{e.item_bytes}));
     }},
    {ErrorKind::kGridPastEnd,
     [](const Error& e) {
       // Only the dimensions are given; the reader can tell from them and the file length how far
       // the grid overruns.
       return PastTheEnd(e, Format("%llu x %llu セル (各 %llu バイト) ", ull{e.width},
                                   ull{e.height}, ull{e.item_bytes}));
     }},
    {ErrorKind::kNamePastEnd,
     [](const Error& e) {
       // The label is fixed and e.section is not read, so whoever reports this kind needs to set
       // only offset, count and size.
       return Format("BGM name (0x%08llX): %llu バイトの名前がファイルの終わりを越えています",
                     ull{e.offset}, ull{e.count}) +
              FileLength(e);
     }},
    {ErrorKind::kGroupAtHeader,
     [](const Error& e) {
       return Format("%s (0x%08llX): オフセットがグループではなくファイルヘッダーを指しています",
                     e.section.c_str(), ull{e.offset});
     }},
    {ErrorKind::kStageTooLarge,
     [](const Error& e) {
       // The action needs no test as it does in English, where the first letter changes: this
       // sentence reads the same alone and after a prefix.
       return "ステージが大きすぎます: ファイルにすると " + StageSize(e) +
              " になり、ステージファイルの上限 " + BytesLimitText(e.limit) + " を超えます";
     }},
    {ErrorKind::kMapTooLargeToScroll,
     [](const Error& e) {
       // The limit is in pixels a side while width and height are in cells, so the numbers in this
       // text are not directly comparable.
       return Format(
           "%llu x %llu セルのマップは大きすぎてスクロールできません（絵の一辺は %llu "
           "ピクセルまでです）",
           ull{e.width}, ull{e.height}, ull{e.limit});
     }},
    {ErrorKind::kPictureTooLarge,
     [](const Error& e) {
       // Here width and height are pixels of the picture. The int bits matches %d as it is, while
       // the 64-bit values need the conversion to ull for %llu.
       return Format(
           "%llu x %llu ピクセル (1 ピクセル %d ビット) の絵は BMP "
           "ファイルにできません（一辺は 2^31 ピクセル未満、ファイルは 4 GiB 未満まで）",
           ull{e.width}, ull{e.height}, e.bits);
     }},
    {ErrorKind::kNoObjectKind,
     [](const Error& e) {
       return Format("タブ %d には編集できるオブジェクトがありません", e.tab);
     }},
    {ErrorKind::kNoSuchObject,
     [](const Error& e) {
       return Format("タブ %d にはオブジェクト %llu がありません", e.tab, ull{e.index});
     }},
    // The JSON form is read by the command-line tool alone, in English.
    {ErrorKind::kDocumentRefused, [](const Error& e) { return e.detail; }},
    {ErrorKind::kQueryRefused, [](const Error& e) { return QueryRefusalText(e.query); }},
    // What is wrong inside a journal is told by the command-line tool, in English; the window
    // says only whether something can be restored.
    {ErrorKind::kJournalRefused, [](const Error& e) { return e.detail; }},
}};
// Fails the build when a kind is missing or out of place, which would otherwise show the words of
// another error or call a null pointer.
static_assert(error_words::InKindOrder(kJapanese));

// The path comes before the verb, so the prefix can't be one fixed word followed by the path. It
// still ends in ": " and is empty for kNone, which lets the cause follow in either case.
std::string ActionText(const Error& e) {
  switch (e.action) {
    case FileAction::kRead:
      return e.path + " を読み込めません: ";
    case FileAction::kReadStandardInput:
      return "標準入力を読み込めません: ";
    case FileAction::kSave:
      return e.path + " を保存できません: ";
    case FileAction::kNone:
      break;
  }
  return {};
}

}  // namespace

// Searches the list from the start, since it is in no numeric order; with so few entries that
// costs little. A number that isn't listed, 0 included, goes on to the English words, so the
// result is not empty.
std::string SystemCauseTextJapanese(int error_number) {
  for (const auto& [number, words] : kSystemCauses) {
    if (number == error_number) return words;
  }
  // A cause without Japanese words keeps its English ones, never the C library's translation.
  return SystemCauseText(error_number);
}

// Like ErrorText, this indexes without a check and relies on a valid kind. For kSave on "a" with
// EACCES it gives "a を保存できません: アクセスが許可されていません"; an unlisted number keeps the Japanese prefix and
// gets an English cause.
std::string ErrorTextJapanese(const Error& error) {
  return ActionText(error) + kJapanese[static_cast<std::size_t>(error.kind)].words(error);
}

}  // namespace quillmere
