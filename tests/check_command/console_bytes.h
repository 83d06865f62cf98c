#pragma once

#include <QByteArray>
#include <QString>

// What oskel_check should write for `text`: UTF-8 on Linux; on Windows in the code page of the
// console the program runs in (characters it lacks as the system writes them), so that the
// lines can be compared byte for byte wherever the test runs.
QByteArray consoleBytes(const QString& text);
