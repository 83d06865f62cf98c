#pragma once

#include <QString>

class QLocalSocket;

// The platform's part of the single-instance rule: where the copies of one program file and user
// meet, the lock that tells the first copy, and who is at the other end of a connection. The
// request, its bounds and its timing stay in single_instance.cpp; one implementation of this
// per platform, single_instance_unix.cpp and single_instance_win.cpp.
namespace app::platform {

// The name QLocalServer listens at and QLocalSocket connects to, and the lock's name, for this
// program file, database folder (empty: the program's own, as before folders could be given)
// and user; both empty when no place reachable by this user alone can be had (then
// every copy runs on its own).
struct MeetingPlace {
    QString serverName;
    QString lockName;
};
MeetingPlace meetingPlace(const QString& executablePath, const QString& databaseFolder);

// A lock the system lets go when its holder ends, however it ends. Of two copies that try at
// once, exactly one gets it.
class InstanceLock {
public:
    enum class Result { Held, TakenByAnother, Unavailable };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never waits.
    Result tryLock(const QString& name);
    bool isHeld() const { return m_handle != kNone; }

private:
    static constexpr qintptr kNone = -1;
    qintptr m_handle = kNone;
    QString m_name;
};

// Before connecting: whether what stands at `serverName` may be one of ours at all, or nothing
// stands there yet.
enum class Server { NotThere, MaybeOurs, NotOurs };
Server serverAt(const QString& serverName);
// Whether the process at the other end of a connected socket runs as this user (`accepted`: the
// socket is one the server accepted, else one this copy connected).
bool peerIsThisUser(const QLocalSocket& socket, bool accepted);
// Second copy, connected to the first: lets the process at the other end take the foreground,
// which this copy, started by the user, holds. Windows gives the foreground to a process only
// when the one in front allows it.
void letPeerComeForward(const QLocalSocket& socket);
// Before listening: what a copy that crashed left at the name goes.
void clearStaleServer(const QString& serverName);

} // namespace app::platform
