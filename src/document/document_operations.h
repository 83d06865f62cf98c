#pragma once

#include <QObject>

namespace ui {
class Clipboard;
class DazezerAv;
class MessageBoxes;
class OriginalArea;
} // namespace ui

namespace script {
class Generator;
}

namespace document {

// The operations on the original area and the test area: locating the picked item (the Clicks
// of List1A and List1B), keeping the stored text length (every change of the original area),
// appending the generated block (Command1), and clearing and copying the test area (Command3,
// Command4).
class DocumentOperations : public QObject {
    Q_OBJECT

public:
    DocumentOperations(ui::DazezerAv& form, ui::OriginalArea& area, ui::Clipboard& clipboard,
                       ui::MessageBoxes& messages, script::Generator& generator,
                       QObject* parent = nullptr);

    // The length of the original area's text at its last change: the end-of-text caret position.
    int storedTextLength() const { return m_storedTextLength; }

private:
    void pickItem();
    void locate();
    void append();
    void clearTestArea();
    void copyTestArea();
    void caretToEnd();
    void keysToItemList();

    ui::DazezerAv& m_form;
    ui::OriginalArea& m_area;
    ui::Clipboard& m_clipboard;
    ui::MessageBoxes& m_messages;
    script::Generator& m_generator;
    int m_storedTextLength = 0;
};

} // namespace document
