#include "app/single_instance_p.h"

#include "data/file_identity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QMutex>
#include <QSet>
#include <QtEndian>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <sddl.h>

using namespace Qt::StringLiterals;

namespace app::platform {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A mutex is owned by a thread, and the thread that owns it may take it again: without this
// list a second lock of the same name in the same thread would count as held too. The lock of
// Linux belongs to its open file, so there two locks in one process exclude each other; here
// the process keeps the names it holds.
QMutex heldNamesGuard;
QSet<QString> heldNames;

// The user a process runs as, from its token; empty when the system does not say.
std::vector<char> tokenUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<char> user(size);
    if (!::GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

PSID sidOf(const std::vector<char>& user)
{
    return reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

const std::vector<char>& ourUser()
{
    static const std::vector<char> user = tokenUser(::GetCurrentProcess());
    return user;
}

QString ourSidText()
{
    const std::vector<char>& user = ourUser();
    if (user.empty())
        return {};
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sidOf(user), &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    ::LocalFree(text);
    return sid;
}

// The process at the other end of a connected pipe; 0 when the system does not say.
ULONG peerProcessId(const QLocalSocket& socket, bool accepted)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    if (pipe == nullptr || pipe == INVALID_HANDLE_VALUE)
        return 0;
    ULONG pid = 0;
    const BOOL known = accepted ? ::GetNamedPipeClientProcessId(pipe, &pid)
                                : ::GetNamedPipeServerProcessId(pipe, &pid);
    return known ? pid : 0;
}

// A folder's own identity, its volume's serial number and its index there, as for the program
// file: every spelling of one folder is one folder. Empty when the system gives none.
QByteArray folderId(const QString& folder)
{
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    // A folder opens only with backup semantics; for its attributes alone, nothing is read.
    const Handle handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {};
    QByteArray id(12, Qt::Uninitialized);
    qToLittleEndian(quint32(info.dwVolumeSerialNumber), id.data());
    qToLittleEndian(quint32(info.nFileIndexHigh), id.data() + 4);
    qToLittleEndian(quint32(info.nFileIndexLow), id.data() + 8);
    return id;
}

} // namespace

// Named pipes and the session's named objects have no folder to keep closed: the pipe's access
// list (QLocalServer::UserAccessOption) lets no other user in, and the names carry the user's
// SID and the session, so another user's or another session's copies meet elsewhere. Pipe names
// are shared by the whole machine, which is why the session is in the name and not only in the
// lock's namespace.
MeetingPlace meetingPlace(const QString& executablePath, const QString& databaseFolder)
{
    const QString sid = ourSidText();
    DWORD session = 0;
    if (sid.isEmpty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // One file has many spellings on Windows: any case, short names, another drive letter for
    // the same folder (subst, a mapped share). Its volume's serial number and its index on the
    // volume are the file's own; only where the system gives none does the path stand in, in
    // one case.
    const QByteArray fileId = data::statFile(executablePath).fileId;
    hash.addData(fileId.isEmpty() ? executablePath.toCaseFolded().toUtf8() : fileId);
    hash.addData(QByteArrayView("\0", 1));
    // The folder the copy edits, the same way: one copy per folder.
    if (!databaseFolder.isEmpty()) {
        const QByteArray id = folderId(databaseFolder);
        hash.addData(id.isEmpty() ? databaseFolder.toCaseFolded().toUtf8() : id);
        hash.addData(QByteArrayView("\0", 1));
    }
    hash.addData(sid.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(quint64(session)));
    const QString base = u"oskel_editor-"_s + QString::fromLatin1(hash.result().toHex().left(32));
    return {base, u"Local\\"_s + base};
}

InstanceLock::~InstanceLock()
{
    if (m_handle == kNone)
        return;
    const auto mutex = reinterpret_cast<HANDLE>(m_handle);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    const QMutexLocker locker(&heldNamesGuard);
    heldNames.remove(m_name);
}

InstanceLock::Result InstanceLock::tryLock(const QString& name)
{
    if (m_handle != kNone)
        return Result::Held;
    const QMutexLocker locker(&heldNamesGuard);
    if (heldNames.contains(name))
        return Result::TakenByAnother;
    // Owning the mutex is the lock, not its being there: a copy that has found it taken still
    // holds a handle for a moment, and the system hands a mutex whose owner ended, crashed or
    // not, to the next one that waits for it (WAIT_ABANDONED).
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
    if (!mutex)
        return Result::Unavailable;
    switch (::WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        m_handle = reinterpret_cast<qintptr>(mutex);
        m_name = name;
        heldNames.insert(name);
        return Result::Held;
    case WAIT_TIMEOUT:
        ::CloseHandle(mutex);
        return Result::TakenByAnother;
    default:
        ::CloseHandle(mutex);
        return Result::Unavailable;
    }
}

// Nothing to look at before connecting: whoever serves the pipe is asked once connected.
Server serverAt(const QString& serverName)
{
    return serverName.isEmpty() ? Server::NotOurs : Server::MaybeOurs;
}

// The access list keeps other users from opening our pipe, but anyone may have made a pipe of
// that name first; so both ends ask who the other process runs as.
bool peerIsThisUser(const QLocalSocket& socket, bool accepted)
{
    const ULONG pid = peerProcessId(socket, accepted);
    if (pid == 0)
        return false;
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return false;
    const std::vector<char> peer = tokenUser(process.get());
    const std::vector<char>& ours = ourUser();
    return !peer.empty() && !ours.empty() && ::EqualSid(sidOf(peer), sidOf(ours));
}

// Windows lets a process take the foreground only when the foreground process allows it, and the
// one in front is this copy, which the user just started. Without this the first copy's window
// came up behind the program that had been in front, which kept the keys.
void letPeerComeForward(const QLocalSocket& socket)
{
    if (const ULONG pid = peerProcessId(socket, false))
        ::AllowSetForegroundWindow(pid);
}

// A named pipe goes with the last process that holds it: a copy that crashed leaves nothing.
void clearStaleServer(const QString&) {}

} // namespace app::platform
