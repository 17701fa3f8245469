/*
 * Checks GetFeedbackMachineId, which turns the contents of a machine-id file into a 64-digit
 * lowercase hex value. When that file is missing or unusable, it keeps a random value of the same
 * form in the settings store instead. Both the id files and the fixture's settings file live in a
 * private temporary directory, so no state crosses tests.
 */
#include "app/FeedbackMachineId.h"

#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Anchored at both ends, so a value with a trailing newline or any uppercase digit fails the
// match.
const QRegularExpression kHash(QStringLiteral("^[0-9a-f]{64}$"));

class FeedbackMachineId : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Each call writes a new numbered file (machine-id-1, machine-id-2, ...), so two ids read in
    // one test never share a file.
    QString MachineIdFile(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("machine-id-%1").arg(++m_files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    SettingsStore m_profile{m_dir.filePath(QStringLiteral("settings.ini"))};
    int m_files = 0;
};

TEST_F(FeedbackMachineId, TheMachineIdIsHashedNeverSentAsItIs)
{
    const QByteArray raw = "4f1c2a9be07d4c61a8f35e0b9d2c7e16";
    // The file here ends with a newline; the next stability check reads the same id without it and
    // expects the same value.
    const QString id = GetFeedbackMachineId(m_profile, MachineIdFile(raw + "\n"));
    EXPECT_TRUE(kHash.match(id).hasMatch()) << id.toStdString();
    EXPECT_FALSE(id.contains(QString::fromLatin1(raw)));
    EXPECT_EQ(GetFeedbackMachineId(m_profile, MachineIdFile(raw)), id) << "stable for one machine";
    // A different machine id must give a different value, so the result is not a constant.
    EXPECT_NE(GetFeedbackMachineId(m_profile, MachineIdFile("00000000000000000000000000000001")), id);
    EXPECT_FALSE(m_profile.Exists(QString::fromUtf16(kFeedbackMachineIdValue))) << "nothing kept for a real id";
}

TEST_F(FeedbackMachineId, WithoutAUsableMachineIdARandomOneIsKept)
{
    // Nothing is ever written at this path, so it names no file.
    const QString missing = m_dir.filePath(QStringLiteral("none"));
    const QString id = GetFeedbackMachineId(m_profile, missing);
    EXPECT_TRUE(kHash.match(id).hasMatch()) << id.toStdString();
    // Once a random value is kept, a file whose content is not an id returns that same kept value
    // rather than a new one.
    EXPECT_EQ(GetFeedbackMachineId(m_profile, MachineIdFile("not an id")), id);
    EXPECT_EQ(m_profile.GetString(QString::fromUtf16(kFeedbackMachineIdValue), QString()), id);

    // A second store starts without a kept value, so it draws its own random one.
    SettingsStore other(m_dir.filePath(QStringLiteral("other.ini")));
    EXPECT_NE(GetFeedbackMachineId(other, missing), id);
}

} // namespace
