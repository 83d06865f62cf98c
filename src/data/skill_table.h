#pragma once

#include "data/failure.h"

#include <QList>
#include <QString>

#include <optional>

namespace data {

// One record of skillnametable.dat: the keyword the script is written with, and the label the
// skill pickers show.
struct SkillRecord {
    QString keyword;
    QString label;
};
struct SkillTable {
    QList<SkillRecord> records;
    std::optional<Failure> failure;
};
// Reads skillnametable.dat: its records, up to a record cut short. Touches no control and may run
// on any thread.
SkillTable readSkillTable(const QString& programFolder);

} // namespace data
