#include "check/finding_extent.h"

namespace check {

namespace {

// Bytes of the UTF-8 character that starts with `lead`.
qsizetype characterBytes(uchar lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    return lead < 0xF0 ? 3 : 4;
}

// The byte of `line` at which column `column` (from 1, in UTF-16 units) stands.
qsizetype byteOfColumn(QByteArrayView line, int column)
{
    qsizetype at = 0;
    for (int units = 1; units < column && at < line.size();) {
        const qsizetype bytes = characterBytes(uchar(line[at]));
        units += bytes == 4 ? 2 : 1;
        at += bytes;
    }
    return qMin(at, line.size());
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

Extent findingExtent(const Finding& finding, QByteArrayView line)
{
    const qsizetype start = byteOfColumn(line, finding.column);
    if (start >= line.size())
        return {start, start};
    const QByteArrayView rest = line.sliced(start);
    const QByteArray subject = finding.subject().toUtf8();
    qsizetype length = 0;
    switch (finding.kind) {
    case Kind::UnclosedComment:
        length = rest.startsWith("/*") ? 2 : 0;
        break;
    case Kind::MissingReturn: {
        // The column is the header's "event"; its name follows, then the colon.
        const qsizetype name = subject.isEmpty() ? -1 : rest.indexOf(subject);
        if (name >= 0) {
            length = name + subject.size();
            if (length < rest.size() && rest[length] == ':')
                ++length;
        }
        break;
    }
    case Kind::OutsideBlock:
        length = rest.size();
        while (length > 0 && isBlank(rest[length - 1]))
            --length;
        break;
    default:
        if (!subject.isEmpty() && rest.startsWith(subject))
            length = subject.size();
        break;
    }
    // A byte that is no character, or a subject spelt otherwise in the text: its first
    // character at least.
    if (length == 0)
        length = qMin(characterBytes(uchar(rest[0])), rest.size());
    return {start, start + length};
}

int endColumn(const Finding& finding, QByteArrayView line)
{
    const Extent extent = findingExtent(finding, line);
    int column = finding.column;
    for (qsizetype at = extent.start; at < extent.end;) {
        const qsizetype bytes = characterBytes(uchar(line[at]));
        column += bytes == 4 ? 2 : 1;
        at += bytes;
    }
    return column;
}

} // namespace check
