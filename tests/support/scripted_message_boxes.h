#pragma once

#include "ui/message_boxes.h"

#include <QList>
#include <functional>

// Message boxes for tests: records every box shown and answers from a queue (the box's default
// answer when the queue is empty). `onShow` runs while the box is "on the screen", so a test
// can look at the form at that moment.
class ScriptedMessageBoxes : public ui::MessageBoxes {
public:
    ui::MessageAnswer show(const ui::Message& message) override
    {
        shown.append(message);
        if (onShow)
            onShow(message);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return message.defaultAnswer;
    }

    QList<ui::Message> shown;
    QList<ui::MessageAnswer> answers;
    std::function<void(const ui::Message&)> onShow;
};
