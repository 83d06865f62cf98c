/*
 * Encodes text as UTF-8 without looking at the terminal's locale.
 */
#include "oskel_check/console_text.h"

namespace oskelcheck {

QByteArray consoleBytes(const QString& text)
{
    return text.toUtf8();
}

} // namespace oskelcheck
