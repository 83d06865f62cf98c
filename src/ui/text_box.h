#pragma once

#include "ui/control.h"

namespace ui {

// A text box. The length limit is what the user may type (the window enforces it while typing);
// text set by code is taken as it is.
class TextBox : public Control {
    Q_OBJECT

public:
    explicit TextBox(const QString& name, int maxLength = 0, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    // 0: no limit.
    int maxLength() const { return m_maxLength; }

private:
    QString m_text;
    int m_maxLength = 0;
};

} // namespace ui
