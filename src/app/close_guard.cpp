#include "app/close_guard.h"

#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

namespace app {

bool confirmClose(const ui::OriginalArea& area, ui::MessageBoxes& messages,
                  const std::function<bool()>& save)
{
    if (!area.isModified())
        return true;
    ui::Message question;
    question.title = u"終了確認"_s;
    question.icon = ui::MessageIcon::Exclamation;
    question.buttons = ui::MessageButtons::YesNoCancel;
    // Enter keeps the work: it saves before closing.
    question.defaultAnswer = ui::MessageAnswer::Yes;
    question.prompt = ui::texts::joinLines({
        u"オリジナルエリアの編集内容が保存されていません"_s,
        u"上書き保存してから終了しますか？"_s,
    });
    switch (messages.show(question)) {
    case ui::MessageAnswer::Yes:
        return save();
    case ui::MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

} // namespace app
