#include "french_locale.hpp"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace velorane {

namespace {

// Qt's French catalogue of its widgets and dialogs, compiled in as a Qt resource.
const char* const kQtFrenchCatalogue = ":/velorane/translations/qtbase_fr.qm";

}  // namespace

std::optional<std::string> installFrenchTranslations(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QString::fromLatin1(kQtFrenchCatalogue))) {
    return std::string("Qt's French texts are missing from the build (") + kQtFrenchCatalogue + ")";
  }
  if (!QCoreApplication::installTranslator(translator.get())) return std::string("Qt's French texts could not be installed");
  // From here on the application owns it and asks it for every text Qt draws.
  translator.release()->setParent(&app);
  return std::nullopt;
}

}  // namespace velorane
