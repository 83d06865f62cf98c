/*
 * Turns the loaded skill and item data into rows of parallel lists: each record is appended once
 * to every list of its group, so one row number stands for the same record in all of them.
 */
#include "panel/file_rows.h"

#include "data/item_files.h"
#include "data/skill_table.h"
#include "ui/dazezer_av.h"

using namespace Qt::StringLiterals;

namespace panel {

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

void fillSkillRows(const data::SkillTable& table, ui::DazezerAv& form)
{
    // Added before the loop with an empty keyword, so in lists that start empty it takes row 0 and
    // the first record row 1.
    addSkillRow(form, QString(), u"取消"_s);
    for (const data::SkillRecord& record : table.records)
        addSkillRow(form, record.keyword, record.label);
}

void fillItemRows(const data::ItemList& list, ui::DazezerAv& form)
{
    for (const data::ItemLine& item : list.items) {
        form.List1B.addRow(u"item "_s + item.id);
        form.List1.addRow(item.id);
        form.List1A.addRow(item.name);
    }
}

} // namespace panel
