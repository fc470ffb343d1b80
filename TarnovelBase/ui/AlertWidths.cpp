#include "TarnovelBase/ui/AlertWidths.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

namespace tarnovel {

double alertWidthForLanguage(std::string_view languageCode) {
  if (languageCode == "de") return 297;
  if (languageCode == "it") return 292;
  return 260;
}

double defaultSystemAlertWidthForCurrentLocalization() {
  for (const QString& language : QLocale::system().uiLanguages()) {
    const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (code == QLatin1String("en") || code == QLatin1String("de") || code == QLatin1String("it"))
      return alertWidthForLanguage(code.toStdString());
  }
  return alertWidthForLanguage("en");
}

}  // namespace tarnovel
