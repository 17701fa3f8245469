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
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QtTranslationsFolder();
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get())) {
        gEventLog.LogWarning(u"Qt translation \"%s\" not found in \"%s\"", name, folder);
        return nullptr;
    }
    return translator;
}

std::unique_ptr<QTranslator> InstallProgramTranslation(int uiCountryCode)
{
    if (uiCountryCode != 7)
        return nullptr;
    const QString file = QStringLiteral(":/i18n/pelkora_ru.qm");
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get())) {
        gEventLog.LogWarning(u"Translation \"%s\" could not be loaded", file);
        return nullptr;
    }
    return translator;
}
