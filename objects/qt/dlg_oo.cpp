#include "objects/qt/dlg_oo.h"

#include "objects/qt/object_editor_templates.h"
#include "platform/dialog_builder.h"
#include "platform/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <set>
#include <string>

namespace quillmere {

using platform::Utf8;

namespace {

// Where the panel lies in the dialog's client area, in pixels.
constexpr int kPanelLeft = 8;
constexpr int kPanelTop = 100;
constexpr int kPanelWidth = 320;
constexpr int kPanelHeight = 200;

}  // namespace

CDlgOO::CDlgOO(QWidget* parent) : TemplateDialog(parent) {
  platform::BuildDialog(this, ObjectEditorTemplate());
  DoDataExchange();
  connect(platform::Control<QPushButton>(this, platform::kIdOk), &QPushButton::clicked, this,
          [this] { OnOK(); });
  connect(platform::Control<QPushButton>(this, platform::kIdCancel), &QPushButton::clicked, this,
          &QDialog::reject);
  for (int id : {kEditorKindList, kEditorXPixel, kEditorYPixel, kEditorGroupList}) {
    auto* list = platform::Control<QComboBox>(this, id);
    connect(list, &QComboBox::activated, this,
            [this, id](int entry) { OnListEntryPicked(id, entry); });
    // A value without an entry shows as the placeholder text, drawn like any other value.
    QPalette palette = list->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
    list->setPalette(palette);
  }
}

void CDlgOO::DoDataExchange() {
  kind_list_ = platform::Control<QComboBox>(this, kEditorKindList);
  x_cell_ = platform::Control<QLineEdit>(this, kEditorXCell);
  x_pixel_ = platform::Control<QComboBox>(this, kEditorXPixel);
  y_cell_ = platform::Control<QLineEdit>(this, kEditorYCell);
  y_pixel_ = platform::Control<QComboBox>(this, kEditorYPixel);
  group_list_ = platform::Control<QComboBox>(this, kEditorGroupList);
}

void CDlgOO::OnInitDialog() {
  state_ = MakeObjectEditorState(is_new, index, record);
  const platform::DialogTemplate* panel_template = ObjectPanelTemplate(state_.kind);

  panel_ = new QWidget(this);
  panel_->setObjectName(QString::number(state_.panel));
  platform::BuildControls(panel_, *panel_template);
  // The panel takes the room its template asks for, at most 320 x 200 pixels, and lies beneath the
  // dialog's own controls: at its full 320 x 200 it would reach over OK and キャンセル and take
  // their clicks.
  const platform::BaseUnits units = platform::TemplateBaseUnits(*panel_template);
  const QSize wanted(platform::DluToPixelsX(panel_template->width, units),
                     platform::DluToPixelsY(panel_template->height, units));
  const QSize needed = wanted.expandedTo(panel_->childrenRect().size());
  panel_->setGeometry(kPanelLeft, kPanelTop, std::min(needed.width(), kPanelWidth),
                      std::min(needed.height(), kPanelHeight));
  panel_->lower();
  // The panel lies below the upper fields in the tab order, as it is made after them.
  panel_->show();

  ShowAllControls();
  group_list_->setEnabled(state_.group_enabled);
  setWindowTitle(Utf8(state_.caption));
  platform::Control<QPushButton>(this, platform::kIdOk)->setFocus();
}

void CDlgOO::ShowAllControls() {
  std::set<int> ids;
  for (const auto& [id, items] : state_.items) ids.insert(id);
  for (const auto& [id, text] : state_.texts) ids.insert(id);
  for (const auto& [id, checked] : state_.checks) ids.insert(id);
  ShowControls(std::vector<int>(ids.begin(), ids.end()));
}

void CDlgOO::ShowControls(const std::vector<int>& ids) {
  for (int id : ids) {
    QWidget* widget = platform::FindControl(this, id);
    const auto text = state_.texts.find(id);
    const QString shown = text == state_.texts.end() ? QString() : Utf8(text->second);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const QSignalBlocker blocker(combo);
      if (const auto items = state_.items.find(id); items != state_.items.end()) {
        combo->clear();
        for (const std::string& item : items->second) platform::AddComboItem(combo, Utf8(item));
      }
      if (combo->isEditable()) {
        platform::SetFieldText(combo, shown);
      } else {
        // A value without an entry (a kind beyond the list, a group outside -1..15) still shows.
        const auto selected = state_.selected.find(id);
        combo->setCurrentIndex(selected == state_.selected.end() ? -1 : selected->second);
        combo->setPlaceholderText(shown);
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      platform::SetFieldText(edit, shown);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      const auto check = state_.checks.find(id);
      box->setChecked(check != state_.checks.end() && check->second);
    }
  }
}

void CDlgOO::OnListEntryPicked(int id, int entry) {
  if (!SelectEditorEntry(state_, id, entry)) return;
  if (auto* combo = platform::Control<QComboBox>(this, id)) {
    combo->setPlaceholderText(Utf8(state_.texts[id]));
  }
  if (id == kEditorKindList) OnKindChanged();
}

void CDlgOO::OnKindChanged() {
  const std::vector<int> changed =
      quillmere::OnKindChanged(state_, record, state_.texts[kEditorKindList]);
  ShowControls(changed);
}

void CDlgOO::OnOK() {
  if (!initialised()) return;
  // A drop-down list's text changes only when an entry is picked (OnListEntryPicked); edits and
  // editable combo boxes hold what was typed.
  // Every one of these is a number field.
  for (auto& [id, text] : state_.texts) {
    QWidget* widget = platform::FindControl(this, id);
    const auto* combo = qobject_cast<QComboBox*>(widget);
    if (qobject_cast<QLineEdit*>(widget) != nullptr || (combo != nullptr && combo->isEditable())) {
      text = platform::NumberFieldText(widget);
    }
  }
  for (auto& [id, checked] : state_.checks) {
    if (auto* box = platform::Control<QCheckBox>(this, id)) checked = box->isChecked();
  }
  // The state was made from this record, so its kind agrees; a record changed under the dialog is
  // not written to, and the dialog stays open.
  if (!ApplyObjectEditorState(state_, record)) return;
  accept();
}

}  // namespace quillmere
