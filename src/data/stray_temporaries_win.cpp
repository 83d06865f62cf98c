#include "data/stray_temporaries_p.h"

#include "data/windows_handle_p.h"
#include "data/windows_path_p.h"

#include <memory>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

namespace data::stray {

namespace {

using windows::adopt;
using windows::Handle;
using windows::nativePath;

// What the process's token says of `kind` (TokenUser, TokenOwner); empty when it cannot say.
std::vector<char> tokenPart(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<char> part(size);
    if (size == 0 || !::GetTokenInformation(token, kind, part.data(), size, &size))
        return {};
    return part;
}

// The file's owner is the user this process runs as, or the owner the process gives every file
// it makes (an administrator's group, for an elevated administrator).
bool isOwnersOwn(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, decltype(&::LocalFree)> freeDescriptor(descriptor, &::LocalFree);
    HANDLE opened = nullptr;
    if (!owner || !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
        return false;
    const Handle token(opened);
    const std::vector<char> user = tokenPart(token.get(), TokenUser);
    const std::vector<char> maker = tokenPart(token.get(), TokenOwner);
    return (!user.empty() &&
            ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
           (!maker.empty() &&
            ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(maker.data())->Owner));
}

} // namespace

bool removeIfLeftBehind(const QString& folder, const QString& name, const QString& target)
{
    // Opened as itself, never what a link or junction leads to (a folder does not open this
    // way at all), and shared with nobody: a file another process still holds, a save of its
    // own under way, does not open. What is looked at is then what is removed.
    const Handle file = adopt(::CreateFileW(
        nativePath(folder + u'/' + name).c_str(), DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0 ||
        info.nNumberOfLinks != 1 || !isOwnersOwn(file.get()))
        return false;
    const Handle saved =
        adopt(::CreateFileW(nativePath(target).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION savedInfo{};
    if (saved && ::GetFileInformationByHandle(saved.get(), &savedInfo) &&
        savedInfo.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
        savedInfo.nFileIndexHigh == info.nFileIndexHigh &&
        savedInfo.nFileIndexLow == info.nFileIndexLow)
        return false;
    // Its one member is named DeleteFile, which windows.h makes a macro of.
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                        sizeof disposition);
}

} // namespace data::stray
