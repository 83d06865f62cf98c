#include "data/skill_table.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/skill_field_reader.h"

namespace data {

namespace {

// The line, from 1, of positions asked in increasing order; CR LF, a lone CR and a lone LF each
// end a line, as they do for the field reader.
class LineCounter {
public:
    explicit LineCounter(const QString& text) : m_text(text) {}

    int lineAt(qsizetype position)
    {
        for (; m_position < position; ++m_position) {
            const QChar c = m_text[m_position];
            if (c == u'\n' || (c == u'\r' && (m_position + 1 >= m_text.size() ||
                                              m_text[m_position + 1] != u'\n')))
                ++m_line;
        }
        return m_line;
    }

private:
    const QString& m_text;
    qsizetype m_position = 0;
    int m_line = 1;
};

// Where a table that ends inside a record went wrong. Records are not bound to lines, so its end
// alone does not tell; but a table is written a record to a line. From the last record that
// starts a line of its own to the end, no line ends between two records any more: that record's
// line has a field too few or too many. It is named exactly when every line before it ended
// between two records and no quoted field runs on from it into the next line; otherwise the
// table is not written a record to a line, and the fault lies only near it.
Failure recordCut(const QString& text)
{
    SkillFieldReader fields(text);
    LineCounter lines(text);
    int lastStart = 1;
    bool splitSinceLastStart = false;
    bool splitBefore = false;
    bool lastStartRunsOn = false;
    int previousEnd = 0;
    for (qsizetype field = 0; !fields.atEnd(); ++field) {
        const int start = lines.lineAt(fields.position());
        const bool newLine = start > previousEnd;
        if (field % 3 == 0 && newLine) {
            splitBefore |= splitSinceLastStart;
            lastStart = start;
            splitSinceLastStart = false;
            lastStartRunsOn = false;
        } else if (newLine) {
            splitSinceLastStart = true;
        }
        fields.next();
        // The field ends just before the comma or line end that the reader stepped over, or at
        // the end of the text.
        const qsizetype after = fields.position();
        const bool stepped = after > 0 && (text[after - 1] == u',' || text[after - 1] == u'\r' ||
                                           text[after - 1] == u'\n');
        previousEnd = lines.lineAt(stepped ? after - 1 : after);
        lastStartRunsOn |= start == lastStart && previousEnd > start;
    }
    return Failure{FailureCode::RecordCut, kSkillTableFile, lastStart,
                   splitBefore || lastStartRunsOn};
}

} // namespace

SkillTable readSkillTable(const QString& programFolder)
{
    SkillTable table;
    QByteArray bytes;
    if ((table.failure = readDataFile(programFolder, kSkillTableFile, bytes)))
        return table;
    const QString text = decodeCp932ForDisplay(bytes);
    SkillFieldReader fields(text);
    while (!fields.atEnd()) {
        std::optional<QString> keyword = fields.next();
        std::optional<QString> label = fields.next();
        // The third field belongs to the record but nothing uses it; it still has to be there.
        const std::optional<QString> third = fields.next();
        if (!keyword || !label || !third) {
            table.failure = recordCut(text);
            return table;
        }
        table.records.append({std::move(*keyword), std::move(*label)});
    }
    return table;
}

} // namespace data
