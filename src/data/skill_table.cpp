#include "data/skill_table.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/skill_field_reader.h"

namespace data {

namespace {

// The line, from 1, of the character at `position`; CR LF, a lone CR and a lone LF each end a
// line, as they do for the field reader.
int lineAt(const QString& text, qsizetype position)
{
    int line = 1;
    for (qsizetype i = 0; i < position; ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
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
        const qsizetype recordStart = fields.position();
        std::optional<QString> keyword = fields.next();
        std::optional<QString> label = fields.next();
        // The third field belongs to the record but nothing uses it; it still has to be there.
        const std::optional<QString> third = fields.next();
        if (!keyword || !label || !third) {
            table.failure =
                Failure{FailureCode::RecordCut, kSkillTableFile, lineAt(text, recordStart)};
            return table;
        }
        table.records.append({std::move(*keyword), std::move(*label)});
    }
    return table;
}

} // namespace data
