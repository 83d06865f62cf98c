#pragma once

#include "ui/control.h"

namespace ui {

// A command button or a menu entry: something the user presses, raising its Click.
class CommandButton : public Control {
    Q_OBJECT

public:
    explicit CommandButton(const QString& name, const QString& caption = QString(),
                           QObject* parent = nullptr);

    const QString& caption() const { return m_caption; }

    void click() { emit clicked(); }

signals:
    void clicked();

private:
    QString m_caption;
};

} // namespace ui
