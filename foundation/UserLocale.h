#pragma once
// The user's regional settings as this program reads them: the POSIX locale
// that governs money (LC_ALL, else LC_MONETARY, else LANG; "C" when none is
// set). Everything that asks for "the user's locale" goes through Name(), so a
// test can run the regional code under any locale without touching the
// process environment.
#include <QString>

// The parts of a POSIX locale name: language[_territory][.codeset][@modifier].
struct PosixLocaleName {
    QString language;   // "de"; "C" for the C and POSIX locales
    QString territory;  // "DE", upper case; empty when the name has none
    QString codeset;    // "UTF-8"; empty when the name has none
    QString modifier;   // "latin"; empty when the name has none

    static PosixLocaleName Parse(const QString& name);

    bool IsC() const { return language == QLatin1String("C"); }
    // "de_DE" (or "C"), without codeset and modifier.
    QString LanguageTerritory() const;
    // The same locale with the UTF-8 codeset: "de_DE.UTF-8", "sr_RS.UTF-8@latin", "C.UTF-8".
    QString Utf8Name() const;
};

namespace UserLocale {
// The user's locale name: the override when one is in force, else the environment.
QString Name();
// The name the environment gives, ignoring any override.
QString NameFromEnvironment();
} // namespace UserLocale

// Makes UserLocale::Name() answer the given name while it lives (tests and
// diagnostics). Overrides nest; the previous one is restored at the end.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const QString& name);
    ~ScopedUserLocale();
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

private:
    QString m_previous;
    bool m_hadPrevious = false;
};
