// console_reader PROGRAM [ARG...]: runs PROGRAM with its standard output and error on the
// console this program was given (a console of its own, without a window, when its parent has
// none), waits for it (60 s at most), then reads back what that console shows and writes it on
// its own standard output as UTF-8: one line per row of the screen written, its blanks at the
// end left out, then "exit N". What a user sees of a console program, as characters, whatever
// bytes the program wrote.

#include <windows.h>

#include <string>
#include <vector>

namespace {

void writeOut(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &written,
              nullptr);
}

int fail(const wchar_t* what)
{
    writeOut(std::wstring(L"console_reader: ") + what + L" (" + std::to_wstring(GetLastError()) +
             L")\n");
    return 100;
}

// The command line after this program's own name, as Windows gave it.
std::wstring restOfCommandLine()
{
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
        if (*line == L'"')
            quoted = !quoted;
        ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

} // namespace

int main()
{
    std::wstring command = restOfCommandLine();
    if (command.empty())
        return fail(L"no program given");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return fail(L"no console");
    // Wide and tall enough that no line of the program wraps or scrolls away.
    SetConsoleScreenBufferSize(screen, COORD{400, 200});
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return fail(L"no screen buffer");
    const COORD start = info.dwCursorPosition;

    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return fail(L"the program did not start");
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
        writeOut(L"console_reader: the program did not end within 60 s\n");
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    if (!GetConsoleScreenBufferInfo(screen, &info))
        return fail(L"no screen buffer after the program");
    const SHORT last =
        info.dwCursorPosition.X > 0 ? info.dwCursorPosition.Y : SHORT(info.dwCursorPosition.Y - 1);
    std::wstring shown;
    std::vector<wchar_t> row(size_t(info.dwSize.X));
    for (SHORT y = start.Y; y <= last; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(screen, row.data(), DWORD(row.size()), COORD{0, y}, &read))
            return fail(L"the screen could not be read");
        std::wstring line(row.data(), read);
        line.erase(line.find_last_not_of(L' ') + 1);
        shown += line + L"\n";
    }
    writeOut(shown + L"exit " + std::to_wstring(status) + L"\n");
    return 0;
}
