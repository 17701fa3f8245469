#pragma once
// The program's per-user settings: an INI file under the user's configuration
// folder ("from Quendal/Vontaro - Pelkora.ini"), values grouped in sections
// ("Settings" by default).
//
// Values are typed like registry values: 32-bit numbers, texts and binary
// data. A value of another type than the one asked for reads as missing.
// In the file a number is "dword:%08x", binary data "hex:<hex digits>", and a
// text is written as it is (behind "sz:" when it would look like a tag).
//
// A file that cannot be parsed whole (a hand-edited one, say) is kept as
// "<file>.bad" before the first write rewrites it, since that write drops
// what could not be read (event 401; when no copy can be made the write is
// refused, event 402).
//
// The file holds the user's own settings: it is readable by the user alone
// (0600, in a folder made 0700).
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

class SettingsStore {
public:
    static constexpr char16_t kOrganization[] = u"from Quendal";
    static constexpr char16_t kApplication[] = u"Vontaro - Pelkora";
    static constexpr char16_t kDefaultSection[] = u"Settings";

    // The user's settings file.
    SettingsStore();
    // Another file (tests, tools).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString FilePath() const;

    // Readers: TRUE and the value when present with that type.
    BOOL ReadDword(const QString& name, DWORD& value, const QString& section = QString::fromUtf16(kDefaultSection)) const;
    BOOL ReadString(const QString& name, QString& value, const QString& section = QString::fromUtf16(kDefaultSection)) const;
    BOOL ReadBinary(const QString& name, QByteArray& value, const QString& section = QString::fromUtf16(kDefaultSection)) const;
    // Convenience: the value, or the default when missing or of another type.
    DWORD GetDword(const QString& name, DWORD defaultValue, const QString& section = QString::fromUtf16(kDefaultSection)) const;
    QString GetString(const QString& name, const QString& defaultValue, const QString& section = QString::fromUtf16(kDefaultSection)) const;

    // Writers: TRUE when the value is in the file; FALSE with the last error set.
    BOOL WriteDword(const QString& name, DWORD value, const QString& section = QString::fromUtf16(kDefaultSection));
    BOOL WriteString(const QString& name, const QString& value, const QString& section = QString::fromUtf16(kDefaultSection));
    BOOL WriteBinary(const QString& name, const QByteArray& value, const QString& section = QString::fromUtf16(kDefaultSection));
    // TRUE when the value is gone (also when it was not there).
    BOOL DeleteValue(const QString& name, const QString& section = QString::fromUtf16(kDefaultSection));
    BOOL Exists(const QString& name, const QString& section = QString::fromUtf16(kDefaultSection)) const;

private:
    using Factory = std::function<std::unique_ptr<QSettings>()>;
    explicit SettingsStore(Factory make);

    BOOL ReadRaw(const QString& section, const QString& name, QString& raw) const;
    BOOL WriteRaw(const QString& section, const QString& name, const QString& raw);
    // Keeps the file that failed to parse as "<file>.bad" unless it has
    // changed since; FALSE when it cannot be kept.
    BOOL KeepUnparsedFile();
    // Whether the sync just made left the file as holds expects.
    BOOL Written(const std::function<bool(const QSettings&)>& holds);
    // Before the first write: the file and its folder are made private (0600,
    // 0700) when missing, and an existing file is narrowed to 0600.
    void MakeFilePrivate();

    Factory m_make;
    std::unique_ptr<QSettings> m_settings;
    QByteArray m_unparsed;  // a file that failed to parse, until it is kept or changes
    bool m_filePrivate = false;
    // The last write did not reach the file: what QSettings holds in memory
    // may differ from it.
    bool m_syncFailed = false;
};
