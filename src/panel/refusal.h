#pragma once

#include "catalogue/category.h"

#include <QStringList>

namespace panel {

// When the settings warning of a refusal appears: before the category picker moves on, or once
// the set already shows the replacement row.
enum class WarningTime { BeforeMove, AfterMove };

// A category that the script language has no form for in that place: the settings warning and
// the neighbouring row the category picker moves to instead.
struct Refusal {
    catalogue::Category category;
    bool equipEventsOnly; // only under 装備時 and 装備解除時
    bool secondSetOnly;
    WarningTime warning;
    QStringList lines;
    catalogue::Category replacement;
};

// The refusal for a category chosen in a set under an event, or nullptr when it is accepted.
// No replacement row is itself refused.
const Refusal* findRefusal(int setNumber, int eventRow, int categoryRow);

} // namespace panel
