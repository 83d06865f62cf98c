#include "data/journal_file.h"

#include "data/windows_path_p.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

using windows::nativePath;

// The user's local application data folder is closed to other users by its access list; what
// is checked here is that the editor's folders are real folders, not links that lead elsewhere.
JournalFolder::State check(const QString& path)
{
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                   ? JournalFolder::State::Missing
                   : JournalFolder::State::NotOurs;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return JournalFolder::State::NotOurs;
    return JournalFolder::State::Ours;
}

JournalFolder look(bool make)
{
    // On Windows this is %LOCALAPPDATA%.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        return {};
    const QString editor = home + u"/oskel-editor"_s;
    const QString journals = editor + u"/journals"_s;
    if (make)
        QDir().mkpath(home);
    // Each folder is looked at before anything is made inside it: a folder made through a
    // link would already lie elsewhere.
    for (const QString& folder : {editor, journals}) {
        if (make && !CreateDirectoryW(nativePath(folder).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return {journals, JournalFolder::State::Unavailable, folder, int(GetLastError())};
        const JournalFolder::State state = check(folder);
        if (state != JournalFolder::State::Ours)
            return {journals, state, folder,
                    state == JournalFolder::State::Missing ? int(ERROR_PATH_NOT_FOUND) : 0};
    }
    return {journals, JournalFolder::State::Ours};
}

// No sharing at all: no other process reads, writes, renames or deletes the journal while it is
// held (a journal deleted meanwhile would go at the next crash with all it holds). This one
// renames and removes it through the handle itself.
HANDLE openHandle(const QString& path, DWORD disposition)
{
    return CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

JournalFile::Open failureOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return JournalFile::Open::Missing;
    case ERROR_SHARING_VIOLATION:
        return JournalFile::Open::Locked;
    default:
        return JournalFile::Open::Failed;
    }
}

} // namespace

QString describeFileError(int error)
{
    switch (DWORD(error)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return u"ディスクに空きがありません"_s;
    case ERROR_WRITE_PROTECT:
        return u"読み取り専用のディスクです"_s;
    case ERROR_ACCESS_DENIED:
        return u"書き込む権限がありません"_s;
    case ERROR_TOO_MANY_OPEN_FILES:
        return u"開けるファイルの数が限度に達しています"_s;
    case ERROR_PATH_NOT_FOUND:
        return u"フォルダがありません"_s;
    case 0:
        return {};
    default:
        return qt_error_string(error);
    }
}

QString databaseKeyPath(const QString& databasePath)
{
    const QString absolute = QFileInfo(databasePath).absoluteFilePath();
    const HANDLE handle = CreateFileW(nativePath(absolute).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return absolute;
    std::wstring name(MAX_PATH, L'\0');
    DWORD size = GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size >= name.size()) {
        name.resize(size);
        size = GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(handle);
    if (size == 0 || size >= name.size())
        return absolute;
    name.resize(size);
    QString path = QString::fromStdWString(name);
    if (path.startsWith(u"\\\\?\\UNC\\"_s))
        path = u"\\\\"_s + path.mid(8);
    else if (path.startsWith(u"\\\\?\\"_s))
        path = path.mid(4);
    return QDir::fromNativeSeparators(path);
}

// Never needed here: no file of another user can stand in the profile's own folder.
QString ownJournalPath(const QString& journalPath)
{
    return journalPath;
}

QString otherOwner(const QString&)
{
    return {};
}

bool endJournalAt(const QString& path)
{
    const std::wstring name = nativePath(path);
    if (DeleteFileW(name.c_str()))
        return true;
    if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
        return true;
    return MoveFileExW(name.c_str(), nativePath(asideJournalPath(path)).c_str(),
                       MOVEFILE_WRITE_THROUGH);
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
        CloseHandle(HANDLE(m_handle));
    m_handle = kNone;
    m_path.clear();
    m_readOnly = false;
}

bool JournalFile::fail()
{
    m_error = int(GetLastError());
    return false;
}

JournalFile::Open JournalFile::open(const QString& path)
{
    close();
    HANDLE handle = openHandle(path, OPEN_EXISTING);
    // A journal on a disk that cannot be written is still read, and offered.
    const bool readOnly =
        handle == INVALID_HANDLE_VALUE &&
        (GetLastError() == ERROR_WRITE_PROTECT || GetLastError() == ERROR_ACCESS_DENIED);
    if (readOnly)
        handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failureOf(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(handle);
        return Open::NotOurs;
    }
    m_handle = qintptr(handle);
    m_path = path;
    m_readOnly = readOnly;
    return Open::Done;
}

JournalFile::Open JournalFile::create(const QString& path)
{
    close();
    return take(qintptr(openHandle(path, CREATE_ALWAYS)), path);
}

JournalFile::Open JournalFile::lock(const QString& path)
{
    close();
    return take(qintptr(openHandle(path, OPEN_ALWAYS)), path);
}

// Keeps a file just opened; gives the system's reason when it could not be opened.
JournalFile::Open JournalFile::take(qintptr handle, const QString& path)
{
    if (HANDLE(handle) == INVALID_HANDLE_VALUE) {
        fail();
        return failureOf(GetLastError());
    }
    m_handle = handle;
    m_path = path;
    return Open::Done;
}

bool JournalFile::readAll(QByteArray& bytes)
{
    LARGE_INTEGER size{};
    if (m_handle == kNone || !GetFileSizeEx(HANDLE(m_handle), &size))
        return false;
    bytes.resize(qsizetype(size.QuadPart));
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(HANDLE(m_handle), start, nullptr, FILE_BEGIN))
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 30));
        if (!ReadFile(HANDLE(m_handle), bytes.data() + done, want, &got, nullptr))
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
    LARGE_INTEGER start{};
    if (m_handle == kNone)
        return false;
    if (!SetFilePointerEx(HANDLE(m_handle), start, nullptr, FILE_END))
        return fail();
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        const DWORD want = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 30));
        if (!WriteFile(HANDLE(m_handle), bytes.data() + done, want, &wrote, nullptr))
            return fail();
        if (wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

bool JournalFile::sync()
{
    return m_handle != kNone && (FlushFileBuffers(HANDLE(m_handle)) || fail());
}

bool JournalFile::rename(const QString& path)
{
    if (m_handle == kNone)
        return false;
    const std::wstring target = nativePath(path);
    const DWORD bytes = DWORD(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    std::vector<char> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    if (!SetFileInformationByHandle(HANDLE(m_handle), FileRenameInfo, info, bytes))
        return fail();
    m_path = path;
    return true;
}

// The folder's entry is part of the file system's own log on NTFS; there is no folder handle to
// flush as on Linux.
bool JournalFile::syncFolder()
{
    return m_handle != kNone;
}

bool JournalFile::remove()
{
    // Gone once this handle closes, which follows at once.
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    return m_handle != kNone &&
           SetFileInformationByHandle(HANDLE(m_handle), FileDispositionInfo, &info, sizeof info);
}

// No other process can delete or rename a journal held, as it is not shared: only a file system
// going away underneath (a drive removed) takes the name. Compared, to be sure, with what the
// name leads to now.
bool JournalFile::hasLostName()
{
    BY_HANDLE_FILE_INFORMATION held{};
    if (m_handle == kNone || !GetFileInformationByHandle(HANDLE(m_handle), &held))
        return false;
    const DWORD attributes = GetFileAttributesW(nativePath(m_path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES &&
           (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
}

} // namespace data
