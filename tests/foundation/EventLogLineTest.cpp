/*
 * Tests the event logger that writes through an event store: the exact line it builds from the
 * time, the version, the word size and the last error, and what each of its logging calls stores.
 * Every logging call must leave the thread's last error as it found it, and must report through
 * its return value whether the entry was stored. EventLogEntry gives each test its own store in a
 * temporary folder with system logging turned off. It reads the newest record back to check its
 * text, type, event id and source.
 */
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"

#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

namespace {

class EventLogLine : public ::testing::Test {
protected:
    // A fixed UTC time with 45 milliseconds, so the three-digit millisecond field shows its zero
    // padding.
    static QDateTime When() { return QDateTime(QDate(2026, 12, 7), QTime(22, 18, 12, 45), QTimeZone::utc()); }
};

TEST_F(EventLogLine, LineFormat)
{
    CEventLog log;
    log.Start(QStringLiteral("Pelkora - Vontaro"), QStringLiteral("1.3.17"), 1);
    // The braces name the word size of the build, taken from the size of a pointer.
    const QString word = sizeof(void*) == 8 ? QStringLiteral("x64") : QStringLiteral("x32");
    EXPECT_EQ(log.BuildLine(QStringLiteral("[343]"), 2, When()),
              QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|%1} (2) [343]").arg(word));
    // The last error 2 prints in decimal, but 0x80070005 prints as hexadecimal.
    EXPECT_EQ(log.BuildLine(QStringLiteral("x"), 0x80070005u, When()),
              QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|%1} (0x80070005) x").arg(word));
    // Starting again without Stop, with 2 as the last argument, adds a third field inside the
    // braces.
    log.Start(QStringLiteral("Pelkora - Vontaro"), QStringLiteral("1.3.17"), 2);
    // Even empty text keeps the space after the parentheses.
    EXPECT_EQ(log.BuildLine(QString(), 5, When()),
              QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|%1|UWP} (5) ").arg(word));
    log.Stop();
}

TEST_F(EventLogLine, LoggingKeepsTheLastError)
{
    // Whatever the global logger does with these entries, the last error set here must survive all
    // three calls.
    SetLastError(ERROR_ACCESS_DENIED);
    gEventLog.Log(343, "x=%d", 5);
    gEventLog.LogErrorWithCode(343, nullptr);
    gEventLog.LogInfoText(QStringLiteral("100% done"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

// What each logging call writes, read back through the store.
class EventLogEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<EventStore>(m_dir.path() + QStringLiteral("/events.log"));
        // A null sink keeps the records out of the system log.
        m_store->SetSystemLogSink(nullptr);
        m_log.Start(QStringLiteral("Pelkora - Vontaro"), QStringLiteral("1.3.17"), 1, m_store.get());
    }
    // Stop runs before the members go; m_log is declared after m_store, so it is also destroyed
    // before the store.
    void TearDown() override { m_log.Stop(); }

    EventRecord Newest() const
    {
        const QList<EventRecord> records = m_store->ReadAll(EventReadOrder::NewestFirst);
        // An empty store gives a default record; its text then fails the Entry check, where
        // calling first() on the empty list would not be allowed.
        return records.isEmpty() ? EventRecord() : records.first();
    }

    // The line behind the time stamp, word size and last error.
    static QString Entry(const QString& line, const QString& lastError)
    {
        // Group 2 catches the last error in decimal or 0x form. On a mismatch the whole line comes
        // back inside a marker, which equals no expected text, so the failure message shows the
        // line.
        static const QRegularExpression head(QStringLiteral(
            R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \{1\.3\.17\|x(32|64)\} \((\w+)\) )"));
        const QRegularExpressionMatch m = head.match(line);
        if (!m.hasMatch() || m.captured(2) != lastError)
            return QStringLiteral("<line does not fit: %1>").arg(line);
        // What follows the head, for example "[343] x=5".
        return line.mid(m.capturedLength());
    }

    // QTemporaryDir deletes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_dir{TestEnv::Root() + QStringLiteral("/eventlog-XXXXXX")};
    std::unique_ptr<EventStore> m_store;
    CEventLog m_log;
};

TEST_F(EventLogEntry, EntryTextsTypesAndTheLastError)
{
    // Type 1, 2 and 4 are the error, warning and info entries. Calls with a code start with the
    // code in brackets; LogErrorWithCode keeps a space after it even with no format. The text-only
    // calls store percent signs and line breaks as given.
    const struct {
        const char* name;
        std::function<BOOL(CEventLog&)> call;
        QString text;
        int type;
    } cases[] = {
        {"Log null format", [](CEventLog& l) { return l.Log(343, nullptr); }, QStringLiteral("[343]"), 1},
        {"Log empty format", [](CEventLog& l) { return l.Log(343, ""); }, QStringLiteral("[343]"), 1},
        {"Log with argument", [](CEventLog& l) { return l.Log(343, "x=%d", 5); }, QStringLiteral("[343] x=5"), 1},
        {"LogWarningWithCode", [](CEventLog& l) { return l.LogWarningWithCode(12, u"a %s", u"b"); },
         QStringLiteral("[12] a b"), 2},
        {"LogWarningWithCode empty", [](CEventLog& l) { return l.LogWarningWithCode(12, ""); },
         QStringLiteral("[12]"), 2},
        {"LogErrorWithCode null format",
         [](CEventLog& l) {
             l.LogErrorWithCode(343, nullptr);
             // LogErrorWithCode returns nothing, so the lambda reports TRUE and only the stored
             // entry is checked.
             return TRUE;
         },
         QStringLiteral("[343] "), 1},
        {"LogErrorWithCode with argument",
         [](CEventLog& l) {
             l.LogErrorWithCode(343, "path=\"%s\"", QStringLiteral("a\tb"));
             return TRUE;
         },
         QStringLiteral("[343] path=\"a\tb\""), 1},
        {"LogId", [](CEventLog& l) { return l.LogId(501); }, QStringLiteral("[501]"), 1},
        {"LogCode",
         [](CEventLog& l) {
             l.LogCode(238);
             return TRUE;
         },
         QStringLiteral("[238]"), 1},
        {"LogError", [](CEventLog& l) { return l.LogError("e %s", u"Жж"); }, QStringLiteral("e Жж"), 1},
        {"LogWarning", [](CEventLog& l) { return l.LogWarning("w"); }, QStringLiteral("w"), 2},
        {"LogInfo", [](CEventLog& l) { return l.LogInfo("[1037] Creating new database: \"%s\"", "x.db"); },
         QStringLiteral("[1037] Creating new database: \"x.db\""), 4},
        {"LogErrorText keeps percent signs", [](CEventLog& l) { return l.LogErrorText(QStringLiteral("100% %s %d")); },
         QStringLiteral("100% %s %d"), 1},
        {"LogInfoText keeps line breaks", [](CEventLog& l) { return l.LogInfoText(QStringLiteral("50%\n\tdone")); },
         QStringLiteral("50%\n\tdone"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last error is set again before every call, so each case checks on its own that it
        // survives.
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_TRUE(c.call(m_log));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        const EventRecord r = Newest();
        // 5 is the value of ERROR_ACCESS_DENIED, written in decimal in the line.
        EXPECT_EQ(Entry(r.text, QStringLiteral("5")), c.text);
        EXPECT_EQ(r.type, c.type);
        // The event id follows from the type alone.
        EXPECT_EQ(r.eventId, CEventLog::EventIdForType(c.type));
        EXPECT_EQ(r.source, QStringLiteral("Pelkora - Vontaro"));
    }
}

TEST_F(EventLogEntry, EventIdsAndHexadecimalLastErrors)
{
    EXPECT_EQ(CEventLog::EventIdForType(1), 0xC0020001u);
    EXPECT_EQ(CEventLog::EventIdForType(2), 0x80020002u);
    EXPECT_EQ(CEventLog::EventIdForType(4), 0x40020003u);

    // Any other type is kept, with the error's event id.
    SetLastError(0x80070005u);
    EXPECT_TRUE(m_log.WriteText(8, QStringLiteral("audit")));
    EXPECT_EQ(GetLastError(), 0x80070005u);
    const EventRecord r = Newest();
    EXPECT_EQ(r.type, 8);
    EXPECT_EQ(r.eventId, 0xC0020001u);
    // A last error this large is written in hexadecimal in the line.
    EXPECT_EQ(Entry(r.text, QStringLiteral("0x80070005")), QStringLiteral("audit"));
}

TEST_F(EventLogEntry, LostEntryReportsFalseAndKeepsTheLastError)
{
    // A plain file stands where the store needs a folder, so every write fails.
    QFile blocker(m_dir.path() + QStringLiteral("/plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EventStore broken(blocker.fileName() + QStringLiteral("/events.log"));
    broken.SetSystemLogSink(nullptr);
    CEventLog log;
    log.Start(QStringLiteral("Pelkora - Vontaro"), QStringLiteral("1.3.17"), 1, &broken);

    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(log.Log(343, "x=%d", 5));
    EXPECT_FALSE(log.LogInfoText(QStringLiteral("x")));
    // LogCode returns nothing; it is called only to show that it too keeps the last error.
    log.LogCode(1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    log.Stop();

    // Not started: nothing to write to.
    EXPECT_FALSE(log.LogError("x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

} // namespace
