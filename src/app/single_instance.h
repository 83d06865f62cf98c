#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "app/single_instance_p.h"

class QDeadlineTimer;
class QLocalSocket;
class QThread;

namespace app {

// One running copy per program file, database folder and user. The first copy holds a lock and
// listens on a local socket; a second copy finds the lock taken, sends the first copy its caption,
// waits for its answer and ends. The first copy listens and answers on a thread of its own, so that
// a window thread busy loading a large database (or starting slowly under Wine on a loaded machine)
// never keeps a second copy waiting past its budget: the request is answered at once, and acted
// on by the window thread once it is free. The name of both comes from the program file and the
// database folder (their canonical paths on Linux, their volume and file index on Windows) and
// the user, so a copy of the program in another folder is another program, and one program on
// another database folder another editor.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `databaseFolder`: canonical; empty for the program's own name, as without a folder.
    explicit SingleInstance(const QString& executablePath, const QString& databaseFolder = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it then listens for hand-overs); false when another copy
    // of this program, same user, runs already. Never waits.
    bool claim();

    // Second copy only: asks the running copy to come forward, naming the caption it is looking
    // for, and waits for its answer, trying again while the running copy is still starting.
    // Every wait is bounded by kHandOverBudget; whatever happens, it returns.
    void askToComeForward(const QString& caption);

    // Everything the second copy waits for, together, its tries again included: long enough
    // for a first copy that has its lock but does not listen yet (under Wine a start takes
    // several times as long as on Linux). The second copy has no window and
    // nothing to lose, so it gives up then rather than keep the user waiting.
    static constexpr std::chrono::milliseconds kHandOverBudget{3000};

    // Where the hand-over socket lives; empty when no folder reachable by this user alone could
    // be had (then every copy runs on its own).
    QString socketPath() const { return m_place.serverName; }

signals:
    // A second copy asked for the window with this caption. Emitted in this object's thread.
    void comeForwardRequested(const QString& caption);

private:
    enum class HandOver { Done, TryAgain };
    HandOver handOver(const QByteArray& request, const QDeadlineTimer& deadline);
    void acceptConnections();
    void readRequest(QLocalSocket* peer);
    // Runs `work` on the server's thread and waits for it (here, when that thread never started).
    void onServerThread(const std::function<void()>& work);

    platform::MeetingPlace m_place;
    // Declared before the server, so that the server is closed before the lock goes: once the
    // lock is free, the next first copy may already listen at the same name.
    platform::InstanceLock m_lock;
    bool m_secondCopy = false;
    // The server and its connections live under m_serverHome, in m_serverThread once that runs,
    // in this object's thread when no thread could be had.
    std::unique_ptr<QThread> m_serverThread;
    std::unique_ptr<QObject> m_serverHome;
    QLocalServer* m_server = nullptr;
};

} // namespace app
