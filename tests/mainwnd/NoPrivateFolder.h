#pragma once
// While it lives, the program's private temporary folder cannot be made: the
// runtime folder is a new one in which a file has taken the folder's name.
#include <QFile>
#include <QTemporaryDir>

class NoPrivateFolder {
public:
    NoPrivateFolder() : m_runtime(qgetenv("XDG_RUNTIME_DIR"))
    {
        QFile blocker(m_dir.filePath(QStringLiteral("pelkora")));
        blocker.open(QIODevice::WriteOnly);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~NoPrivateFolder() { qputenv("XDG_RUNTIME_DIR", m_runtime); }
    NoPrivateFolder(const NoPrivateFolder&) = delete;
    NoPrivateFolder& operator=(const NoPrivateFolder&) = delete;

private:
    QByteArray m_runtime;
    QTemporaryDir m_dir;
};
