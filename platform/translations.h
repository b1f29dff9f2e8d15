// Qt's own texts in Japanese: the buttons of message boxes, the file dialogs, the overwrite
// question's buttons.
#pragma once

class QCoreApplication;

namespace quillmere::platform {

// Installs Qt's Japanese translations (Debian's qt6-translations-l10n) into the application. False
// when they are not installed; Qt's texts then stay English.
bool InstallQtJapanese(QCoreApplication& application);

}  // namespace quillmere::platform
