#include "oskel_check/console_text.h"

#include <windows.h>

namespace oskelcheck {

QByteArray consoleBytes(const QString& text)
{
    // Output that goes to a file or a pipe still takes the console's code page: that is what the
    // console's own commands (type, findstr) read it with.
    const UINT codePage = GetConsoleOutputCP();
    if (codePage == 0 || codePage == CP_UTF8 || text.isEmpty())
        return text.toUtf8();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length =
        WideCharToMultiByte(codePage, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(length, Qt::Uninitialized);
    WideCharToMultiByte(codePage, 0, wide, int(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

} // namespace oskelcheck
