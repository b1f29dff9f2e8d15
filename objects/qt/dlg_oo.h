// The object editor dialog CDlgOO: edits one foe, event point, supply, boss or special item. It
// moves texts between its widgets and an ObjectEditorState (objects/object_editor.h), which decides
// every text, list and value; the dialog has no rules of its own.
#pragma once

#include "document/stage.h"
#include "objects/object_editor.h"
#include "objects/object_edits.h"
#include "platform/template_dialog.h"

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace quillmere {

class CDlgOO : public platform::TemplateDialog {
  Q_OBJECT

 public:
  // Builds template 145; the kind's panel is made when the dialog is first shown.
  explicit CDlgOO(QWidget* parent);

  // Inputs before the dialog runs: the working record (its kind is the object's), whether it is a
  // new one, and the index shown in the caption. After OK the working record holds the edited
  // values; Cancel leaves it as it was.
  ObjectRecord record;
  bool is_new = false;
  int index = 0;

  // The kind's panel (ids 103, 146, 147, 148, 149); nullptr until the dialog is shown.
  QWidget* panel() const { return panel_; }

 private:
  // Binds the six controls of the upper part.
  void DoDataExchange();
  // Makes the state from the working record, builds the panel and shows every control.
  void OnInitDialog() override;
  // The user picked an entry of one of the drop-down lists of the upper part.
  void OnListEntryPicked(int id, int entry);
  // The kind list changed: the state refills the kind's panel lists.
  void OnKindChanged();
  // Copies the typed texts and check states into the state, applies it to the working record and
  // ends the dialog with OK.
  void OnOK();
  // Writes the entries, text, selection or check state of each control from the state.
  void ShowControls(const std::vector<int>& ids);
  void ShowAllControls();

  ObjectEditorState state_;
  QWidget* panel_ = nullptr;
  QComboBox* kind_list_ = nullptr;   // 1057
  QLineEdit* x_cell_ = nullptr;      // 1060
  QComboBox* x_pixel_ = nullptr;     // 1061
  QLineEdit* y_cell_ = nullptr;      // 1063
  QComboBox* y_pixel_ = nullptr;     // 1064
  QComboBox* group_list_ = nullptr;  // 1067
};

}  // namespace quillmere
