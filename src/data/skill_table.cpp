#include "data/skill_table.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/skill_field_reader.h"
#include "ui/dazezer_av.h"

namespace data {

namespace {

using catalogue::EffectCode;

void addSkillRow(ui::DazezerAv& form, const QString& keyword, const QString& label)
{
    for (int set : {1, 2}) {
        form.set(set).keywordList(EffectCode::SKILL).addRow(keyword);
        form.set(set).picker(EffectCode::SKILL).addRow(label);
    }
}

} // namespace

SkillTable parseSkillTable(const QString& programFolder)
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

void fillSkillRows(const SkillTable& table, ui::DazezerAv& form)
{
    addSkillRow(form, QString(), u"取消"_s);
    for (const SkillRecord& record : table.records)
        addSkillRow(form, record.keyword, record.label);
}

std::optional<Failure> readSkillTable(const QString& programFolder, ui::DazezerAv& form)
{
    const SkillTable table = parseSkillTable(programFolder);
    fillSkillRows(table, form);
    return table.failure;
}

} // namespace data
