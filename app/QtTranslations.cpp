#include "app/QtTranslations.h"

#include "foundation/EventLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

QString& FolderOverride()
{
    static QString folder;
    return folder;
}

// The translation file (a name in folder, or a path when folder is empty),
// installed; null when it could not be loaded or installed.
std::unique_ptr<QTranslator> LoadAndInstall(const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

QString QtTranslationsFolder()
{
    const QString& folder = FolderOverride();
    return folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
}

void SetQtTranslationsFolder(const QString& folder) { FolderOverride() = folder; }

std::unique_ptr<QTranslator> InstallQtTranslations(int uiCountryCode)
{
    // The interface is English or Russian (string 0 of the array: 1 or 7).
    if (uiCountryCode != 7)
        return nullptr;
    const QString name = QStringLiteral("qtbase_ru");
    const QString folder = QtTranslationsFolder();
    std::unique_ptr<QTranslator> translator = LoadAndInstall(name, folder);
    if (!translator)
        gEventLog.LogWarning(u"Qt translation \"%s\" not found in \"%s\"", name, folder);
    return translator;
}

std::unique_ptr<QTranslator> InstallProgramTranslation(int uiCountryCode)
{
    if (uiCountryCode != 7)
        return nullptr;
    const QString file = QStringLiteral(":/i18n/pelkora_ru.qm");
    std::unique_ptr<QTranslator> translator = LoadAndInstall(file, QString());
    if (!translator)
        gEventLog.LogWarning(u"Translation \"%s\" could not be loaded", file);
    return translator;
}
