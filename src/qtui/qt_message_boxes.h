#pragma once

#include "ui/message_boxes.h"

class QFont;
class QLabel;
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

    // The prompt as a box shows it: one line of the label for each line of the prompt, and a
    // line wider than `width` folded into several that are not. `widest` receives the width of
    // the widest line shown.
    static QString shownPrompt(const QString& prompt, const QFont& font, int width,
                               int* widest = nullptr);

    // The prompt of a box shown here as it was given, before any line of it was folded.
    static QString prompt(const QMessageBox& box);

    // The label that shows a box's prompt. Qt gives it no API, only a name of its own that it
    // may change; this is the one place that relies on that name, and its test says so loudly
    // when it no longer holds.
    static QLabel* promptLabel(const QMessageBox& box);

private:
    QWidget* m_parent;
};

} // namespace qtui
