#include "app/SingleInstance.h"

#include "foundation/EventLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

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
    if (native.isEmpty() || size_t(native.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Writes all of data to a blocking socket; false on an error.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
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

CSingleInstance::~CSingleInstance()
{
    CloseServer();
    if (m_lock)
        m_lock->unlock();
}

QString CSingleInstance::LockPath() const { return m_folder + QStringLiteral("/instance.lock"); }

QString CSingleInstance::SocketPath() const { return m_folder + QStringLiteral("/instance.sock"); }

CSingleInstance::Result CSingleInstance::Acquire()
{
    if (!QDir().mkpath(m_folder))
        return Unguarded;
    m_lock = std::make_unique<QLockFile>(LockPath());
    // The lock lives as long as the program; only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QLockFile::LockError err = m_lock->error();
        m_lock.reset();
        if (err != QLockFile::LockFailedError)
            return Unguarded;
        // Whether or not the other instance answers, this start ends quietly.
        SignalRunningInstance();
        return Other;
    }
    if (!Listen())
        gEventLog.LogWarning("Single-instance socket not available: %s", QString::fromLocal8Bit(std::strerror(errno)));
    return First;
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
    char buffer[kMaxRequest];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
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
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            bool answered = false;
            if (WriteAll(fd, kRaiseRequest, sizeof kRaiseRequest - 1)) {
                pollfd p{fd, POLLIN, 0};
                char answer[sizeof kRaiseAnswer] = {};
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
