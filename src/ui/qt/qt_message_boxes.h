#pragma once

#include "ui/message_boxes.h"

class QMessageBox;
class QWidget;

namespace qtui {

// Modal message boxes over the main window, with Japanese buttons, and Ctrl+C copying the
// box's title and text the way Windows users expect.
class QtMessageBoxes : public ui::MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr);

    ui::MessageAnswer show(const ui::Message& message) override;

    // The text Ctrl+C puts on the clipboard for a box with this title, prompt and buttons.
    static QString copyText(const QString& title, const QString& prompt,
                            const QStringList& buttonCaptions);

private:
    QWidget* m_parent;
};

} // namespace qtui
