/*
 * Keeps one running instance per folder. Acquire creates the folder and tries an exclusive
 * non-blocking flock on instance.lock. If it gets the lock, it keeps that descriptor and binds a
 * non-blocking Unix socket beside it, watched through QSocketNotifiers. Each client that sends the
 * request line makes the raise handler run and gets the answer line, and every client is closed
 * after one message. If the lock is held elsewhere, the start connects to that socket instead,
 * asks once and reports Other. The destructor closes clients and server and removes the socket
 * file before removing the lock file and releasing the lock.
 */
#include "app/SingleInstance.h"

#include "foundation/EventLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The server compares everything gathered with these six bytes, so extra bytes in the same message
// make it close the client without running the handler or answering.
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "ok\n";
// A client that sends more than this without the request is dropped.
constexpr qsizetype kMaxRequest = 64;

// The socket address of a path; false when the path does not fit one.
bool SocketAddress(const QString& path, sockaddr_un& addr)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The >= test keeps at least one zero byte after the copied path, since memset cleared the
    // rest; a path as long as sun_path, or an empty one, is refused.
    if (native.isEmpty() || size_t(native.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Writes all of data to a blocking socket; false on an error.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a peer that has gone away fail with an error instead of raising a
        // signal; n == 0 also counts as failure, so the loop cannot spin without progress.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

CSingleInstance::CSingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder)) {}

// The socket file goes first, while the lock is still held; in the other order a start that took
// the freed lock could bind its socket and then see it unlinked here.
CSingleInstance::~CSingleInstance()
{
    CloseServer();
    Unlock();
}

QString CSingleInstance::LockPath() const { return m_folder + QStringLiteral("/instance.lock"); }

QString CSingleInstance::SocketPath() const { return m_folder + QStringLiteral("/instance.sock"); }

CSingleInstance::Result CSingleInstance::Acquire()
{
    if (!QDir().mkpath(m_folder))
        return Unguarded;
    const int locked = Lock();
    if (locked < 0)
        return Unguarded;
    if (locked == 0) {
        // Whether or not the other instance answers, this start ends quietly.
        SignalRunningInstance();
        return Other;
    }
    // The lock is still held, so the result stays First: later starts end quietly, but nothing can
    // ask this one to come forward.
    if (!Listen())
        gEventLog.LogWarning("Single-instance socket not available: %s", QString::fromLocal8Bit(std::strerror(errno)));
    return First;
}

int CSingleInstance::Lock()
{
    const QByteArray path = QFile::encodeName(LockPath());
    // The holder removes the file when it ends; a start that locked the
    // removed file in that moment tries again on the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? 0 : -1;
        }
        struct stat held {};
        struct stat named {};
        // If the holder unlinked the file between this open and the flock, the inode held differs
        // from the one now at the path (or the path is gone), so the loop opens the path again,
        // creating a fresh file; after eight mismatches the lock counts as failed.
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            // Who holds it, for people and tools that look.
            const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n' +
                                     QCoreApplication::applicationName().toUtf8() + '\n' +
                                     QSysInfo::machineHostName().toUtf8() + '\n';
            if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, owner.constData(), size_t(owner.size()), 0) < 0)
                gEventLog.LogWarning("Single-instance lock file not written: %s", QString::fromLocal8Bit(std::strerror(errno)));
            m_lockFd = fd;
            return 1;
        }
        ::close(fd);
    }
    return -1;
}

// The path is removed while the lock still stands, so a start that opened the old file sees the
// inode mismatch in Lock and retries instead of holding a file nobody else can find.
void CSingleInstance::Unlock()
{
    if (m_lockFd < 0)
        return;
    ::unlink(QFile::encodeName(LockPath()).constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

bool CSingleInstance::Listen()
{
    sockaddr_un addr;
    if (!SocketAddress(SocketPath(), addr)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket file left by a crashed run is in the way; the lock says it is not in use.
    ::unlink(addr.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(addr.sun_path, 0600) != 0 ||
        ::listen(fd, 8) != 0) {
        // errno is kept across close so the warning in Acquire names the call that failed.
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    m_serverFd = fd;
    m_serverNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_serverNotifier, &QSocketNotifier::activated, this, &CSingleInstance::OnNewConnection);
    return true;
}

void CSingleInstance::CloseServer()
{
    while (!m_clients.empty())
        CloseClient(m_clients.begin()->first);
    if (m_serverFd < 0)
        return;
    delete m_serverNotifier;
    m_serverNotifier = nullptr;
    ::close(m_serverFd);
    m_serverFd = -1;
    ::unlink(QFile::encodeName(SocketPath()).constData());
}

void CSingleInstance::OnNewConnection()
{
    for (;;) {
        // The notifier may report several pending connections at once, so the loop accepts until
        // accept4 fails, normally with EAGAIN on this non-blocking socket.
        const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        Client& client = m_clients[fd];
        client.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client.notifier, &QSocketNotifier::activated, this, [this, fd] { OnClientReadable(fd); });
    }
}

void CSingleInstance::OnClientReadable(int fd)
{
    const auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    // One recv of at most 64 bytes per notification; bytes pile up per client until a newline
    // arrives or 64 are held, e.g. "rai" then "se\n" together make the request.
    char buffer[kMaxRequest];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // EAGAIN or EINTR only means nothing to read yet; 0 (peer closed) or any other error drops the
    // client.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        CloseClient(fd);
        return;
    }
    QByteArray& received = it->second.received;
    received.append(buffer, n);
    if (!received.contains('\n') && received.size() < kMaxRequest)
        return;
    if (received == kRaiseRequest) {
        if (m_raise)
            m_raise();
        // Three bytes fit any fresh socket's buffer: the send never blocks.
        ::send(fd, kRaiseAnswer, sizeof kRaiseAnswer - 1, MSG_NOSIGNAL);
    }
    CloseClient(fd);
}

// An fd no longer in the map is ignored, so closing twice is harmless; the notifier is deleted
// before close so it never watches a closed descriptor.
void CSingleInstance::CloseClient(int fd)
{
    const auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    delete it->second.notifier;
    m_clients.erase(it);
    ::close(fd);
}

bool CSingleInstance::SignalRunningInstance()
{
    sockaddr_un addr;
    if (!SocketAddress(SocketPath(), addr))
        return false;
    // The first instance may still be starting: give its socket a moment to appear.
    const QDeadlineTimer deadline(3000);
    // A refused or failing connect is retried every 50 ms for up to three seconds; the first
    // successful connect ends the attempt whether or not an answer follows.
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            bool answered = false;
            if (WriteAll(fd, kRaiseRequest, sizeof kRaiseRequest - 1)) {
                pollfd p{fd, POLLIN, 0};
                char answer[sizeof kRaiseAnswer] = {};
                // The answer buffer is one byte longer than what is read and zeroed, so strcmp
                // sees a terminator; MSG_WAITALL waits for all three bytes unless the peer closes.
                if (::poll(&p, 1, 1000) == 1) {
                    const ssize_t n = ::recv(fd, answer, sizeof answer - 1, MSG_WAITALL);
                    answered = n == ssize_t(sizeof kRaiseAnswer - 1) && std::strcmp(answer, kRaiseAnswer) == 0;
                }
            }
            ::close(fd);
            return answered;
        }
        ::close(fd);
        QThread::msleep(50);
    }
    return false;
}
