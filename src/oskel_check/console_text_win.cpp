#include "oskel_check/console_text.h"

#include <QByteArray>

#include <io.h>
#include <windows.h>

namespace oskelcheck {

namespace {

QByteArray codePageBytes(const QString& text)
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

// A console shows bytes in its output code page, which on a Japanese system need not be the one
// the bytes were made in (a console set to another one, the console of a terminal program), and
// has no code page for every character: given the characters, it shows each of them.
bool writeToConsole(std::FILE* stream, const QString& text)
{
    const intptr_t descriptor = _get_osfhandle(_fileno(stream));
    const auto handle = reinterpret_cast<HANDLE>(descriptor);
    DWORD mode = 0;
    if (descriptor == -1 || !GetConsoleMode(handle, &mode))
        return false;
    // Anything the C library holds for the stream goes first.
    std::fflush(stream);
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        // Pieces a console takes on every version of Windows, never ending between the two
        // halves of a character.
        DWORD piece = DWORD(qMin<qsizetype>(left, 8192));
        if (piece < left && QChar::isHighSurrogate(wide[piece - 1]))
            --piece;
        DWORD written = 0;
        // A console that takes no more characters would take no bytes either.
        if (!WriteConsoleW(handle, wide, piece, &written, nullptr) || written == 0)
            return true;
        wide += written;
        left -= written;
    }
    return true;
}

} // namespace

void writeText(std::FILE* stream, const QString& text)
{
    if (writeToConsole(stream, text))
        return;
    const QByteArray bytes = codePageBytes(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void writeUtf8Text(std::FILE* stream, const QString& text)
{
    if (writeToConsole(stream, text))
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace oskelcheck
