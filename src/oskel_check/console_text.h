#pragma once

#include <QString>

#include <cstdio>

namespace oskelcheck {

// Writes the text to the stream as its reader reads it: UTF-8 on Linux. On Windows a console
// is given the characters themselves, and a file or a pipe the console's own code page (what a
// batch file's `> out.txt` and the console's own commands read it with).
void writeText(std::FILE* stream, const QString& text);

// The same for what a program reads (JSON, SARIF, a CI's annotation lines): UTF-8 whatever the
// console's code page, which a file or a pipe gets as it is; a console is still given the
// characters themselves.
void writeUtf8Text(std::FILE* stream, const QString& text);

} // namespace oskelcheck
