/*
 * Keeps named values in an INI file through QSettings, each stored as a string with a type tag:
 * "dword:" and eight hex digits, "hex:" and hex bytes, or text, which gets an "sz:" prefix only
 * when it begins with a tag. Every change goes through WriteRaw or DeleteValue, which first keep a
 * file that could not be parsed as ".bad", then sync and let Written judge the result by reading a
 * fresh copy of the file from disk. After a failed sync the factory makes a new QSettings object,
 * and each failure leaves a last-error code.
 */
#include "storage/SettingsStore.h"

#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/FileDelete.h"
#include "foundation/LastError.h"
#include "foundation/PrivateFiles.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cctype>

namespace {
const QString kDwordTag = QStringLiteral("dword:");
const QString kHexTag = QStringLiteral("hex:");
const QString kTextTag = QStringLiteral("sz:");

// QSettings reads the slash as a group separator, so the section becomes the INI group of the key.
QString Key(const QString& section, const QString& name) { return section + QLatin1Char('/') + name; }

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the settings file at path holds what holds expects, read anew from
// the disk: QSettings objects on one file share what was read and written
// through any of them, a write that never reached the disk included, so a
// copy under another name is read.
bool FileHolds(const QString& path, const std::function<bool(const QSettings&)>& holds)
{
    // Without a temporary copy the check fails, just as if the file did not hold the value.
    const QString copy = PrivateTempFolder::CreateFile(u"settings-", u".ini");
    if (copy.isEmpty())
        return false;
    bool ok = false;
    {
        QFile out(copy);
        const QByteArray bytes = ReadAll(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size()) {
            out.close();
            ok = holds(QSettings(copy, QSettings::IniFormat));
        }
    }
    // Keeps the last error across removing the copy, so the caller sees the write's error rather
    // than the delete's.
    CLastErrorSaver keep;
    DeleteFileForce(copy);
    return ok;
}
} // namespace

SettingsStore::SettingsStore()
    : SettingsStore([] {
          return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf16(kOrganization),
                                             QString::fromUtf16(kApplication));
      })
{
}

SettingsStore::SettingsStore(const QString& iniPath)
    : SettingsStore([iniPath] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); })
{
}

// The factory is kept so that Written can build a new QSettings object on the same file after an
// error.
SettingsStore::SettingsStore(Factory make) : m_make(std::move(make)), m_settings(m_make())
{
    // The raw bytes of a file that failed to parse are kept here, before any write can replace the
    // file, so KeepUnparsedFile can save them.
    if (m_settings->status() == QSettings::FormatError)
        m_unparsed = ReadAll(m_settings->fileName());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const { return m_settings->fileName(); }

BOOL SettingsStore::ReadRaw(const QString& section, const QString& name, QString& raw) const
{
    const QVariant v = m_settings->value(Key(section, name));
    // A key that is missing, or not held as a string, reads as not found.
    if (!v.isValid() || v.typeId() != QMetaType::QString) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    raw = v.toString();
    return TRUE;
}

BOOL SettingsStore::KeepUnparsedFile()
{
    if (m_unparsed.isEmpty())
        return TRUE;
    const QString path = m_settings->fileName();
    // Another store may have rewritten the file since; it kept the copy.
    if (ReadAll(path) != m_unparsed) {
        m_unparsed.clear();
        return TRUE;
    }
    const QString copy = path + QStringLiteral(".bad");
    // No write goes ahead until this copy exists, because the write would replace the file that
    // could not be read.
    if (!WholeFileWriter::Write(copy, m_unparsed, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        CLastErrorSaver error;
        gEventLog.Log(402, u"Failed to keep the settings file that could not be read: s=\"%s\", d=\"%s\", %s", path,
                      copy, GetErrorText(GetLastError()));
        return FALSE;
    }
    gEventLog.LogWarningWithCode(401, u"The settings file \"%s\" could not be read whole; it is kept as \"%s\"", path,
                                 copy);
    m_unparsed.clear();
    return TRUE;
}

BOOL SettingsStore::Written(const std::function<bool(const QSettings&)>& holds)
{
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError)
        return TRUE;
    // A QSettings object keeps the first error it met for its life (a file
    // that failed to parse, too), so its status cannot judge this write: the
    // file itself tells, and a new object reports the next write's own.
    const bool written = FileHolds(m_settings->fileName(), holds);
    m_settings = m_make();
    // A file that holds the value counts as written even though the status reported an error.
    // Otherwise an access error maps to ERROR_ACCESS_DENIED and any other error to
    // ERROR_WRITE_FAULT.
    if (!written)
        SetLastError(status == QSettings::AccessError ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
    return written;
}

void SettingsStore::MakeFilePrivate()
{
    if (m_filePrivate)
        return;
    // The flag is set before the attempt, so a failed attempt is not repeated for this store.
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
    if (!KeepUnparsedFile())
        return FALSE;
    m_settings->setValue(key, raw);
    m_settings->sync();
    const BOOL written = Written([&](const QSettings& file) {
        const QVariant v = file.value(key);
        return v.typeId() == QMetaType::QString && v.toString() == raw;
    });
    m_syncFailed = !written;
    return written;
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
    // The digits after the tag are read in base 16: "dword:0000002a" gives 42, while
    // "dword:100000000" is over 32 bits and is rejected.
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
    // The "sz:" prefix is stripped, so WriteString("hex:ab") stores "sz:hex:ab", which reads back
    // as "hex:ab". Untagged text is returned as it stands.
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
        // Every character must be a hex digit and the count must be even: "hex:0a1" is rejected,
        // and "hex:" alone gives an empty array.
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
    // Saves the last error, so falling back to the default for a missing value leaves the error as
    // the caller had it.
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
    // Eight lower-case hex digits, zero-padded, so 42 becomes "dword:0000002a".
    return WriteRaw(section, name, kDwordTag + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')));
}

BOOL SettingsStore::WriteString(const QString& name, const QString& value, const QString& section)
{
    // Text that would read back as tagged gets "sz:" in front, so ReadString returns it unchanged.
    const bool looksTagged = value.startsWith(kDwordTag) || value.startsWith(kHexTag) || value.startsWith(kTextTag);
    return WriteRaw(section, name, looksTagged ? kTextTag + value : value);
}

BOOL SettingsStore::WriteBinary(const QString& name, const QByteArray& value, const QString& section)
{
    return WriteRaw(section, name, kHexTag + QString::fromLatin1(value.toHex()));
}

BOOL SettingsStore::DeleteValue(const QString& name, const QString& section)
{
    // There is no unchanged-value shortcut and no MakeFilePrivate call here; the key is removed,
    // synced and checked to be absent from the file on disk.
    if (!KeepUnparsedFile())
        return FALSE;
    const QString key = Key(section, name);
    m_settings->remove(key);
    m_settings->sync();
    return Written([&](const QSettings& file) { return !file.contains(key); });
}

BOOL SettingsStore::Exists(const QString& name, const QString& section) const
{
    // True for a value of any type, even one the Read functions reject.
    return m_settings->contains(Key(section, name)) ? TRUE : FALSE;
}
