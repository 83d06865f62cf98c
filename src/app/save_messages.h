#pragma once

#include "ui/message_boxes.h"

#include <functional>

namespace app {

// The message boxes of a save. While one of them asks (保存確認, 上書き確認) or tells
// (保存エラー), nothing is being written: the title's note goes when the box opens, and comes
// back only with a Yes, with which the save goes on to write.
class SaveMessages : public ui::MessageBoxes {
public:
    // `showNote(true)` puts the note into the title, `showNote(false)` takes it away.
    SaveMessages(ui::MessageBoxes& boxes, std::function<void(bool shown)> showNote)
        : m_boxes(boxes), m_showNote(std::move(showNote))
    {
    }

    ui::MessageAnswer show(const ui::Message& message) override
    {
        m_showNote(false);
        const ui::MessageAnswer answer = m_boxes.show(message);
        if (answer == ui::MessageAnswer::Yes)
            m_showNote(true);
        return answer;
    }

private:
    ui::MessageBoxes& m_boxes;
    std::function<void(bool shown)> m_showNote;
};

} // namespace app
