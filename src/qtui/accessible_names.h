#pragma once

#include <QHash>
#include <QString>

class QWidget;

namespace ui {
class DazezerAv;
}

namespace qtui {

// Gives every control that a screen reader lands on the name a sighted user reads beside it,
// and, where messages name it by its colour ("青枠"), that colour word as its description.
// Without a name Qt names a control after the frame around it ("Frame1"). The value boxes'
// names follow their value labels as the category changes them.
void nameForScreenReaders(const QHash<QString, QWidget*>& widgets, ui::DazezerAv& form);

} // namespace qtui
