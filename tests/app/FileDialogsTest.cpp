/*
 * Tests the layer that turns pipe-separated filter strings and OFN_ flag sets into
 * FileDialogRequest records, and maps the scripted answers back to results 0 (chosen), 1
 * (cancelled) and 2 (failed). FileDialogScript hands out queued answers in order and records each
 * request made. A test therefore queues answers first, calls the dialog function, then inspects
 * Requests(). An Error answer causes a second, fallback request, which takes the next queued
 * answer.
 */
#include "app/FileDialogs.h"

#include "QtPrinters.h"
#include "app/FileDialogSeam.h"

#include <gtest/gtest.h>

namespace {

TEST(FileDialogFilter, ConvertsPairsToQtNameFilters)
{
    // Each case pairs a description|pattern string with the Qt name filters it must give.
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // As the cases show, patterns split on ';' and lose surrounding spaces, and '*.*' becomes '*'.
    // A parenthesised pattern list is appended unless the description already ends with that same
    // list, so 'Text (*.txt)' with '*.txt;*.text' gains ' (*.txt *.text)'. An empty field ends the
    // list, which is why '|*.txt|' and everything after '||' give nothing. A description without
    // patterns is dropped.
    const Case cases[] = {
        {"CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|", {"CSV Files (*.csv)", "All Files (*)"}},
        {"Web pages|*.htm;*.html|", {"Web pages (*.htm *.html)"}},
        {"Reports (HTML)|*.htm; *.html||Ignored|*.x|", {"Reports (HTML) (*.htm *.html)"}},
        {"Export (*.plkracsv)|*.plkracsv|Text (*.txt)|*.txt;*.text|", {"Export (*.plkracsv)", "Text (*.txt) (*.txt *.text)"}},
        {"|*.txt|", {}},
        {"Dangling description", {}},
        {"Pair|*.a|Dangling", {"Pair (*.a)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertFileDialogFilter(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

// The request must carry the caller's title, filter, suffix, name and folder. The multi-select and
// must-exist flags the caller passed are dropped, and overwrite confirmation is set.
TEST(FileDialogs, SaveDialogAsksForWhatTheCallerGave)
{
    FileDialogScript script;
    script.Answer(FileDialogAnswer::Chosen, {QStringLiteral("/home/u/Documents/counts.csv")});
    QString path;
    EXPECT_EQ(ShowSaveFileDialog(path, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, QStringLiteral("csv"),
                                 QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"), 2,
                                 QStringLiteral("counts"), QStringLiteral("/home/u/Documents"),
                                 QStringLiteral("Specify CSV File Name To Export To")),
              0);
    EXPECT_EQ(path, QStringLiteral("/home/u/Documents/counts.csv"));
    ASSERT_EQ(script.Requests().size(), 1);
    const FileDialogRequest& r = script.Requests().first();
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.title, QStringLiteral("Specify CSV File Name To Export To"));
    EXPECT_EQ(r.nameFilters, QStringList({"CSV Files (*.csv)", "All Files (*)"}));
    // The caller's filter index 2 counts from one; the request holds the zero-based 1, the second
    // entry.
    EXPECT_EQ(r.selectedFilter, 1);
    EXPECT_EQ(r.defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(r.fileName, QStringLiteral("counts"));
    EXPECT_EQ(r.directory, QStringLiteral("/home/u/Documents"));
    EXPECT_TRUE(r.confirmOverwrite);
    EXPECT_FALSE(r.multiSelect);
    EXPECT_FALSE(r.fileMustExist) << "a new file can always be named";
    EXPECT_EQ(r.flags & OFN_ALLOWMULTISELECT, 0u);
    // Whatever flags the caller passes, every bit of kFileDialogBaseFlags is still set.
    EXPECT_EQ(r.flags & kFileDialogBaseFlags, kFileDialogBaseFlags);
    EXPECT_FALSE(r.fallback);
}

TEST(FileDialogs, ResultsAndTheSecondAttempt)
{
    FileDialogScript script;
    QString path = QStringLiteral("unchanged");

    script.Answer(FileDialogAnswer::Cancelled);
    EXPECT_EQ(ShowSaveFileDialog(path, nullptr, 0, QString(), QString(), 0, QString(), QString()), 1);
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    // With no filter given, the recorded selection is -1.
    EXPECT_EQ(script.Requests().last().selectedFilter, -1);

    // A dialog that fails is shown once more, as the program's own dialog.
    script.Answer(FileDialogAnswer::Error);
    script.Answer(FileDialogAnswer::Chosen, {QStringLiteral("/tmp/a.csv")});
    EXPECT_EQ(ShowSaveFileDialog(path, nullptr, OFN_ENABLESIZING, QString(), QString(), 0, QString(), QString()), 0);
    EXPECT_EQ(path, QStringLiteral("/tmp/a.csv"));
    // Three requests in all: the cancelled one, the one answered with Error, and its fallback.
    ASSERT_EQ(script.Requests().size(), 3);
    EXPECT_FALSE(script.Requests()[1].fallback);
    EXPECT_TRUE(script.Requests()[2].fallback);
    // The fallback request drops OFN_ENABLESIZING although the caller asked for it.
    EXPECT_EQ(script.Requests()[2].flags & OFN_ENABLESIZING, 0u);

    script.Answer(FileDialogAnswer::Error);
    script.Answer(FileDialogAnswer::Error);
    // An error on the first attempt and another on the fallback give 2.
    EXPECT_EQ(ShowOpenFileDialog(path, nullptr, 0, QString(), 0, QString()), 2);
    // Chosen without a path is no choice.
    script.Answer(FileDialogAnswer::Chosen, {});
    // The path is left as the last successful call set it.
    EXPECT_EQ(ShowOpenFileDialog(path, nullptr, 0, QString(), 0, QString()), 2);
    EXPECT_EQ(path, QStringLiteral("/tmp/a.csv"));
}

TEST(FileDialogs, OpenDialogJoinsSeveralChoices)
{
    FileDialogScript script;
    script.Answer(FileDialogAnswer::Chosen, {QStringLiteral("/d/a.plkracsv"), QStringLiteral("/d/b.plkracsv"),
                                             QStringLiteral("/d/c d.plkracsv")});
    QString paths;
    EXPECT_EQ(ShowOpenFileDialog(paths, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                                 QStringLiteral("Export|*.plkracsv|All|*.*|"), 2, QStringLiteral("/d")),
              0);
    // Several chosen paths are joined with '|' into the one output string; a space inside a path
    // is kept unquoted.
    EXPECT_EQ(paths, QStringLiteral("/d/a.plkracsv|/d/b.plkracsv|/d/c d.plkracsv"));
    const FileDialogRequest& r = script.Requests().first();
    EXPECT_TRUE(r.multiSelect);
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(r.selectedFilter, 1);
    EXPECT_EQ(r.directory, QStringLiteral("/d"));
}

TEST(FileDialogs, FolderDialogStartsAtItsFolder)
{
    FileDialogScript script;
    QString path;
    script.Answer(FileDialogAnswer::Chosen, {QStringLiteral("/home/u/db")});
    EXPECT_EQ(BrowseForFolder(path, QStringLiteral("/home/u"), nullptr, 0, QStringLiteral("Database folder")), 0);
    EXPECT_EQ(path, QStringLiteral("/home/u/db"));
    EXPECT_EQ(script.Requests().first().kind, FileDialogRequest::Kind::Folder);
    EXPECT_EQ(script.Requests().first().directory, QStringLiteral("/home/u"));

    script.Answer(FileDialogAnswer::Cancelled);
    EXPECT_EQ(BrowseForFolder(path, QString(), nullptr, 0, QString()), 1);
    // The slash plus kBrowseFolderMaxPath x's is one character over the limit, so the result is 2
    // and path keeps its earlier value.
    script.Answer(FileDialogAnswer::Chosen, {QStringLiteral("/") + QString(kBrowseFolderMaxPath, QLatin1Char('x'))});
    EXPECT_EQ(BrowseForFolder(path, QString(), nullptr, 0, QString()), 2);
    EXPECT_EQ(path, QStringLiteral("/home/u/db"));
}

} // namespace
