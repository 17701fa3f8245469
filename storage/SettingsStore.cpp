#include "storage/SettingsStore.h"

#include "foundation/LastError.h"
#include "foundation/PrivateFiles.h"

#include <QFileInfo>
#include <QSettings>

#include <cctype>

namespace {
const QString kDwordTag = QStringLiteral("dword:");
const QString kHexTag = QStringLiteral("hex:");
const QString kTextTag = QStringLiteral("sz:");

QString Key(const QString& section, const QString& name) { return section + QLatin1Char('/') + name; }
} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf16(kOrganization),
                                             QString::fromUtf16(kApplication)))
{
}

SettingsStore::SettingsStore(const QString& iniPath) : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const { return m_settings->fileName(); }

BOOL SettingsStore::ReadRaw(const QString& section, const QString& name, QString& raw) const
{
    const QVariant v = m_settings->value(Key(section, name));
    if (!v.isValid() || v.typeId() != QMetaType::QString) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    raw = v.toString();
    return TRUE;
}

void SettingsStore::MakeFilePrivate()
{
    if (m_filePrivate)
        return;
    m_filePrivate = true;
    // The file keeps its mode when it is rewritten, so a file made private
    // before the first write stays so.
    CLastErrorSaver keep;
    const QString path = m_settings->fileName();
    if (MakePrivateFolder(QFileInfo(path).absolutePath()) && CreatePrivateFile(path))
        RestrictToOwner(path);
}

BOOL SettingsStore::WriteRaw(const QString& section, const QString& name, const QString& raw)
{
    MakeFilePrivate();
    const QString key = Key(section, name);
    // The file holds the value already: rewriting and flushing the whole file
    // would change nothing (the start-up writes the same version and path at
    // every run).
    if (!m_syncFailed) {
        const QVariant current = m_settings->value(key);
        if (current.typeId() == QMetaType::QString && current.toString() == raw)
            return TRUE;
    }
    m_settings->setValue(key, raw);
    m_settings->sync();
    m_syncFailed = m_settings->status() != QSettings::NoError;
    if (m_syncFailed) {
        SetLastError(m_settings->status() == QSettings::AccessError ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL SettingsStore::ReadDword(const QString& name, DWORD& value, const QString& section) const
{
    QString raw;
    if (!ReadRaw(section, name, raw))
        return FALSE;
    if (!raw.startsWith(kDwordTag)) {
        SetLastError(ERROR_DATATYPE_MISMATCH);
        return FALSE;
    }
    bool ok = false;
    const qulonglong v = QStringView(raw).mid(kDwordTag.size()).toULongLong(&ok, 16);
    if (!ok || v > 0xFFFFFFFFull) {
        SetLastError(ERROR_DATATYPE_MISMATCH);
        return FALSE;
    }
    value = DWORD(v);
    return TRUE;
}

BOOL SettingsStore::ReadString(const QString& name, QString& value, const QString& section) const
{
    QString raw;
    if (!ReadRaw(section, name, raw))
        return FALSE;
    if (raw.startsWith(kTextTag)) {
        value = raw.mid(kTextTag.size());
        return TRUE;
    }
    if (raw.startsWith(kDwordTag) || raw.startsWith(kHexTag)) {
        SetLastError(ERROR_DATATYPE_MISMATCH);
        return FALSE;
    }
    value = raw;
    return TRUE;
}

BOOL SettingsStore::ReadBinary(const QString& name, QByteArray& value, const QString& section) const
{
    QString raw;
    if (!ReadRaw(section, name, raw))
        return FALSE;
    if (!raw.startsWith(kHexTag)) {
        SetLastError(ERROR_DATATYPE_MISMATCH);
        return FALSE;
    }
    const QByteArray hex = QStringView(raw).mid(kHexTag.size()).toLatin1();
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            SetLastError(ERROR_DATATYPE_MISMATCH);
            return FALSE;
        }
    }
    if (hex.size() % 2) {
        SetLastError(ERROR_DATATYPE_MISMATCH);
        return FALSE;
    }
    value = QByteArray::fromHex(hex);
    return TRUE;
}

DWORD SettingsStore::GetDword(const QString& name, DWORD defaultValue, const QString& section) const
{
    CLastErrorSaver saved;
    DWORD v = 0;
    return ReadDword(name, v, section) ? v : defaultValue;
}

QString SettingsStore::GetString(const QString& name, const QString& defaultValue, const QString& section) const
{
    CLastErrorSaver saved;
    QString v;
    return ReadString(name, v, section) ? v : defaultValue;
}

BOOL SettingsStore::WriteDword(const QString& name, DWORD value, const QString& section)
{
    return WriteRaw(section, name, kDwordTag + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')));
}

BOOL SettingsStore::WriteString(const QString& name, const QString& value, const QString& section)
{
    const bool looksTagged = value.startsWith(kDwordTag) || value.startsWith(kHexTag) || value.startsWith(kTextTag);
    return WriteRaw(section, name, looksTagged ? kTextTag + value : value);
}

BOOL SettingsStore::WriteBinary(const QString& name, const QByteArray& value, const QString& section)
{
    return WriteRaw(section, name, kHexTag + QString::fromLatin1(value.toHex()));
}

BOOL SettingsStore::DeleteValue(const QString& name, const QString& section)
{
    m_settings->remove(Key(section, name));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL SettingsStore::Exists(const QString& name, const QString& section) const
{
    return m_settings->contains(Key(section, name)) ? TRUE : FALSE;
}
