#pragma once

#include "data/failure.h"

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

} // namespace data
