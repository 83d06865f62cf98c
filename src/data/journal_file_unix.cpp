#include "data/journal_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

QString stateHome()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        return QFile::decodeName(state);
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return QFile::decodeName(home) + u"/.local/state"_s;
    return {};
}

bool syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool syncFolderOf(const QString& path)
{
    return syncFolder(QFileInfo(path).path());
}

// A new folder is only there after a crash once its parent is synced too. True when the folder
// stands (made now or before).
bool makeFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return errno == EEXIST;
    syncFolderOf(path);
    return true;
}

// The folders above the editor's own (the state folder and its parents), made as needed.
void makePath(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || path == u"/"_s || ::stat(QFile::encodeName(path).constData(), &info) == 0)
        return;
    makePath(QFileInfo(path).path());
    makeFolder(path);
}

// A folder of ours: a real folder (not a link to one), this user's, closed to everyone else. A
// folder of ours that others may enter is closed, as the hand-over's folder is.
JournalFolder::State check(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? JournalFolder::State::Missing : JournalFolder::State::NotOurs;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return JournalFolder::State::NotOurs;
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return JournalFolder::State::NotOurs;
    return JournalFolder::State::Ours;
}

JournalFolder look(bool make)
{
    const QString home = stateHome();
    if (home.isEmpty())
        return {};
    // Both folders of the editor's own are checked: a link planted at the upper one would put
    // the journals wherever it points.
    const QString editor = home + u"/oskel-editor"_s;
    const QString journals = editor + u"/journals"_s;
    if (make)
        makePath(home);
    // Each folder is looked at before anything is made inside it: a folder made through a
    // link would already lie elsewhere.
    for (const QString& folder : {editor, journals}) {
        if (make && !makeFolder(folder))
            return {journals, JournalFolder::State::Unavailable, folder, errno};
        const JournalFolder::State state = check(folder);
        if (state != JournalFolder::State::Ours)
            return {journals, state, folder, state == JournalFolder::State::Missing ? ENOENT : 0};
    }
    return {journals, JournalFolder::State::Ours};
}

JournalFile::Open lockOurs(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return JournalFile::Open::Failed;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return JournalFile::Open::NotOurs;
    // The kernel lets go of a flock when its holder ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? JournalFile::Open::Locked : JournalFile::Open::Failed;
    return JournalFile::Open::Done;
}

} // namespace

QString describeFileError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return u"ディスクに空きがありません"_s;
    case EROFS:
        return u"読み取り専用のディスクです"_s;
    case EACCES:
    case EPERM:
        return u"書き込む権限がありません"_s;
    case EMFILE:
    case ENFILE:
        return u"開けるファイルの数が限度に達しています"_s;
    case ENOENT:
        return u"フォルダがありません"_s;
    case 0:
        return {};
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString databaseKeyPath(const QString& databasePath)
{
    const QFileInfo file(databasePath);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

QString ownJournalPath(const QString& journalPath)
{
    QString stem = journalPath;
    if (stem.endsWith(u".journal"_s))
        stem.chop(8);
    return u"%1-u%2.journal"_s.arg(stem).arg(::geteuid());
}

QString otherOwner(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid == ::geteuid())
        return {};
    if (const passwd* user = ::getpwuid(info.st_uid))
        return QFile::decodeName(user->pw_name);
    return QString::number(info.st_uid);
}

bool endJournalAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // Another user's, or not a journal at all: not ours to end.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    const bool gone =
        ::unlink(name.constData()) == 0 ||
        ::rename(name.constData(), QFile::encodeName(asideJournalPath(path)).constData()) == 0;
    syncFolderOf(path);
    return gone;
}

JournalFolder journalFolder()
{
    return look(false);
}

JournalFolder makeJournalFolder()
{
    return look(true);
}

JournalFile::~JournalFile()
{
    close();
}

void JournalFile::close()
{
    if (m_handle != kNone)
        ::close(int(m_handle));
    m_handle = kNone;
    m_path.clear();
    m_readOnly = false;
}

bool JournalFile::fail()
{
    m_error = errno;
    return false;
}

JournalFile::Open JournalFile::open(const QString& path)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // A journal on a disk that cannot be written is still read, and offered.
    const bool readOnly = fd < 0 && (errno == EROFS || errno == EACCES);
    if (readOnly)
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Open::Missing : errno == ELOOP ? Open::NotOurs : Open::Failed;
    const Open result = take(fd, path);
    m_readOnly = result == Open::Done && readOnly;
    return result;
}

JournalFile::Open JournalFile::create(const QString& path)
{
    const Open result = lock(path);
    if (result == Open::Done && ::ftruncate(int(m_handle), 0) != 0) {
        fail();
        close();
        return Open::Failed;
    }
    return result;
}

JournalFile::Open JournalFile::lock(const QString& path)
{
    close();
    // A link is never followed; a file is only emptied once this process holds it.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail();
        return errno == ELOOP ? Open::NotOurs : Open::Failed;
    }
    return take(fd, path);
}

// Keeps an opened file once it is found ours and locked; closes it otherwise.
JournalFile::Open JournalFile::take(qintptr handle, const QString& path)
{
    const int fd = int(handle);
    const Open result = lockOurs(fd);
    if (result != Open::Done) {
        ::close(fd);
        return result;
    }
    m_handle = fd;
    m_path = path;
    return Open::Done;
}

bool JournalFile::readAll(QByteArray& bytes)
{
    struct stat info {};
    if (m_handle == kNone || ::fstat(int(m_handle), &info) != 0)
        return false;
    bytes.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(int(m_handle), bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return true;
}

bool JournalFile::append(QByteArrayView bytes)
{
    if (m_handle == kNone)
        return false;
    if (::lseek(int(m_handle), 0, SEEK_END) < 0)
        return fail();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::write(int(m_handle), bytes.data() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return fail();
        if (wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

bool JournalFile::sync()
{
    return m_handle != kNone && (::fdatasync(int(m_handle)) == 0 || fail());
}

bool JournalFile::rename(const QString& path)
{
    if (m_handle == kNone)
        return false;
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(path).constData()) != 0)
        return fail();
    m_path = path;
    return true;
}

bool JournalFile::syncFolder()
{
    return m_handle != kNone && (syncFolderOf(m_path) || fail());
}

bool JournalFile::remove()
{
    if (m_handle == kNone || ::unlink(QFile::encodeName(m_path).constData()) != 0)
        return false;
    syncFolderOf(m_path);
    return true;
}

bool JournalFile::hasLostName()
{
    struct stat open {};
    struct stat named {};
    if (m_handle == kNone || ::fstat(int(m_handle), &open) != 0)
        return false;
    return open.st_nlink == 0 || ::stat(QFile::encodeName(m_path).constData(), &named) != 0 ||
           named.st_dev != open.st_dev || named.st_ino != open.st_ino;
}

} // namespace data
