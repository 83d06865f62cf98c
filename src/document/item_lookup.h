#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ui {
class DazezerAv;
class MessageBoxes;
class OriginalArea;
} // namespace ui

namespace document {

// アイテムへ移動: an item named by what the user types, gone to as a pick would.

// The item list's rows as the completion offers them, one per row of the list: the id, a space
// and the name ("501 赤ポーション").
QStringList itemChoices(const ui::DazezerAv& form);

// The row of the item list that `typed` names, or -1: an id of List1, an item header of List1B
// ("item 501", letters in any case), a name of List1A (the first row of that name), or one of
// itemChoices(). Blanks around it do not count.
int itemRowFor(const ui::DazezerAv& form, QStringView typed);

enum class GoneToItem { Located, PickedWithoutBlock, Nothing };

// Goes to the item of `row`. An item whose header the original area holds is picked, which
// locates its header as a click on its row does. Of one the area does not hold, "アイテム確認"
// says so and offers to pick it, so that the panel can write its first block.
GoneToItem goToItem(ui::DazezerAv& form, const ui::OriginalArea& area, ui::MessageBoxes& messages,
                    int row);

// The "アイテム確認" for a text that names no item.
void tellNoSuchItem(ui::MessageBoxes& messages, const QString& typed);

} // namespace document
