#include "app/FeedbackMachineId.h"

#include "storage/SettingsStore.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

// This program's own application id: it keys the hash, it is no secret.
constexpr unsigned char kAppKey[16] = {0x5b, 0x0e, 0x97, 0x2c, 0xd1, 0x43, 0x4a, 0x8f,
                                       0xa6, 0x1d, 0x72, 0xe9, 0x30, 0xbc, 0x65, 0x08};

bool IsHexId(const QByteArray& id)
{
    if (id.size() != 32)
        return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool IsHashText(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

QString GetFeedbackMachineId(SettingsStore& profile, const QString& machineIdPath)
{
    QFile file(machineIdPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray id = file.read(64).trimmed().toLower();
        if (IsHexId(id)) {
            const QByteArray key(reinterpret_cast<const char*>(kAppKey), sizeof kAppKey);
            return QString::fromLatin1(
                QMessageAuthenticationCode::hash(id, key, QCryptographicHash::Sha256).toHex());
        }
    }

    const QString name = QString::fromUtf16(kFeedbackMachineIdValue);
    QString kept;
    if (profile.ReadString(name, kept) && IsHashText(kept))
        return kept;
    quint32 random[8];
    QRandomGenerator::system()->fillRange(random);
    const QString made = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex());
    profile.WriteString(name, made);
    return made;
}
