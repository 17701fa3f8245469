#pragma once
// Limits the size of the files the process writes while it lives, so that a
// save fails part-way through as on a full disk.
#include "common/TestChild.h"
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QString>
#include <QStringList>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The texts of the events logged while it lives, as the event store hands
// them on to the system log: under a file-size limit the store's own file
// may not take them.
class LoggedWhileLimited {
public:
    LoggedWhileLimited()
    {
        if (EventStore* store = gEventLog.Store())
            store->SetSystemLogSink([this](int, const QByteArray&, const QByteArray& text) {
                m_texts.append(QString::fromUtf8(text));
            });
    }
    ~LoggedWhileLimited()
    {
        if (EventStore* store = gEventLog.Store())
            store->SetSystemLogSink(nullptr);
    }
    LoggedWhileLimited(const LoggedWhileLimited&) = delete;
    LoggedWhileLimited& operator=(const LoggedWhileLimited&) = delete;

    // How many of the texts begin with the site code "[<code>]".
    int Count(int code) const
    {
        const QString head = QStringLiteral("[%1]").arg(code);
        int n = 0;
        for (const QString& t : m_texts)
            n += t.contains(head) ? 1 : 0;
        return n;
    }
    const QStringList& Texts() const { return m_texts; }

private:
    QStringList m_texts;
};

// A write cut short by a file-size limit, tried twice in a child process (the
// limit holds for the whole process): one byte short of the whole file, and
// in its middle. The child, a disabled test, takes its limit from
// FileSizeCut(the size of the whole file).
inline void ExpectChildPassesEachFileSizeCut(const QString& childTest)
{
    for (const char* cut : {"short", "middle"}) {
        SCOPED_TRACE(cut);
        const TestChildRun child =
            RunTestChild(childTest, {{QStringLiteral("PELKORA_FSIZE_CUT"), QString::fromLatin1(cut)}});
        EXPECT_TRUE(child.Passed()) << child.output.toStdString();
    }
}

// The limit of the cut the parent asked for.
inline rlim_t FileSizeCut(qint64 wholeSize)
{
    return qgetenv("PELKORA_FSIZE_CUT") == "middle" ? rlim_t(wholeSize / 2) : rlim_t(wholeSize - 1);
}
