#pragma once
// One running copy of the program per user. The first instance holds a lock
// file in the user's private runtime folder and listens on a local socket
// beside it; a second instance finds the lock taken, asks the first to bring
// its window to the front and ends quietly. A lock left by a crashed run is
// recognised by its dead process and taken over.
//
// The socket is a plain Unix-domain socket watched by the event loop, not Qt
// Network: that module and the libraries it loads would cost every start
// more time than the one line exchanged here is worth.
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QLockFile;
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
    bool Listen();
    void CloseServer();
    void OnNewConnection();
    void OnClientReadable(int fd);
    void CloseClient(int fd);
    bool SignalRunningInstance();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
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
