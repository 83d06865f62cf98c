/*
 * Turns the area's modified flag, the user's answer and the save's result into one yes or no for
 * closing.
 */
#include "app/close_guard.h"

#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

using namespace Qt::StringLiterals;

namespace app {

bool confirmClose(const ui::OriginalArea& area, ui::MessageBoxes& messages,
                  const std::function<bool()>& save)
{
    if (!area.isModified())
        return true;
    const ui::Message question{
        .prompt = ui::texts::joinLines({
            u"オリジナルエリアの編集内容が保存されていません"_s,
            u"上書き保存してから終了しますか？"_s,
        }),
        .title = u"終了確認"_s,
        .icon = ui::MessageIcon::Exclamation,
        .buttons = ui::MessageButtons::YesNoCancel,
        // Enter keeps the work: it saves before closing.
        .defaultAnswer = ui::MessageAnswer::Yes,
    };
    switch (messages.show(question)) {
    case ui::MessageAnswer::Yes:
        // The editor's callback also returns false while its worker is still writing, and closes
        // the window after that succeeds.
        return save();
    case ui::MessageAnswer::No:
        return true;
    // Any answer but Yes or No keeps the window and the edits.
    default:
        return false;
    }
}

} // namespace app
