#include "data/save_target.h"

#include "data/windows_handle_p.h"
#include "data/windows_path_p.h"

#include <QRandomGenerator>

#include <algorithm>
#include <memory>

#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

using windows::adopt;
using windows::Handle;
using windows::nativePath;

// The system's own words for an error, in the language Windows speaks to the user.
QString systemMessage(DWORD code)
{
    LPWSTR text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : u"Windows error %1"_s.arg(code);
    ::LocalFree(text);
    return message;
}

// The kind that picks the message, from what the system said; `otherwise` names the step. A
// file that another program holds open without letting others write (a sharing or lock
// violation) keeps the step's kind: the step could not be done, and the system's words say why.
SaveError systemError(DWORD code, QFileDevice::FileError otherwise)
{
    QFileDevice::FileError kind = otherwise;
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        kind = QFileDevice::ResourceError;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        kind = QFileDevice::PermissionsError;
        break;
    default:
        break;
    }
    return {kind, systemMessage(code)};
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED where{};
    where.Offset = DWORD(quint64(offset) & 0xffffffffu);
    where.OffsetHigh = DWORD(quint64(offset) >> 32);
    return where;
}

// One ReadFile or WriteFile moves at most this much.
constexpr qint64 kMaxChunk = qint64(1) << 30;

class WinInPlaceFile final : public InPlaceFile {
public:
    explicit WinInPlaceFile(Handle file) : m_file(std::move(file)) {}

    qint64 size() override
    {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(m_file.get(), &size)) {
            fail(QFileDevice::ReadError);
            return -1;
        }
        return size.QuadPart;
    }

    qint64 read(qint64 offset, char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            OVERLAPPED where = at(offset + done);
            DWORD got = 0;
            const DWORD wanted = DWORD(std::min(kMaxChunk, length - done));
            if (!::ReadFile(m_file.get(), data + done, wanted, &got, &where)) {
                if (::GetLastError() == ERROR_HANDLE_EOF)
                    break;
                fail(QFileDevice::ReadError);
                return -1;
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // Clusters for the longer text are taken without moving the end of the file, so until the
    // new bytes are written the file reads as it did; NTFS gives back whatever is not used.
    bool reserve(qint64, qint64 to) override
    {
        FILE_ALLOCATION_INFO room{};
        room.AllocationSize.QuadPart = to;
        if (::SetFileInformationByHandle(m_file.get(), FileAllocationInfo, &room, sizeof room))
            return true;
        switch (::GetLastError()) {
        // No room can be reserved on this file system: the writes find out.
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED:
            return true;
        default:
            return fail(QFileDevice::WriteError);
        }
    }

    qint64 write(qint64 offset, QByteArrayView bytes) override
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            OVERLAPPED where = at(offset + done);
            DWORD written = 0;
            const DWORD wanted = DWORD(std::min(kMaxChunk, bytes.size() - done));
            if (!::WriteFile(m_file.get(), bytes.data() + done, wanted, &written, &where)) {
                fail(QFileDevice::WriteError);
                break;
            }
            if (written == 0) {
                m_error = systemError(ERROR_WRITE_FAULT, QFileDevice::WriteError);
                break;
            }
            done += written;
        }
        return done;
    }

    bool truncate(qint64 length) override
    {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = length;
        return ::SetFileInformationByHandle(m_file.get(), FileEndOfFileInfo, &end, sizeof end) ||
               fail(QFileDevice::ResizeError);
    }

    bool sync() override
    {
        return ::FlushFileBuffers(m_file.get()) || fail(QFileDevice::WriteError);
    }

    SaveError error() const override { return m_error; }

private:
    bool fail(QFileDevice::FileError otherwise)
    {
        m_error = systemError(::GetLastError(), otherwise);
        return false;
    }

    Handle m_file;
    SaveError m_error;
};

// The folder of the file an open handle leads to, past every link, in the \\?\ form.
std::wstring realFolder(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            const std::size_t slash = path.find_last_of(L'\\');
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        path.resize(length);
    }
    return {};
}

// Whether this user may make a file in `folder`: access lists say it only through a check as
// long as Windows' own, so a file is made there, and gone again once closed.
bool canMakeFileIn(const std::wstring& folder)
{
    const QString name =
        u"\\oskel_editor-%1-%2.tmp"_s.arg(::GetCurrentProcessId())
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const Handle probe = adopt(::CreateFileW(
        (folder + name.toStdWString()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return probe != nullptr;
}

} // namespace

SaveTargetFacts inspectSaveTarget(const QString& path)
{
    SaveTargetFacts facts;
    // Opened for its attributes only, letting everyone else do anything meanwhile; a folder
    // does not open this way, and a symbolic link is followed to its file.
    const Handle file =
        adopt(::CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return facts;
    facts.exists = true;
    facts.hasOtherLinks = info.nNumberOfLinks > 1;
    // The new file would be made beside the file the links lead to.
    const std::wstring folder = realFolder(file.get());
    facts.folderWritable = !folder.empty() && canMakeFileIn(folder);
    return facts;
}

bool writeToDisk(int handle, QByteArrayView bytes, SaveError& error)
{
    // QFileDevice::handle() is a C runtime descriptor over the file's handle.
    const HANDLE file = HANDLE(::_get_osfhandle(handle));
    if (file == INVALID_HANDLE_VALUE) {
        error = systemError(ERROR_INVALID_HANDLE, QFileDevice::WriteError);
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD wanted = DWORD(std::min(kMaxChunk, bytes.size() - done));
        if (!::WriteFile(file, bytes.data() + done, wanted, &written, nullptr)) {
            error = systemError(::GetLastError(), QFileDevice::WriteError);
            return false;
        }
        if (written == 0) {
            error = systemError(ERROR_WRITE_FAULT, QFileDevice::WriteError);
            return false;
        }
        done += written;
    }
    return true;
}

bool syncToDisk(int handle, SaveError& error)
{
    // QFileDevice::handle() is a C runtime descriptor over the file's handle.
    const HANDLE file = HANDLE(::_get_osfhandle(handle));
    if (file == INVALID_HANDLE_VALUE || ::FlushFileBuffers(file))
        return true;
    error = systemError(::GetLastError(), QFileDevice::WriteError);
    return false;
}

// The file QSaveFile makes would take the access list its folder hands down; the old file's own
// (a user given the right to write it, say) is copied onto it here, as ReplaceFileW would keep
// it: its explicit entries, whether it takes the folder's, and so those it inherits. The handle
// QSaveFile holds may not write an access list, so the new file is named by its final path and
// opened anew for it, which its sharing does not forbid. The owner stays the saving user's, as
// Windows gives it to a file anyone writes anew. False when the system refuses the list: the
// old file then takes the text itself and keeps its own.
bool keepOwnerAndMode(int handle, const QString& oldPath)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Nothing there any more to take the list from: the new file stays as it was made.
    if (::GetNamedSecurityInfoW(nativePath(oldPath).c_str(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                                &descriptor) != ERROR_SUCCESS)
        return true;
    const std::unique_ptr<void, decltype(&::LocalFree)> freeDescriptor(descriptor, &::LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(descriptor, &control, &revision))
        return true;
    const HANDLE made = HANDLE(::_get_osfhandle(handle));
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(made, path.data(), DWORD(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return false;
        const bool fits = length < path.size();
        path.resize(length);
        if (fits)
            break;
    }
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    return ::SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, what, nullptr, nullptr, list,
                                   nullptr) == ERROR_SUCCESS;
}

std::unique_ptr<InPlaceFile> openInPlace(const QString& path, SaveError& error)
{
    // Others may go on reading while the old bytes are overwritten, not writing. A program that
    // holds the file open without letting others write keeps it from being opened at all, so
    // nothing of it is touched.
    Handle file =
        adopt(::CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = systemError(::GetLastError(), QFileDevice::OpenError);
        return nullptr;
    }
    return std::make_unique<WinInPlaceFile>(std::move(file));
}

} // namespace data
