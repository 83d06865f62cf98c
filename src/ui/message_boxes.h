#pragma once

#include <QString>

namespace ui {

enum class MessageIcon { None, Information, Question, Exclamation, Error };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// One modal message box. An empty title shows the application title "DazezerAV".
struct Message {
    QString prompt; // lines joined by CR LF (texts::joinLines)
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // The button that Enter presses; for Ok boxes always Ok.
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
};

// Modal message boxes. Shows the box, waits for the user and returns the button pressed
// (closing the box without a button counts as its Cancel, or No, or Ok).
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer show(const Message& message) = 0;
};

} // namespace ui
