/*
 * Adds a caption to a control, announced through the inherited changed() signal when setCaption()
 * is given a different text.
 */
#pragma once

#include "ui/control.h"

namespace ui {

class Label : public Control {
    Q_OBJECT

public:
    explicit Label(const QString& name, const QString& caption = QString(),
                   QObject* parent = nullptr);

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

private:
    QString m_caption;
};

} // namespace ui
