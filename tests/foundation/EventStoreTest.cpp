/*
 * Tests the file-backed event store. Records appended from several threads and processes must be
 * numbered without gaps, read oldest or newest first, filtered by source, rotated at a size cap,
 * recovered after damage and passed to the system log. Each test works in its own temporary folder
 * and builds stores through MakeStore, which turns the system log off. Several tests write raw
 * bytes into the log to imitate torn or forged lines; readers must skip them and the next Append
 * must carry numbering on. One test starts this test binary again as a child process, guided by
 * two environment variables, so that it appends alongside the parent.
 */
#include "foundation/EventStore.h"
#include "foundation/LastError.h"

#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <syslog.h>

namespace {

// Environment variables that pass the log path and the stop-file path to the child run of this
// binary.
constexpr char kChildLogVariable[] = "PELKORA_TEST_SHARED_EVENT_LOG";
constexpr char kChildStopVariable[] = "PELKORA_TEST_SHARED_EVENT_LOG_STOP";

class EventStoreTest : public ::testing::Test {
protected:
    // The state/pelkora folders do not exist yet, so the first Append has to create them.
    QString LogPath() const { return m_dir.path() + QStringLiteral("/state/pelkora/events.log"); }

    // A store that keeps the system log out of the tests.
    std::unique_ptr<EventStore> MakeStore(qint64 maxBytes = EventStore::kDefaultMaxBytes) const
    {
        auto store = std::make_unique<EventStore>(LogPath(), maxBytes);
        store->SetSystemLogSink(nullptr);
        return store;
    }

    static QList<quint64> Numbers(const QList<EventRecord>& records)
    {
        QList<quint64> n;
        for (const EventRecord& r : records)
            n.append(r.number);
        return n;
    }

    // Inclusive at both ends: Range(3, 5) is {3, 4, 5}, and a first value above the last gives an
    // empty list.
    static QList<quint64> Range(quint64 first, quint64 last)
    {
        QList<quint64> n;
        for (quint64 i = first; i <= last; ++i)
            n.append(i);
        return n;
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        // A file that is missing or cannot be opened reads as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // ASSERT in a void helper only returns from the helper; the calling test carries on.
    static void AppendBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir{TestEnv::Root() + QStringLiteral("/events-XXXXXX")};
};

TEST_F(EventStoreTest, TextsRoundTripExactly)
{
    // Each text is hard to keep in a line-based file: line breaks, tabs, backslashes that look
    // like escapes, printf marks, characters beyond the BMP, control characters and NUL.
    const QString texts[] = {
        QString(),
        QStringLiteral("line one\nline two\r\nline three"),
        QStringLiteral("\tcolumns\tand a tab at the end\t"),
        QStringLiteral("backslashes \\n \\t \\ and a trailing one \\"),
        QStringLiteral("printf marks %s %d %% stay"),
        QStringLiteral("Ünïcødé Жёлтый 日本語 \U0001F600"),
        QString::fromUtf16(u"controls \u0001 \u007F nul:") + QChar(u'\0') + QStringLiteral(":end"),
        // Unpaired surrogates are not valid UTF-16, yet they must come back as they were.
        QString::fromUtf16(u"lone ") + QChar(char16_t(0xD800)) + QStringLiteral(" and ") + QChar(char16_t(0xDC01)),
        // A U+FEFF is a character like any other, also where a line or a run of text begins.
        QChar(0xFEFF) + QStringLiteral("mark first, after a tab\t") + QChar(0xFEFF) + QStringLiteral("and at the end") + QChar(0xFEFF),
    };
    // The second source holds a tab and a non-ASCII letter, so source fields need the same care as
    // texts.
    const QString sources[] = {QStringLiteral("Pelkora - Vontaro"), QStringLiteral("Quelle\tmit Tab und Ü")};

    auto store = MakeStore();
    // One millisecond is taken off because stored times keep only milliseconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    int i = 0;
    for (const QString& text : texts) {
        // Types cycle through 1, 2 and 4.
        const int type = (i % 3 == 0) ? 1 : (i % 3 == 1) ? 2 : 4;
        ASSERT_TRUE(store->Append(type, 0xC0020001u + DWORD(i), sources[i % 2], text)) << i;
        ++i;
    }
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const QList<EventRecord> records = store->ReadAll();
    ASSERT_EQ(records.size(), std::size(texts));
    for (qsizetype k = 0; k < records.size(); ++k) {
        const EventRecord& r = records[k];
        // Numbering in a new file starts at 1.
        EXPECT_EQ(r.number, quint64(k + 1));
        EXPECT_EQ(r.type, (k % 3 == 0) ? 1 : (k % 3 == 1) ? 2 : 4);
        EXPECT_EQ(r.eventId, 0xC0020001u + DWORD(k));
        EXPECT_EQ(r.source, sources[k % 2]);
        EXPECT_EQ(r.text, texts[k]) << k;
        EXPECT_EQ(r.timeUtc.timeSpec(), Qt::UTC);
        EXPECT_GE(r.timeUtc, before);
        EXPECT_LE(r.timeUtc, after);
    }

    // One line per record behind the header line; the folder is private.
    EXPECT_EQ(ReadFile(LogPath()).count('\n'), qsizetype(std::size(texts)) + 1);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(LogPath()).absolutePath()).constData(), &st), 0);
    // Only the owner may use them: mode 0700 on the folder and 0600 on the file.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(LogPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(EventStoreTest, LongTextsAreCutWithoutSplittingACharacter)
{
    auto store = MakeStore();
    // A surrogate pair straddles the limit: it is dropped whole.
    QString text(EventStore::kMaxTextLength - 1, QLatin1Char('a'));
    text += QStringLiteral("\U0001F600 and more");
    ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), text));
    const QList<EventRecord> records = store->ReadAll();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text, text.left(EventStore::kMaxTextLength - 1));

    // The longest record spans many of the blocks a writer reads the tail in.
    ASSERT_TRUE(MakeStore()->Append(1, 1, QStringLiteral("S"), QStringLiteral("next")));
    // The fresh store gave 2, so it found record 1 behind the long record; reading newest first
    // must also cross that record whole.
    EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::NewestFirst)), (QList<quint64>{2, 1}));
}

TEST_F(EventStoreTest, ReadsNewestFirstAndFiltersBySourceIgnoringCase)
{
    auto store = MakeStore();
    const QString sources[] = {QStringLiteral("Pelkora - Vontaro"), QStringLiteral("Other"),
                               QStringLiteral("PELKORA - VONTARO")};
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(store->Append(4, 0x40020003u, sources[i % 3], QString::number(i + 1)));

    EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::NewestFirst)), (QList<quint64>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The filter compares whole source names without regard to case. Sources 1 and 3 match, giving
    // records 1, 3, 4, 6, 7 and 9, and a bare prefix matches nothing.
    EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::NewestFirst, QStringLiteral("pelkora - vontaro"))),
              (QList<quint64>{9, 7, 6, 4, 3, 1}));
    EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::OldestFirst, QStringLiteral("other"))),
              (QList<quint64>{2, 5, 8}));
    EXPECT_TRUE(store->ReadAll(EventReadOrder::OldestFirst, QStringLiteral("Pelkora")).isEmpty());
}

TEST_F(EventStoreTest, ReaderSeesTheLogAsItStoodWhenOpened)
{
    auto store = MakeStore();
    ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("first")));
    // The reader is opened before the second Append and must not see it.
    EventStoreReader reader(*store, EventReadOrder::NewestFirst);
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("second")));

    EventRecord r;
    ASSERT_TRUE(reader.Next(r));
    EXPECT_EQ(r.text, QStringLiteral("first"));
    // At the end Next returns false and Error stays ERROR_SUCCESS, which tells the end apart from
    // a failed read.
    EXPECT_FALSE(reader.Next(r));
    EXPECT_EQ(reader.Error(), DWORD(ERROR_SUCCESS));
}

TEST_F(EventStoreTest, RotationKeepsNumberingAndReading)
{
    constexpr qint64 kCap = 1024;
    // A 1 KiB cap makes 60 entries rotate many times.
    auto store = MakeStore(kCap);
    for (int i = 1; i <= 60; ++i)
        ASSERT_TRUE(store->Append(1, 0xC0020001u, QStringLiteral("Pelkora - Vontaro"),
                                  QStringLiteral("entry %1 with some words to fill the line").arg(i)));

    ASSERT_TRUE(QFile::exists(store->RotatedPath()));
    EXPECT_LE(QFileInfo(store->Path()).size(), kCap);
    EXPECT_LE(QFileInfo(store->RotatedPath()).size(), kCap);

    // The rotated file comes first; what is read is one unbroken run ending
    // at the newest record, and only the oldest records are gone.
    const QList<EventRecord> oldestFirst = store->ReadAll();
    ASSERT_GT(oldestFirst.size(), 10);
    const quint64 first = oldestFirst.first().number;
    // The oldest records went with earlier rotated files, so the first number left is above 1.
    EXPECT_GT(first, 1u);
    EXPECT_EQ(Numbers(oldestFirst), Range(first, 60));
    EXPECT_EQ(oldestFirst.last().text, QStringLiteral("entry 60 with some words to fill the line"));
    QList<quint64> reversed = Range(first, 60);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::NewestFirst)), reversed);

    // A writer killed between renaming the full file and starting the new one
    // leaves only the rotated file: numbering still carries on.
    ASSERT_TRUE(QFile::remove(store->RotatedPath()));
    ASSERT_TRUE(QFile::rename(store->Path(), store->RotatedPath()));
    auto other = MakeStore(kCap);
    // The new store can learn the next number only from the rotated file: 60 + 1 = 61.
    ASSERT_TRUE(other->Append(2, 0x80020002u, QStringLiteral("S"), QStringLiteral("after")));
    EXPECT_EQ(other->ReadAll().last().number, 61u);

    // The rotated file removed by hand: the new file's header still knows
    // where numbering stands.
    ASSERT_TRUE(QFile::remove(store->RotatedPath()));
    // The old store object appends here and gets 62, so numbers come from the file and not from
    // what the object remembers.
    ASSERT_TRUE(store->Append(2, 0x80020002u, QStringLiteral("S"), QStringLiteral("later")));
    EXPECT_EQ(Numbers(store->ReadAll()), (QList<quint64>{61, 62}));
}

// Damage a killed writer or a broken disk leaves at the end of the log.
struct Damage {
    const char* name;
    // bytes builds what is appended, taken from the last good line of the file.
    std::function<QByteArray(const QByteArray& lastLine)> bytes;
};

TEST_F(EventStoreTest, DamagedRecordsAreSkippedAndTheNextAppendWorks)
{
    // A torn record, a checksum mismatch, bytes that are not UTF-8, and lines of 600 KiB and 1.5
    // MiB, with and without a line feed.
    const Damage cases[] = {
        {"record cut before its line feed", [](const QByteArray& last) { return last.left(last.size() / 2); }},
        {"complete line with a changed byte",
         [](const QByteArray& last) {
             QByteArray b = last;
             b[0] = '3';  // claims the next number, but the checksum no longer matches
             return b;
         }},
        {"garbage that is not UTF-8", [](const QByteArray&) { return QByteArray("\xff\xfe\x80\tx\t\\q", 8); }},
        {"long line across many read blocks", [](const QByteArray&) { return QByteArray(600 * 1024, 'x') + '\n'; }},
        {"overlong line", [](const QByteArray&) { return QByteArray(1536 * 1024, 'x') + '\n'; }},
        {"overlong torn line", [](const QByteArray&) { return QByteArray(1536 * 1024, 'x'); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a log file.
        QFile::remove(LogPath());
        {
            auto store = MakeStore();
            ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("one")));
            ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("two\nlines")));
        }
        const QByteArray file = ReadFile(LogPath());
        // The search starts before the final line feed, so the slice is the whole last line with
        // its line feed. Records keep one line each, so this is all of record 2 despite its line
        // break.
        const QByteArray lastLine = file.mid(file.lastIndexOf('\n', file.size() - 2) + 1);
        AppendBytes(LogPath(), c.bytes(lastLine));

        auto store = MakeStore();
        EXPECT_EQ(Numbers(store->ReadAll()), (QList<quint64>{1, 2}));
        EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::NewestFirst)), (QList<quint64>{2, 1}));

        // Record 3 must start on a line of its own after the damage, and record 2 keeps its text.
        ASSERT_TRUE(store->Append(4, 3, QStringLiteral("S"), QStringLiteral("three")));
        const QList<EventRecord> records = store->ReadAll();
        EXPECT_EQ(Numbers(records), (QList<quint64>{1, 2, 3}));
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(records[1].text, QStringLiteral("two\nlines"));
        EXPECT_EQ(records[2].text, QStringLiteral("three"));
        EXPECT_EQ(Numbers(store->ReadAll(EventReadOrder::NewestFirst)), (QList<quint64>{3, 2, 1}));
    }
}

TEST_F(EventStoreTest, HeaderAloneDecidesTheNextNumber)
{
    // The first record after a rotation was torn: only the header says where
    // numbering stands.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(LogPath()).absolutePath()));
    // The header's last field is 61 and the record after it is torn, so the first whole record
    // gets 61.
    AppendBytes(LogPath(), "#pelkora-events\t1\t61\n61\t1\tC0020001\t2024-05-0");
    auto store = MakeStore();
    ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("first whole record")));
    EXPECT_EQ(Numbers(store->ReadAll()), QList<quint64>{61});
}

// A whole, well-formed record line with any number, as damage could leave it.
QByteArray ForgedRecord(quint64 number)
{
    // Number, type, event id in hexadecimal, time, source and text, separated by tabs.
    QByteArray body = QByteArray::number(number) + "\t1\tC0020001\t2024-05-01T10:00:00.000Z\tS\tforged";
    // The standard reflected CRC-32 with polynomial 0xEDB88320, starting and ending with all bits
    // set, written as eight uppercase hexadecimal digits.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : body) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return body + '\t' + QByteArray::number(crc ^ 0xFFFFFFFFu, 16).toUpper().rightJustified(8, '0') + '\n';
}

TEST_F(EventStoreTest, NumberThatCannotBeFollowedIsSkippedAndNoted)
{
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    const QByteArray header1 = "#pelkora-events\t1\t1\n";
    const struct {
        const char* name;
        QByteArray file;
        QList<quint64> before;  // what readers see of the damaged file
        quint64 damaged;
        quint64 lastValid;
    } cases[] = {
        {"record at the largest number", header1 + ForgedRecord(1) + ForgedRecord(2) + ForgedRecord(kMax),
         {1, 2, kMax}, kMax, 2},
        {"record that leaves no room for a note", header1 + ForgedRecord(1) + ForgedRecord(kMax - 1),
         {1, kMax - 1}, kMax - 1, 1},
        {"header at the largest number", "#pelkora-events\t1\t18446744073709551615\n", {}, kMax, 0},
    };
    // A number that leaves no room after it is treated as damage. The writer adds one warning note
    // and numbers on from the highest valid number below the damage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(LogPath());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(LogPath()).absolutePath()));
        AppendBytes(LogPath(), c.file);
        ASSERT_EQ(Numbers(MakeStore()->ReadAll()), c.before);

        auto store = MakeStore();
        ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("after")));
        ASSERT_TRUE(store->Append(1, 1, QStringLiteral("S"), QStringLiteral("again")));
        // A second store object must carry on after the note as well; it must not add a second
        // one.
        ASSERT_TRUE(MakeStore()->Append(1, 1, QStringLiteral("S"), QStringLiteral("another writer")));

        // One note, then the records after the highest number below the damage.
        const QList<EventRecord> records = store->ReadAll();
        // For the first case, before is {1, 2, kMax} and lastValid is 2, so the note is 3 and the
        // three appends get 4, 5 and 6.
        EXPECT_EQ(Numbers(records), c.before + Range(c.lastValid + 1, c.lastValid + 4));
        ASSERT_EQ(records.size(), c.before.size() + 4);
        const EventRecord& note = records[c.before.size()];
        EXPECT_EQ(note.type, 2);
        EXPECT_EQ(note.eventId, 0x80020002u);
        // The note is a warning whose text names the damaged number.
        EXPECT_TRUE(note.text.startsWith(QStringLiteral("[1690] "))) << note.text.toStdString();
        EXPECT_TRUE(note.text.contains(QString::number(c.damaged))) << note.text.toStdString();
        EXPECT_EQ(records.last().text, QStringLiteral("another writer"));
    }
}

TEST_F(EventStoreTest, ConcurrentThreadsNeverShareANumber)
{
    // Half the threads share one store, the others have one each, as separate
    // processes would.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 400;
    // A 64 MiB cap keeps rotation out of this test.
    auto shared = MakeStore(64 * 1024 * 1024);
    std::vector<std::unique_ptr<EventStore>> own;
    for (int t = 0; t < kThreads / 2; ++t)
        own.push_back(MakeStore(64 * 1024 * 1024));

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Even threads share one store and odd threads own one each.
        EventStore* store = t % 2 == 0 ? shared.get() : own[size_t(t / 2)].get();
        // Failures are counted in an atomic and checked after join, because the threads cannot
        // stop the test themselves.
        threads.emplace_back([store, t, &failures] {
            for (int i = 0; i < kPerThread; ++i) {
                if (!store->Append(4, 0x40020003u, QStringLiteral("T%1").arg(t),
                                   QStringLiteral("thread %1 entry %2").arg(t).arg(i)))
                    ++failures;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);

    // The log is larger than one read block, so both directions cross block edges.
    ASSERT_GT(QFileInfo(LogPath()).size(), 128 * 1024);
    const QList<EventRecord> records = shared->ReadAll();
    // With 8 threads of 400 entries, the numbers 1 to 3200 appear without a gap or a repeat, and
    // each text appears once, so every Append got a number of its own.
    EXPECT_EQ(Numbers(records), Range(1, kThreads * kPerThread));
    QSet<QString> texts;
    for (const EventRecord& r : records)
        texts.insert(r.text);
    EXPECT_EQ(texts.size(), kThreads * kPerThread);

    QList<quint64> reversed = Range(1, kThreads * kPerThread);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Numbers(shared->ReadAll(EventReadOrder::NewestFirst)), reversed);
}

TEST_F(EventStoreTest, SecondProcessAppendsAtTheSameTime)
{
    const QString stopFile = m_dir.path() + QStringLiteral("/stop");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildLogVariable), LogPath());
    env.insert(QLatin1String(kChildStopVariable), stopFile);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this binary again, running only the disabled child test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=EventStoreChild.DISABLED_AppendsUntilTold")});
    ASSERT_TRUE(child.waitForStarted(10000));

    auto store = MakeStore(64 * 1024 * 1024);
    // Start once the child is writing, so that the two really overlap.
    bool childWriting = false;
    // Polls up to 1000 times, 10 ms apart, until a child record shows up.
    for (int i = 0; i < 1000 && !childWriting; ++i) {
        childWriting = !store->ReadAll(EventReadOrder::OldestFirst, QStringLiteral("child")).isEmpty();
        if (!childWriting)
            QThread::msleep(10);
    }
    ASSERT_TRUE(childWriting) << child.readAll().constData();
    constexpr int kOwn = 500;
    for (int i = 0; i < kOwn; ++i)
        ASSERT_TRUE(store->Append(1, 0xC0020001u, QStringLiteral("parent"), QStringLiteral("p%1").arg(i)));
    // Creating the stop file ends the child's loop.
    QFile(stopFile).open(QIODevice::WriteOnly);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();

    const QList<EventRecord> records = store->ReadAll();
    // The numbers run from 1 with no gap, however the two processes took turns.
    EXPECT_EQ(Numbers(records), Range(1, quint64(records.size())));
    int parents = 0;
    for (const EventRecord& r : records)
        parents += r.source == QStringLiteral("parent") ? 1 : 0;
    EXPECT_EQ(parents, kOwn);
    // At least one child record exists, since the parent waited for one before writing.
    EXPECT_GT(records.size(), kOwn);
}

// Runs only as the child of SecondProcessAppendsAtTheSameTime.
TEST(EventStoreChild, DISABLED_AppendsUntilTold)
{
    const QString path = qEnvironmentVariable(kChildLogVariable);
    const QString stopFile = qEnvironmentVariable(kChildStopVariable);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(stopFile.isEmpty());
    EventStore store(path, 64 * 1024 * 1024);
    store.SetSystemLogSink(nullptr);
    // At most 50000 appends; a failed ASSERT ends the child with a failure, which the parent sees
    // in its exit code.
    for (int i = 0; i < 50000 && !QFile::exists(stopFile); ++i)
        ASSERT_TRUE(store.Append(4, 0x40020003u, QStringLiteral("child"), QStringLiteral("c%1").arg(i)));
}

TEST_F(EventStoreTest, EveryRecordGoesToTheSystemLog)
{
    struct Sent {
        int priority;
        QByteArray ident;
        QByteArray message;
    };
    QList<Sent> sent;
    auto store = MakeStore();
    store->SetSystemLogSink([&sent](int priority, const QByteArray& ident, const QByteArray& message) {
        sent.append({priority, ident, message});
    });
    const struct {
        int type;
        int priority;
    } cases[] = {{1, LOG_ERR}, {2, LOG_WARNING}, {4, LOG_INFO}, {8, LOG_NOTICE}};
    for (const auto& c : cases)
        ASSERT_TRUE(store->Append(c.type, 1, QStringLiteral("Pelkora - Vontaro"), QStringLiteral("ü\n%1").arg(c.type)));
    ASSERT_EQ(sent.size(), std::size(cases));
    for (qsizetype i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].priority, cases[i].priority);
        EXPECT_EQ(sent[i].ident, QByteArray("Pelkora - Vontaro"));
        // The source is the ident, and the message is the text alone as UTF-8, with its line break
        // kept as it is.
        EXPECT_EQ(sent[i].message, QStringLiteral("ü\n%1").arg(cases[i].type).toUtf8());
    }
    // Type 8 is stored as given.
    EXPECT_EQ(store->ReadAll().last().type, 8);
}

TEST_F(EventStoreTest, FailureSetsTheLastErrorAndStillReachesTheSystemLog)
{
    // The log's folder would have to be made inside a plain file.
    const QString blocker = m_dir.path() + QStringLiteral("/plain-file");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The log's folder would have to be created inside the plain file, so opening fails.
    EventStore store(blocker + QStringLiteral("/pelkora/events.log"));
    int sent = 0;
    store.SetSystemLogSink([&sent](int, const QByteArray&, const QByteArray&) { ++sent; });

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(store.Append(1, 1, QStringLiteral("S"), QStringLiteral("lost")));
    // The failure sets ERROR_PATH_NOT_FOUND, and the record still reached the system log once.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(sent, 1);

    EventStoreReader reader(store);
    // A reader on the same store fails with the same error.
    EXPECT_FALSE(reader.Open());
    EXPECT_EQ(reader.Error(), DWORD(ERROR_PATH_NOT_FOUND));

    auto good = MakeStore();
    // Type 0x10000 is refused with ERROR_INVALID_PARAMETER, even by a store that works.
    EXPECT_FALSE(good->Append(0x10000, 1, QStringLiteral("S"), QStringLiteral("bad type")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(EventStoreDefaults, PathFollowsTheStateFolder)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // This check holds only when the variable holds an absolute path.
    EXPECT_EQ(EventStore::DefaultPath(), QString::fromLocal8Bit(saved) + QStringLiteral("/pelkora/events.log"));
    qputenv("XDG_STATE_HOME", "relative/not/allowed");
    // A relative value is ignored, and the path falls back to ~/.local/state under the home
    // folder.
    EXPECT_EQ(EventStore::DefaultPath(), QDir::homePath() + QStringLiteral("/.local/state/pelkora/events.log"));
    // EXPECT failures do not stop the test, so the saved value is always put back.
    qputenv("XDG_STATE_HOME", saved);
}

} // namespace
