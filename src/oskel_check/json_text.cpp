/*
 * Writes text as a JSON string literal in one pass, copying whole the stretches between characters
 * that need an escape and leaving everything else, non-ASCII included, as it stands.
 */
#include "oskel_check/json_text.h"

namespace oskelcheck {

void appendJsonString(QString& out, QStringView text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out.append(u'"');
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out.append(text.sliced(run, i - run));
        run = i + 1;
        switch (c) {
        case u'"':
            out.append(u"\\\"");
            break;
        case u'\\':
            out.append(u"\\\\");
            break;
        case u'\n':
            out.append(u"\\n");
            break;
        case u'\r':
            out.append(u"\\r");
            break;
        case u'\t':
            out.append(u"\\t");
            break;
        default:
            out.append(u"\\u00").append(QChar(kHex[c >> 4])).append(QChar(kHex[c & 0xF]));
            break;
        }
    }
    out.append(text.sliced(run)).append(u'"');
}

} // namespace oskelcheck
