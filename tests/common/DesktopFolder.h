#pragma once
// Stages the user's desktop folder in the test's private home: the folder
// that xdg-user-dirs names in user-dirs.dirs, or ~/Desktop without that file,
// made or left missing. Everything staged is removed again at the end.
#include <QDir>
#include <QFile>
#include <QStandardPaths>

class ScopedDesktopFolder {
public:
    // named: the folder under the home that user-dirs.dirs names; empty: no
    // user-dirs.dirs, the desktop is ~/Desktop.
    ScopedDesktopFolder(const QString& named, bool exists)
        : m_path(QDir::home().filePath(named.isEmpty() ? QStringLiteral("Desktop") : named)),
          m_userDirs(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/user-dirs.dirs"))
    {
        Remove();
        if (!named.isEmpty()) {
            QFile file(m_userDirs);
            if (file.open(QIODevice::WriteOnly))
                file.write("XDG_DESKTOP_DIR=\"$HOME/" + QFile::encodeName(named) + "\"\n");
        }
        if (exists)
            QDir().mkpath(m_path);
    }
    ~ScopedDesktopFolder() { Remove(); }
    ScopedDesktopFolder(const ScopedDesktopFolder&) = delete;
    ScopedDesktopFolder& operator=(const ScopedDesktopFolder&) = delete;

    // The desktop folder staged, whether it exists or not.
    QString Path() const { return m_path; }

private:
    void Remove()
    {
        QDir(m_path).removeRecursively();
        QFile::remove(m_userDirs);
    }

    QString m_path;
    QString m_userDirs;
};
