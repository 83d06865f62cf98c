#pragma once

#include <QObject>

namespace ui {
class DazezerAv;
class MessageBoxes;
} // namespace ui

namespace script {

// The generate operation, the Click of Command2: checks the choices of the item list, the
// event and set 1, and either writes the event block over the whole test area or shows the
// refusal that names the first missing choice and changes nothing.
class Generator : public QObject {
    Q_OBJECT

public:
    Generator(ui::DazezerAv& form, ui::MessageBoxes& messages, QObject* parent = nullptr);

    // True when it wrote the block; false after a refusal message.
    bool generate();

private:
    ui::DazezerAv& m_form;
    ui::MessageBoxes& m_messages;
};

} // namespace script
