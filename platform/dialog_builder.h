// Building Qt widgets from a dialog template, and finding them again by id.
//
// Every control becomes a direct child of the widget it is built into, placed at its template
// rectangle in pixels (dialog_units.h), with its object name set to its id in decimal ("1002"), so
// FindControl(dialog, 1002) finds it. Controls are created in template order, which is their
// stacking order (a later control lies above an earlier one) and the tab order of those with
// kTabStop. Static texts, icons and group boxes let mouse presses through to the dialog beneath
// them.
#pragma once

#include "platform/dialog_template.h"
#include "platform/dialog_units.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace quillmere::platform {

// Makes the controls of a template as children of parent, with the template's base units and font
// (parent's font is set to the template font). Does not touch parent's size, caption or flags.
void BuildControls(QWidget* parent, const DialogTemplate& dialog);

// BuildControls, then gives the window the template's caption, a fixed client size of the
// template's width and height in pixels and, for kDialogFixedFrame, a frame with a caption, a
// system menu and a close box but no minimise or maximise box. The window keeps its window type
// (Qt::Dialog, or Qt::Window for a main window).
void BuildDialog(QWidget* window, const DialogTemplate& dialog);

// The control with this id among the widget's descendants (direct children first), or nullptr.
QWidget* FindControl(const QWidget* dialog, int id);
// The control with this id as a T, or nullptr when there is none or it is not a T.
template <typename T>
T* Control(const QWidget* dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}
// The id of a control built by BuildControls, or -1.
int ControlId(const QObject* control);

// Adds an item to a combo box: at the end, or, for a combo box built with kSorted, at its place in
// case-insensitive order (after equal items). Returns the item's index. The edit text of an
// editable combo box stays as it was.
int AddComboItem(QComboBox* combo, const QString& text);

// Sets the text of an edit control or of an editable combo box's edit field with the caret at its
// start, so a text longer than the field shows its beginning.
void SetFieldText(QWidget* field, const QString& text);

// The edit field a user types into: an editable edit control, or the edit field of an editable
// combo box (a combo box passes its keys on to it); nullptr for anything else.
QLineEdit* TypingField(QWidget* widget);

// Forgets what was typed into an edit control or an editable combo box's edit field: its text
// stays, nothing is left to undo or redo there, and the caret goes to its start.
void ForgetTyping(QWidget* field);

// Adds a tab to a tab control (with an empty page). Returns its index.
int AddTab(QTabWidget* tabs, const QString& text, const QIcon& icon = QIcon());

// Gives the rows of a list built from kListView the height of one line of text in its font, or of
// its icon size when that is larger (call again after changing either).
void FitListRows(QTableView* list);

// A UTF-8 text as a QString.
inline QString Utf8(const std::string& text) { return QString::fromStdString(text); }
inline QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace quillmere::platform
