#pragma once
// One running copy of the program per user. The first instance holds a lock
// on a file in the user's private runtime folder (its process id written in
// it) and listens on a local socket beside it; a second instance finds the
// lock taken, asks the first to bring its window to the front and ends
// quietly. The system releases the lock of a run that crashed, so the next
// start takes it over.
//
// Both are plain system objects: an flock() lock that needs no flush to disk,
// and a Unix-domain socket watched by the event loop rather than Qt Network,
// whose libraries would cost every start more time than the one line
// exchanged here is worth.
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QSocketNotifier;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    enum Result {
        First,        // this is the only instance; the guard is held
        Other,        // another instance runs and was asked to come forward
        Unguarded,    // no guard could be set up; the program runs without one
    };

    explicit CSingleInstance(QString folder, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Takes the guard or signals the running instance.
    Result Acquire();

    // Called in the first instance when another start asks it to come forward.
    void SetRaiseHandler(std::function<void()> handler) { m_raise = std::move(handler); }

    QString LockPath() const;
    QString SocketPath() const;

private:
    // Takes the lock: 1 taken, 0 held by another instance, -1 failed.
    int Lock();
    void Unlock();
    bool Listen();
    void CloseServer();
    void OnNewConnection();
    void OnClientReadable(int fd);
    void CloseClient(int fd);
    bool SignalRunningInstance();

    QString m_folder;
    int m_lockFd = -1;
    int m_serverFd = -1;
    QSocketNotifier* m_serverNotifier = nullptr;
    // Connected clients: what each has sent so far.
    struct Client {
        QSocketNotifier* notifier = nullptr;
        QByteArray received;
    };
    std::map<int, Client> m_clients;
    std::function<void()> m_raise;
};
