#pragma once

#include <QString>

#include <cstdio>

namespace oskelcheck {

// Writes the text to the stream as its reader reads it: UTF-8 on Linux. On Windows a console
// is given the characters themselves, and a file or a pipe the console's own code page (what a
// batch file's `> out.txt` and the console's own commands read it with).
void writeText(std::FILE* stream, const QString& text);

} // namespace oskelcheck
