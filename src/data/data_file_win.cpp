#include "data/data_file_p.h"

#include "data/windows_path_p.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace data {

DataFileOpen openRegularFile(const QString& path, QFile& file, qint64& size)
{
    // Others may go on reading, writing, renaming and removing the file while it is read, as
    // they may while QFile reads one. A folder does not open this way.
    const HANDLE handle = ::CreateFileW(windows::nativePath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return DataFileOpen::Missing;
        case ERROR_ACCESS_DENIED:
            return DataFileOpen::NotPermitted;
        default:
            return DataFileOpen::Failed;
        }
    }
    // A device (a name such as NUL or COM1, or a link that leads to one), a pipe or a console
    // is no file of the disk: its reads may wait without end, or never end.
    DataFileOpen outcome = DataFileOpen::Opened;
    LARGE_INTEGER length{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        outcome = DataFileOpen::NotAFile;
    else if (!::GetFileInformationByHandle(handle, &info) || !::GetFileSizeEx(handle, &length))
        outcome = DataFileOpen::Failed;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        outcome = DataFileOpen::Directory;
    if (outcome != DataFileOpen::Opened) {
        ::CloseHandle(handle);
        return outcome;
    }
    // QFile reads through a C runtime descriptor; closing it closes the handle.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return DataFileOpen::Failed;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::_close(fd);
        return DataFileOpen::Failed;
    }
    size = qint64(length.QuadPart);
    return DataFileOpen::Opened;
}

} // namespace data
