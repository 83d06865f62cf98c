/*
 * Gives expected console text as UTF-8, whatever locale is set.
 */
#include "check_command/console_bytes.h"

QByteArray consoleBytes(const QString& text)
{
    return text.toUtf8();
}
