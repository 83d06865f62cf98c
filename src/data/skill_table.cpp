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

// Where a table that ends inside a record went wrong. Records are not bound to lines, so the
// end alone says nothing of where: but a table is written a record to a line, and from the
// last record that starts a line of its own on, no line ends between records any more. The
// line it starts on holds fields that make no whole records: it is the line with a field too
// few or too many, exactly so when every line before it held whole records. Where lines
// before it ended inside a record too, or a quoted field runs on from it into the next line,
// the file is not written a record to a line, and the fault lies only somewhere near.
Failure recordCut(const QString& text)
{
    SkillFieldReader fields(text);
    LineCounter lines(text);
    int runLine = 1;
    bool runSplit = false;
    bool splitBefore = false;
    bool runFirstLineSpans = false;
    int previousEnd = 0;
    for (qsizetype field = 0; !fields.atEnd(); ++field) {
        const int start = lines.lineAt(fields.position());
        const bool newLine = start > previousEnd;
        if (field % 3 == 0 && newLine) {
            splitBefore |= runSplit;
            runLine = start;
            runSplit = false;
            runFirstLineSpans = false;
        } else if (newLine) {
            runSplit = true;
        }
        fields.next();
        // The field ends at the comma or line end just before where the next one is looked
        // for, or at the end of the text.
        const qsizetype after = fields.position();
        const bool ended =
            after > 0 && after <= text.size() &&
            (text[after - 1] == u',' || text[after - 1] == u'\r' || text[after - 1] == u'\n');
        previousEnd = lines.lineAt(ended ? after - 1 : after);
        if (start == runLine && previousEnd > start)
            runFirstLineSpans = true;
    }
    return Failure{FailureCode::RecordCut, kSkillTableFile, runLine,
                   splitBefore || runFirstLineSpans};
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
