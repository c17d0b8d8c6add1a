// The single-instance lock and the local socket between two starts.
// Message from a later start: QDataStream of QByteArrayList (the absolute paths of
// its command-line files); answer: one byte 'K' as soon as the message is in; the files
// are added right after, so a message box that adding may show never holds the later start.
#include "app/SingleInstance.h"

#include <unistd.h>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <utility>

#include "util/PrivateFolders.h"

namespace {
constexpr char s_answer = 'K';

CString Bytes(const QString& path) { return CString(QFile::encodeName(path).constData()); }

// $XDG_RUNTIME_DIR when it is set to a folder private to the user.
QString RuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/') || !IsPrivateFolder(CString(runtime.constData()))) return QString();
    return QFile::decodeName(runtime);
}
}  // namespace

QString SingleInstanceName() { return QStringLiteral("Ulvaro-%1").arg(::getuid()); }

QString SingleInstanceTempFolderName() { return QStringLiteral("ulvaro-%1").arg(::getuid()); }

QString SingleInstanceFolder() {
    const QString runtime = RuntimeFolder();
    return runtime.isEmpty() ? QDir::temp().filePath(SingleInstanceTempFolderName()) : runtime;
}

QString SingleInstanceLockPath() { return SingleInstanceFolder() + QStringLiteral("/Ulvaro.lock"); }

QString SingleInstanceSocketPath() { return SingleInstanceFolder() + QLatin1Char('/') + SingleInstanceName(); }

QString WhyInstancePlaceUntrusted() {
    QString folder = SingleInstanceFolder();
    // The folder in the shared temporary folder may have been made by another account
    // before this user's first start: then it is not used at all.
    if (!MakePrivateFolder(Bytes(folder))) return folder;
    if (!IsMissingOrUsersOwn(Bytes(SingleInstanceLockPath()), FALSE)) return SingleInstanceLockPath();
    if (!IsMissingOrUsersOwn(Bytes(SingleInstanceSocketPath()), TRUE)) return SingleInstanceSocketPath();
    return QString();
}

CSingleInstance::CSingleInstance() = default;

CSingleInstance::~CSingleInstance() {
    if (m_server != nullptr) m_server->close();
}

bool CSingleInstance::TryLock() {
    m_lock = std::make_unique<QLockFile>(SingleInstanceLockPath());
    // A lock left behind by a process that no longer runs is taken over.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

void CSingleInstance::StopListening() {
    if (m_server != nullptr) m_server->close();
    // Files already answered for are added now, so the list written at close has them.
    const QList<QByteArrayList> pending = std::exchange(m_pending, {});
    for (const QByteArrayList& files : pending)
        if (m_handler) m_handler(files);
    m_handler = nullptr;
}

void CSingleInstance::Unlock() {
    if (m_lock) m_lock->unlock();
}

CSingleInstance::Outcome CSingleInstance::HandOverOrLock(const QByteArrayList& files, int waitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (HandOver(files, 2000)) return HANDED_OVER;
        // Not answered: the instance is closing (or still starting). Once it is gone
        // this start becomes the instance.
        if (TryLock()) return LOCKED;
        if (clock.elapsed() >= waitMs) return NEITHER;
        QThread::msleep(100);
    }
}

bool CSingleInstance::Listen(FilesHandler handler) {
    m_handler = std::move(handler);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket of that name is a leftover of a crashed instance.
    QLocalServer::removeServer(SingleInstanceSocketPath());
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return m_server->listen(SingleInstanceSocketPath());
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QByteArrayList files;
            in >> files;
            if (!in.commitTransaction()) return;  // wait for the rest of the message
            // Answer first: adding the files may show a message that waits for the
            // user, and the later start should not wait with it.
            socket->write(&s_answer, 1);
            socket->flush();
            m_pending.append(files);
            QTimer::singleShot(0, this, [this] {
                const QList<QByteArrayList> pending = std::exchange(m_pending, {});
                for (const QByteArrayList& handed : pending)
                    if (m_handler) m_handler(handed);
            });
        });
    }
}

bool CSingleInstance::HandOver(const QByteArrayList& files, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(SingleInstanceSocketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < 1) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == s_answer;
}
