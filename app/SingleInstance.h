// One instance per user. The first start takes a lock file and, once its window
// exists, listens on a local socket; a later start finds the lock taken, connects,
// hands over the files of its command line and ends. The lock file and the socket lie
// in a folder private to the user: $XDG_RUNTIME_DIR, or where that is not set (or not
// private) the folder "ulvaro-<uid>" in the temporary folder, made for the user alone.
// A folder, lock or socket that another account owns is never obeyed: the program then
// starts on its own.
#pragma once

#include <QByteArrayList>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// Name of the socket (inside the instance folder).
QString SingleInstanceName();
// The name of the per-user folder inside the temporary folder.
QString SingleInstanceTempFolderName();
// The folder of lock and socket for the environment as it is now.
QString SingleInstanceFolder();
QString SingleInstanceLockPath();
QString SingleInstanceSocketPath();
// Why this start cannot join other starts (the folder, the lock or the socket belongs
// to another account or is open to others), or empty when it can. Makes the private
// folder in the temporary folder when it is missing.
QString WhyInstancePlaceUntrusted();

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // Called with the files a later start handed over, after the window was raised.
    using FilesHandler = std::function<void(const QByteArrayList& files)>;

    CSingleInstance();
    ~CSingleInstance() override;

    // TRUE when this process is the first: it holds the lock from now on.
    bool TryLock();
    // The first instance starts answering later starts.
    bool Listen(FilesHandler handler);

    // The instance is closing: later starts are no longer answered, so they wait
    // for the lock instead of handing their files to a window that goes.
    void StopListening();
    // The closing instance has written its list: a later start may take over.
    void Unlock();

    // A later start: hands files to the running instance. false when it did not
    // answer in time (for instance, because it is still starting up).
    static bool HandOver(const QByteArrayList& files, int timeoutMs = 5000);
    // A later start: hands the files over, or takes the lock when the running
    // instance has ended meanwhile. false after waitMs without either.
    enum Outcome { HANDED_OVER, LOCKED, NEITHER };
    Outcome HandOverOrLock(const QByteArrayList& files, int waitMs);

private:
    void OnNewConnection();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    FilesHandler m_handler;
    QList<QByteArrayList> m_pending;  // answered for, not yet added
};
