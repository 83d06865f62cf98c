#pragma once

#include <QByteArray>
#include <QString>

namespace oskelcheck {

// The text as the console shows it: UTF-8 on Linux, the console's own code page on Windows.
QByteArray consoleBytes(const QString& text);

} // namespace oskelcheck
