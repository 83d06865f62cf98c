#pragma once

#include <memory>

#include <windows.h>

namespace data::windows {

// A handle closed when it goes, whichever way the function leaves.
struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// CreateFileW and its kin say a failure with INVALID_HANDLE_VALUE, others with null: both are
// an empty Handle.
inline Handle adopt(HANDLE handle)
{
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

} // namespace data::windows
