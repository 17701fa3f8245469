/*
 * Derives the feedback identifier. A valid machine id is hashed with HMAC-SHA256 under the program
 * key. Otherwise a 64-digit value already kept in the settings is used. Failing both, 32 random
 * bytes are made and written there. Every path returns 64 lower-case hex digits.
 */
#include "app/FeedbackMachineId.h"

#include "storage/SettingsStore.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// This program's own application id: it keys the hash, it is no secret.
constexpr unsigned char kAppKey[16] = {0x5b, 0x0e, 0x97, 0x2c, 0xd1, 0x43, 0x4a, 0x8f,
                                       0xa6, 0x1d, 0x72, 0xe9, 0x30, 0xbc, 0x65, 0x08};

// Exactly length lower-case hex digits.
bool IsLowerHex(QStringView text, qsizetype length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

} // namespace

QString GetFeedbackMachineId(SettingsStore& profile, const QString& machineIdPath)
{
    QFile file(machineIdPath);
    if (file.open(QIODevice::ReadOnly)) {
        // At most 64 bytes are read, and trimming removes the trailing newline. Lower-casing lets
        // upper-case digits pass the check below, which wants exactly 32.
        const QByteArray id = file.read(64).trimmed().toLower();
        if (IsLowerHex(QString::fromLatin1(id), 32)) {
            const QByteArray key(reinterpret_cast<const char*>(kAppKey), sizeof kAppKey);
            // The 32-byte SHA-256 MAC becomes 64 hex digits, the same shape as the random
            // fallback.
            return QString::fromLatin1(
                QMessageAuthenticationCode::hash(id, key, QCryptographicHash::Sha256).toHex());
        }
    }

    const QString name = QString::fromUtf16(kFeedbackMachineIdValue);
    QString kept;
    // A kept value that is not exactly 64 lower-case hex digits is discarded and replaced by a new
    // random one.
    if (profile.ReadString(name, kept) && IsLowerHex(kept, 64))
        return kept;
    quint32 random[8];
    // Eight 32-bit words give 32 bytes, which hex-encode to 64 digits.
    QRandomGenerator::system()->fillRange(random);
    const QString made = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex());
    profile.WriteString(name, made);
    return made;
}
