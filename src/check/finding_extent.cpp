#include "check/finding_extent.h"

#include <algorithm>
#include <cstring>
#include <numeric>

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

QList<Extent> findingExtents(const QList<Finding>& findings, QByteArrayView text)
{
    QList<Extent> extents(findings.size());
    QList<qsizetype> byLine(findings.size());
    std::iota(byLine.begin(), byLine.end(), 0);
    std::stable_sort(byLine.begin(), byLine.end(), [&findings](qsizetype a, qsizetype b) {
        return findings[a].line < findings[b].line;
    });
    int line = 1;
    qsizetype start = 0;
    // Where the line from `from` ends, before its line end; the text's end for its last line.
    const auto endOfLine = [text](qsizetype from) {
        const char* begin = text.data() + from;
        const void* lf = std::memchr(begin, '\n', size_t(text.size() - from));
        const qsizetype lfAt = lf ? static_cast<const char*>(lf) - text.data() : text.size();
        const void* cr = std::memchr(begin, '\r', size_t(lfAt - from));
        return cr ? static_cast<const char*>(cr) - text.data() : lfAt;
    };
    qsizetype end = endOfLine(0);
    for (const qsizetype index : byLine) {
        const Finding& finding = findings[index];
        while (line < finding.line && end < text.size()) {
            start =
                end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
            end = endOfLine(start);
            ++line;
        }
        if (line != finding.line)
            continue;
        const Extent onLine = findingExtent(finding, text.sliced(start, end - start));
        extents[index] = {start + onLine.start, start + onLine.end};
    }
    return extents;
}

} // namespace check
