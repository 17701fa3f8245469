#pragma once
// The windows' texts in the program's interface language: Qt's own (the
// standard buttons of message boxes, the file and print dialogs), as the
// system draws them in the user's language on the platform the program comes
// from, and the program's window templates and menus (resources/translations,
// built in). Messages and other texts keep coming from the string array.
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

// Installs the program's own translation of its window texts for the same
// interface language (7 Russian; English is the source and needs none) and
// returns it; in force while the returned object lives. Null when none is
// needed or the built-in one could not be loaded (logged as a warning).
std::unique_ptr<QTranslator> InstallProgramTranslation(int uiCountryCode);
