#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quillmere::platform {

bool InstallQtJapanese(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  // "qt_ja" gathers the catalogues of the Qt modules, qtbase's among them.
  if (!translator->load(QStringLiteral("qt_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace quillmere::platform
