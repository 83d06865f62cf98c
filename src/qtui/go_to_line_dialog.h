#pragma once

#include <QDialog>

class QSpinBox;

namespace qtui {

// Asks for a line number from 1 to the last line, the caret's line filled in.
class GoToLineDialog : public QDialog {
    Q_OBJECT

public:
    GoToLineDialog(int current, int last, QWidget* parent);

    int lineNumber() const;

private:
    QSpinBox* m_number = nullptr;
};

} // namespace qtui
