// The main window with scripted services, and opening stage files through its dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QString>

#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "platform/scripted_services.h"
#include "support/stage_builder.h"

namespace quillmere::testing {

struct WindowHarness {
  platform::ScriptedServices services;
  std::unique_ptr<CMainDlg> window = std::make_unique<CMainDlg>(services);
  fixture::TempDir dir;

  // Writes bytes to a file of the temporary folder and opens it through the open button.
  std::string Open(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.Write(name, bytes);
    OpenPath(path);
    return path;
  }
  void OpenPath(const std::string& path) {
    services.open_answers.push_back(QString::fromStdString(path));
    Click(kIdOpenStage);
  }
  // Saves through the save button, answering the dialog with name.
  void SaveAs(const QString& name) {
    services.save_answers.push_back(name);
    Click(kIdSaveStage);
  }
  // Clicks a push button or check box of the window.
  void Click(int id) { window->control<QAbstractButton>(id)->click(); }
  QString Path(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
};

}  // namespace quillmere::testing
