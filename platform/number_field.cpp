/*
 * Reads the text of an input widget and folds full-width number characters to ASCII before the
 * result is converted to UTF-8.
 */
#include "platform/number_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace quillmere::platform {

QString FoldWideNumberForms(const QString& text) {
  // The full-width forms U+FF01..U+FF5E lie 0xFEE0 above the ASCII characters they stand for.
  constexpr char16_t kWideOffset = 0xFEE0;
  QString folded = text;
  for (QChar& c : folded) {
    const char16_t u = c.unicode();
    if (u == u'\u3000') {
      c = QLatin1Char(' ');
      continue;
    }
    if (u < 0xFF01 || u > 0xFF5E) continue;
    // For example, the full-width digit one is U+FF11, and 0xFF11 - 0xFEE0 = 0x31, which is '1'.
    const char16_t ascii = u - kWideOffset;
    // Other full-width forms, such as the full stop U+FF0E, stay as they are.
    if ((ascii >= '0' && ascii <= '9') || ascii == '+' || ascii == '-' || ascii == 'x' ||
        ascii == 'X' || (ascii >= 'A' && ascii <= 'F') || (ascii >= 'a' && ascii <= 'f')) {
      c = QChar(ascii);
    }
  }
  return folded;
}

std::string NumberFieldText(const QWidget* field) {
  QString text;
  // A null field fails both casts and gives an empty string.
  if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
    text = edit->text();
  } else if (const auto* combo = qobject_cast<const QComboBox*>(field);
             combo != nullptr && combo->isEditable()) {
    text = combo->currentText();
  }
  return FoldWideNumberForms(text).toStdString();
}

}  // namespace quillmere::platform
