#include "check_command/console_bytes.h"

#include <windows.h>

QByteArray consoleBytes(const QString& text)
{
    // A test run without a console starts the program in a console of its own, made without a
    // window (QProcess's CREATE_NO_WINDOW), which takes the system's OEM code page.
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0)
        codePage = GetOEMCP();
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
