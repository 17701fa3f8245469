#include "app/SingleInstance.h"

#include "foundation/EventLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "ok\n";
} // namespace

CSingleInstance::CSingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder)) {}

CSingleInstance::~CSingleInstance()
{
    if (m_server)
        m_server->close();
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(SocketPath());
    if (!m_server->listen(SocketPath()))
        gEventLog.LogWarning("Single-instance socket not available: %s", m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return First;
}

bool CSingleInstance::SignalRunningInstance()
{
    // The first instance may still be starting: give its socket a moment to appear.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(500)) {
            socket.write(kRaiseRequest);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(1000);
            return socket.readAll().startsWith(kRaiseAnswer);
        }
        QThread::msleep(50);
    }
    return false;
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kRaiseRequest) {
                if (m_raise)
                    m_raise();
                socket->write(kRaiseAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
