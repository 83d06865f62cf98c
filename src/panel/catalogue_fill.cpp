#include "panel/catalogue_fill.h"

#include "catalogue/table.h"
#include "ui/dazezer_av.h"

namespace panel {

namespace {

using catalogue::EffectCode;

// Setting -1 on a control that has no selection yet raises nothing, so the fill runs without a
// single Click.
void fillPair(const catalogue::Table& table, ui::ListControl& picker, ui::ListControl& keywords)
{
    for (const catalogue::Row& row : table)
        picker.addRow(row.label);
    picker.setSelectedRow(-1);
    for (const catalogue::Row& row : table)
        keywords.addRow(row.keyword);
    keywords.setSelectedRow(-1);
}

void fillSet(ui::EditSet& set)
{
    for (EffectCode code : catalogue::kEffectCodes) {
        if (code == EffectCode::SKILL)
            continue;
        fillPair(catalogue::effectTable(code), set.picker(code), set.keywordList(code));
    }
    fillPair(catalogue::categoryTable(), set.categoryPicker(), set.categoryKeywords());
}

} // namespace

void fillCatalogue(ui::DazezerAv& form)
{
    fillPair(catalogue::eventTable(), form.Combo2A, form.List2A);
    fillSet(form.set(1));
    fillSet(form.set(2));
}

} // namespace panel
