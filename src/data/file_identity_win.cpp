#include "data/file_identity.h"

#include "data/windows_path_p.h"

#include <QtEndian>

#include <io.h>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace data {

namespace {

using windows::nativePath;

// Windows counts file times in 100 ns steps from 1601; the identity in nanoseconds from 1970.
constexpr qint64 kEpochDifference100ns = 116444736000000000LL;

FileIdentity identityOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (file == INVALID_HANDLE_VALUE || ::GetFileType(file) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    FileIdentity identity;
    identity.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const qint64 written = qint64((quint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    identity.modifiedNs = (written - kEpochDifference100ns) * 100;
    // The file index is unique on its volume only: the volume's serial number goes with it.
    identity.fileId = QByteArray(12, Qt::Uninitialized);
    qToLittleEndian(quint32(info.dwVolumeSerialNumber), identity.fileId.data());
    qToLittleEndian(quint32(info.nFileIndexHigh), identity.fileId.data() + 4);
    qToLittleEndian(quint32(info.nFileIndexLow), identity.fileId.data() + 8);
    return identity;
}

} // namespace

FileIdentity statFile(const QString& path)
{
    // Opened for its attributes only, letting everyone else do anything meanwhile; a folder
    // does not open this way, and a symbolic link is followed to its file.
    const HANDLE file = ::CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    const FileIdentity identity = identityOf(file);
    ::CloseHandle(file);
    return identity;
}

FileIdentity statOpenFile(int handle)
{
    // QFile's handle on Windows is a C runtime descriptor over the system's handle.
    if (handle < 0)
        return {};
    return identityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(handle)));
}

} // namespace data
