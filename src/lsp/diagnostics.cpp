/*
 * Turns the findings of a check into the JSON params of a diagnostics notification, written piece
 * by piece into one byte array. The findings are walked once in their order: a cursor fetches the
 * line of each, the extent is found within that line, and its byte offsets become character
 * positions in the client's encoding. Notes beyond a limit per kind are counted instead of
 * written, and a closing entry for each such kind tells how many were left out.
 */
#include "lsp/diagnostics.h"

#include "check/finding_extent.h"

#include <array>

using namespace Qt::StringLiterals;

namespace lsp {

namespace {

// The protocol's severities: 1 error, 2 warning, 3 information.
int severityNumber(check::Severity severity)
{
    switch (severity) {
    case check::Severity::Error:
        return 1;
    case check::Severity::Warning:
        return 2;
    case check::Severity::Note:
        break;
    }
    return 3;
}

// Walks the text's lines forward, as the findings come in the order of the text.
class LineCursor {
public:
    explicit LineCursor(QByteArrayView text) : m_text(text) {}

    // Line `number` (from 1) without its line end.
    QByteArrayView line(int number)
    {
        if (number < m_number) {
            m_number = 1;
            m_start = 0;
        }
        while (m_number < number && m_start < m_text.size()) {
            m_start = nextStart(m_start);
            ++m_number;
        }
        if (m_number < number)
            return {};
        qsizetype end = m_start;
        while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
            ++end;
        return m_text.sliced(m_start, end - m_start);
    }

private:
    qsizetype nextStart(qsizetype start) const
    {
        const char* data = m_text.data();
        for (qsizetype i = start; i < m_text.size(); ++i) {
            if (data[i] == '\n')
                return i + 1;
            // A pair of \r\n is one line end: in "a\r\nb" the next line starts at 3, not at 2,
            // which would count an empty line between.
            if (data[i] == '\r')
                return i + 1 < m_text.size() && data[i + 1] == '\n' ? i + 2 : i + 1;
        }
        return m_text.size();
    }

    QByteArrayView m_text;
    int m_number = 1;
    qsizetype m_start = 0;
};

void appendPosition(QByteArray& out, int line, qint64 character)
{
    out.append("{\"line\":").append(QByteArray::number(line));
    out.append(",\"character\":").append(QByteArray::number(character)).append('}');
}

} // namespace

void appendJsonString(QByteArray& out, QByteArrayView utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.append('"');
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Unsigned, so that the bytes of multi-byte characters, 0x80 and up, pass the test below
        // and are copied unchanged.
        const uchar c = uchar(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Copies the pending stretch of plain bytes in one go; the next one starts after the
        // escaped byte.
        out.append(utf8.sliced(run, i - run));
        run = i + 1;
        if (c == '"' || c == '\\') {
            out.append('\\').append(char(c));
        } else if (c == '\n') {
            out.append("\\n");
        } else if (c == '\r') {
            out.append("\\r");
        } else if (c == '\t') {
            out.append("\\t");
        } else {
            const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(escape, sizeof escape);
        }
    }
    out.append(utf8.sliced(run)).append('"');
}

QByteArray diagnosticsParams(const QString& uri, qint64 version, QByteArrayView text,
                             const QList<check::Finding>& findings, check::Language language,
                             PositionEncoding encoding)
{
    QByteArray out;
    out.append("{\"uri\":");
    appendJsonString(out, uri.toUtf8());
    out.append(",\"version\":").append(QByteArray::number(version));
    out.append(",\"diagnostics\":[");
    LineCursor lines(text);
    bool first = true;
    const auto append = [&](const check::Finding& finding, const QString& message) {
        const QByteArrayView line = lines.line(finding.line);
        const check::Extent extent = check::findingExtent(finding, line);
        // Findings count lines from 1, the protocol from 0.
        const int lineIndex = qMax(0, finding.line - 1);
        if (!first)
            out.append(',');
        first = false;
        out.append("{\"range\":{\"start\":");
        appendPosition(out, lineIndex, TextDocument::characterOf(line, extent.start, encoding));
        out.append(",\"end\":");
        appendPosition(out, lineIndex, TextDocument::characterOf(line, extent.end, encoding));
        out.append("},\"severity\":")
            .append(QByteArray::number(severityNumber(check::severityOf(finding.kind))));
        out.append(",\"code\":");
        const QLatin1StringView kind = check::kindName(finding.kind);
        appendJsonString(out, QByteArrayView(kind.data(), kind.size()));
        out.append(",\"source\":\"oskel_check\",\"message\":");
        appendJsonString(out, message.toUtf8());
        out.append('}');
    };
    // The notes of each kind, counted, and the first of those folded.
    constexpr size_t kKinds = size_t(check::Kind::SecondCode) + 1;
    // Indexed by the kind's value: a kind numbered above SecondCode would write past the end of
    // both arrays.
    std::array<int, kKinds> notes{};
    std::array<qsizetype, kKinds> firstFolded{};
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const check::Finding& finding = findings[i];
        if (check::severityOf(finding.kind) == check::Severity::Note) {
            const int count = ++notes[size_t(finding.kind)];
            // True once per kind, at the first note over the limit, whose place the closing entry
            // takes.
            if (count == kNotesPublished + 1)
                firstFolded[size_t(finding.kind)] = i;
            if (count > kNotesPublished)
                continue;
        }
        append(finding, check::message(finding, language));
    }
    // Where the first note left out stands, in the order of the kinds.
    for (size_t kind = 0; kind < kKinds; ++kind) {
        // Zero or negative for a kind within the limit; kinds that are not notes stay at a count
        // of 0. Were the limit 100, 130 notes would give 30.
        const int folded = notes[kind] - kNotesPublished;
        if (folded > 0)
            append(
                findings[firstFolded[kind]],
                language == check::Language::Japanese
                    ? u"同じ種類の情報が他に %1 件あります (oskel_check --all で全て表示します)"_s
                          .arg(folded)
                    : u"%1 more like this (oskel_check --all shows them)"_s.arg(folded));
    }
    // Without findings the list is an empty array, which has the client clear what it showed for
    // the document.
    out.append("]}");
    return out;
}

} // namespace lsp
