#pragma once
// Qt's own texts (the standard buttons of message boxes, the file and print
// dialogs) in the program's interface language, as the system draws them in
// the user's language on the platform the program comes from. The program's
// own texts keep coming from the string array.
#include <QString>

#include <memory>

class QTranslator;

// The folder Qt's translations are read from (Qt's own unless a test points
// it elsewhere).
QString QtTranslationsFolder();
void SetQtTranslationsFolder(const QString& folder);

// Installs Qt's translation for the interface language the string array was
// loaded in (uiCountryCode: 7 Russian; English needs none) and returns it;
// it stays in force as long as the returned object lives. Null when none is
// needed or none could be loaded (a missing one is logged as a warning).
std::unique_ptr<QTranslator> InstallQtTranslations(int uiCountryCode);
