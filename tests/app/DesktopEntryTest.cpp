/*
 * Checks how a desktop entry's Exec line becomes an argument list, and how entries are found by
 * file name. The first test runs one entry through many Exec lines and compares the arguments. The
 * second writes entry files under the applications folder of XDG_DATA_HOME and looks them up with
 * FindDesktopEntry.
 */
#include "app/DesktopEntry.h"

#include "app/QtPrinters.h"
#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

TEST(DesktopEntry, ExecLinesSplitAndFillTheirFieldCodes)
{
    // The URL holds a quote, option-like text and shell syntax, so each expected row shows it
    // arriving as one untouched argument, never split or interpreted.
    const QString url = QStringLiteral("https://x.example/?q=a\" --new-tab $(id)");
    DesktopEntry e;
    e.path = QStringLiteral("/usr/share/applications/web.desktop");
    e.name = QStringLiteral("Web");
    e.icon = QStringLiteral("web-icon");
    struct Row {
        const char* exec;
        QStringList expected;
    };
    // A line with no URL code still gets the URL appended, and %f with %F gives it only once. %i
    // gives two arguments because an icon is set, unknown and old codes vanish, and an unclosed
    // quote or an empty line yields an empty list.
    const Row rows[] = {
        {"firefox %u", {"firefox", url}},
        {"\"/opt/My Browser/browser\" --new-window %U", {"/opt/My Browser/browser", "--new-window", url}},
        {"browser", {"browser", url}},
        {"browser %f %F", {"browser", url}},
        {"browser --url=%u", {"browser", "--url=" + url}},
        {"browser %i --class=%c %k", {"browser", "--icon", "web-icon", "--class=Web", e.path, url}},
        {"browser %d %D %n %N %v %m %u", {"browser", url}},
        {"browser 100%% %u", {"browser", "100%", url}},
        {"sh -c \"echo \\\"a\\\" \\$HOME \\`x\\` \\\\\" %u", {"sh", "-c", "echo \"a\" $HOME `x` \\", url}},
        {"  browser\t  %u  ", {"browser", url}},
        {"browser \"\" %u", {"browser", "", url}},
        {"\"unclosed %u", {}},
        {"", {}},
    };
    for (const Row& row : rows) {
        e.exec = QString::fromUtf8(row.exec);
        EXPECT_EQ(ExpandDesktopExec(e, url), row.expected) << row.exec;
    }
}

TEST(DesktopEntry, FoundInTheUsersApplicationsFolderFirstAndInSubfolders)
{
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/vendor")));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The action section has its own Exec, but the expected exec shows that only the main
    // section's line is read, with the \s escape turned into a space.
    write(apps + QStringLiteral("/pelkora-test-web.desktop"),
          "[Desktop Entry]\nName=Test Web\nIcon=tw\nExec=tw-browser\\s--private %u\nType=Application\n"
          "[Desktop Action new]\nExec=other\n");
    write(apps + QStringLiteral("/vendor/pelkora-nested.desktop"), "[Desktop Entry]\nExec=nested %U\n");
    write(apps + QStringLiteral("/pelkora-noexec.desktop"), "[Desktop Entry]\nName=No exec\n");

    DesktopEntry e;
    ASSERT_TRUE(FindDesktopEntry(QStringLiteral("pelkora-test-web.desktop"), e));
    EXPECT_EQ(e.exec, QStringLiteral("tw-browser --private %u"));
    EXPECT_EQ(e.name, QStringLiteral("Test Web"));
    EXPECT_EQ(e.icon, QStringLiteral("tw"));
    // A file in a subfolder is found under its subfolder name joined to the file name by a dash.
    ASSERT_TRUE(FindDesktopEntry(QStringLiteral("vendor-pelkora-nested.desktop"), e));
    EXPECT_EQ(e.exec, QStringLiteral("nested %U"));

    // An entry without an Exec line, a name with a path, a name without the .desktop suffix and a
    // file that does not exist all fail.
    EXPECT_FALSE(FindDesktopEntry(QStringLiteral("pelkora-noexec.desktop"), e));
    EXPECT_FALSE(FindDesktopEntry(QStringLiteral("../applications/pelkora-test-web.desktop"), e));
    EXPECT_FALSE(FindDesktopEntry(QStringLiteral("pelkora-test-web"), e));
    EXPECT_FALSE(FindDesktopEntry(QStringLiteral("pelkora-missing.desktop"), e));
}

} // namespace
