#pragma once

#include "data/failure.h"

#include <QList>
#include <QString>

#include <optional>

namespace ui {
class DazezerAv;
}

namespace data {

// Start-up: puts the cancel rows into both sets' skill pickers and keyword lists, then a row
// per record of skillnametable.dat (keyword to List2A_SKILL / List2B_SKILL, label to
// Combo2A_SKILL / Combo2B_SKILL).
std::optional<Failure> readSkillTable(const QString& programFolder, ui::DazezerAv& form);

// The same in two halves: reading the file touches no control and may run on any thread;
// filling puts the cancel rows and the records read (up to a failure) into the form.
struct SkillRecord {
    QString keyword;
    QString label;
};
struct SkillTable {
    QList<SkillRecord> records;
    std::optional<Failure> failure;
};
SkillTable parseSkillTable(const QString& programFolder);
void fillSkillRows(const SkillTable& table, ui::DazezerAv& form);

} // namespace data
