/*
 * Serves the document's lint findings to a Qt table view without keeping a copy of them. Reload
 * fixes the row count inside a model reset, and each data call then goes through FindingAt to the
 * live list, so a cell's text reflects the findings at that moment. After the findings change,
 * Reload must run before the view can show added rows.
 */
#include "app/findings_model.h"

#include "query/lint.h"
#include "query/lint_rules.h"

#include <QString>

#include <algorithm>
#include <climits>

namespace quillmere {

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FindingsModel::FindingsModel(const StageDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {}

void FindingsModel::Reload() {
  beginResetModel();
  // Qt numbers rows with int, so the count stops at INT_MAX.
  rows_ = static_cast<int>(std::min<std::size_t>(document_.findings().size(), INT_MAX));
  endResetModel();
}

const Finding* FindingsModel::FindingAt(int row) const {
  const LintState& findings = document_.findings();
  // The live list may have shrunk since the last Reload: with rows_ at 5 and 3 findings left, row
  // 4 gives nullptr, not a read past the end.
  if (row < 0 || row >= rows_ || static_cast<std::size_t>(row) >= findings.size()) return nullptr;
  return &findings[static_cast<std::size_t>(row)];
}

int FindingsModel::rowCount(const QModelIndex& parent) const {
  // Rows of a table have no children, so a valid parent gets 0.
  return parent.isValid() ? 0 : rows_;
}

int FindingsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
  // The tooltip repeats the cell's text.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const Finding* finding = FindingAt(index.row());
  if (finding == nullptr) return {};
  const LintRule& rule = RuleOf(finding->rule);
  switch (index.column()) {
    case kSeverity:
      return rule.severity == LintSeverity::kError ? QStringLiteral("エラー")
                                                   : QStringLiteral("警告");
    case kPlace:
      return Utf8(PlaceText(finding->place));
    case kMessage:
      return Utf8(FindingMessage(*finding, LintLanguage::kJapanese));
    case kRule:
      return Utf8(rule.name);
    default:
      return {};
  }
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (section) {
    case kSeverity:
      return QStringLiteral("重大度");
    case kPlace:
      return QStringLiteral("場所");
    case kMessage:
      return QStringLiteral("内容");
    case kRule:
      return QStringLiteral("規則");
    default:
      return {};
  }
}

}  // namespace quillmere
