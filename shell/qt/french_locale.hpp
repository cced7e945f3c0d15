#pragma once

#include <optional>
#include <string>

class QApplication;

namespace velorane {

// The languages the web view's profile announces (navigator.language is the first).
inline constexpr const char* kPageAcceptLanguages = "fr-FR,fr";

// The shop reads French whatever the system's language. Makes French the program's
// default locale (fr-FR), which the web engine takes as its own when it starts, before the
// first profile (date fields, the page's file chooser), and installs Qt's own French texts
// (message box buttons, Qt's file dialogs), compiled into the executable. Call once, right
// after the QApplication is made and before the first window. nullopt, or why the French
// texts could not be installed (the program then goes on with Qt's English ones).
std::optional<std::string> installFrenchTranslations(QApplication& app);

}  // namespace velorane
