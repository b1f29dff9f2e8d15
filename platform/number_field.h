// The text of a number field as the core's number readers read it. An input method in full-width
// mode types "１２" or "０ｘ１Ａ" for what the readers know as "12" and "0x1A"; those characters
// are read as their ASCII forms here, where a field's Qt text becomes the UTF-8 bytes the readers
// take. The readers themselves keep their ASCII rules, which the command-line tool shares.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace quillmere::platform {

// The text with the full-width forms of the characters a number is written with replaced by their
// ASCII forms: the digits ０ to ９, the signs ＋ and －, ｘ and Ｘ, the hexadecimal letters Ａ to
// Ｆ and ａ to ｆ, and the ideographic space (U+3000) as a space. Every other character stays.
QString FoldWideNumberForms(const QString& text);

// The text of an edit control or an editable combo box's edit field, folded by
// FoldWideNumberForms, in UTF-8; empty for any other widget.
std::string NumberFieldText(const QWidget* field);

}  // namespace quillmere::platform
