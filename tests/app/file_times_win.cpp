/*
 * Reads and sets modification times through a file handle, converting between 100 ns steps from
 * 1601 and nanoseconds from 1970. A failed read returns 0.
 */
#include "app/file_times.h"

#include <windows.h>

namespace {

// Windows counts file times in 100 ns steps from 1601.
constexpr qint64 kEpochDifference100ns = 116444736000000000LL;

// Opens only an existing file and shares it fully, so other open handles may go on reading,
// writing or deleting. The caller closes the handle.
HANDLE openAttributes(const QString& path, DWORD access)
{
    return ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

qint64 modifiedNs(const QString& path)
{
    const HANDLE file = openAttributes(path, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME written{};
    const bool got = ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    if (!got)
        return 0;
    const qint64 steps = qint64((quint64(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    // One step past the epoch difference gives 100 ns.
    return (steps - kEpochDifference100ns) * 100;
}

bool setModifiedNs(const QString& path, qint64 ns)
{
    const HANDLE file = openAttributes(path, FILE_WRITE_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The division drops what is below one step: 1250 ns is stored as 12 steps and reads back as
    // 1200.
    const quint64 steps = quint64(ns / 100 + kEpochDifference100ns);
    FILETIME written{};
    written.dwLowDateTime = DWORD(steps & 0xffffffffu);
    written.dwHighDateTime = DWORD(steps >> 32);
    const bool set = ::SetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    return set;
}
