/*
 * Writes text to a C stream as UTF-8, the same bytes for a person and for a program.
 */
#include "oskel_check/console_text.h"

namespace oskelcheck {

void writeText(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void writeUtf8Text(std::FILE* stream, const QString& text)
{
    writeText(stream, text);
}

} // namespace oskelcheck
