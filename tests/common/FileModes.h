#pragma once
// File rights in tests: reading and setting a path's mode, and a lax umask
// under which anything made without explicit rights is open to others.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The mode bits of the path itself (a link is not followed); -1 when missing.
inline mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

inline void SetMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// umask 0 while it lives.
class OpenUmask {
public:
    OpenUmask() : m_old(::umask(0)) {}
    ~OpenUmask() { ::umask(m_old); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

private:
    mode_t m_old;
};
