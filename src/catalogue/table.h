#pragma once

#include "catalogue/effect_code.h"

#include <QList>
#include <QString>
#include <optional>

namespace catalogue {

// One row of a catalogue table: the Japanese label the user picks and the script keyword
// written for it. They belong together by row number alone: several rows share a keyword and
// two tables share labels, so nothing ever looks a row up by its text.
struct Row {
    QString label;
    QString keyword;
};

// Rows numbered from 0; row 0 is the cancel row with the empty keyword.
using Table = QList<Row>;

// The constant tables. They never change while the editor runs.
const Table& eventTable();
const Table& categoryTable();

// EP … ETC. The skills are not built in: they come from the skill name table file, so for
// SKILL this gives an empty table.
const Table& effectTable(EffectCode code);

// The effect code whose picker a category row offers; none for the cancel row, for -1 and for
// anything outside the table.
std::optional<EffectCode> effectCodeOf(int categoryRow);

} // namespace catalogue
