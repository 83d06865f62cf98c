#include "data/journal_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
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
        QDir().mkpath(home);
    // Each folder is looked at before anything is made inside it: a folder made through a
    // link would already lie elsewhere.
    for (const QString& folder : {editor, journals}) {
        if (make && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return {journals, JournalFolder::State::Unavailable};
        const JournalFolder::State state = check(folder);
        if (state != JournalFolder::State::Ours)
            return {journals, state};
    }
    return {journals, JournalFolder::State::Ours};
}

bool syncFolderOf(const QString& path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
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
}

JournalFile::Open JournalFile::open(const QString& path)
{
    close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Open::Missing : errno == ELOOP ? Open::NotOurs : Open::Failed;
    return take(fd, path);
}

JournalFile::Open JournalFile::create(const QString& path)
{
    const Open result = lock(path);
    if (result == Open::Done && ::ftruncate(int(m_handle), 0) != 0) {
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
    if (fd < 0)
        return errno == ELOOP ? Open::NotOurs : Open::Failed;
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
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::write(int(m_handle), bytes.data() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

bool JournalFile::sync()
{
    return m_handle != kNone && ::fdatasync(int(m_handle)) == 0;
}

bool JournalFile::rename(const QString& path)
{
    if (m_handle == kNone ||
        ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    m_path = path;
    return syncFolderOf(path);
}

bool JournalFile::remove()
{
    if (m_handle == kNone || ::unlink(QFile::encodeName(m_path).constData()) != 0)
        return false;
    syncFolderOf(m_path);
    return true;
}

} // namespace data
