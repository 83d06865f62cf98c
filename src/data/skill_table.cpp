#include "data/skill_table.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/skill_field_reader.h"

namespace data {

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
            table.failure = Failure{FailureCode::RecordCut, kSkillTableFile};
            return table;
        }
        table.records.append({std::move(*keyword), std::move(*label)});
    }
    return table;
}

} // namespace data
