#pragma once

namespace data {
struct ItemList;
struct SkillTable;
} // namespace data

namespace ui {
class DazezerAv;
}

namespace panel {

// The rows start-up takes from the data files, beside those of the built-in tables
// (catalogue_fill.h).

// The cancel rows into both sets' skill pickers and keyword lists, then a row per record read
// (keyword to List2A_SKILL / List2B_SKILL, label to Combo2A_SKILL / Combo2B_SKILL).
void fillSkillRows(const data::SkillTable& table, ui::DazezerAv& form);

// A row per item read to List1A (item name), List1B (item header) and List1 (item id).
void fillItemRows(const data::ItemList& list, ui::DazezerAv& form);

} // namespace panel
