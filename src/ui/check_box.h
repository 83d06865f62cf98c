#pragma once

#include "ui/control.h"

namespace ui {

// A checkbox: a caption and a ticked state. Only the user ticks the set checkboxes; the code
// ticks Check2A when the on-equip event is chosen. No Click is handled.
class CheckBox : public Control {
    Q_OBJECT

public:
    explicit CheckBox(const QString& name, QObject* parent = nullptr);

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    bool isTicked() const { return m_ticked; }
    void setTicked(bool ticked);

private:
    QString m_caption;
    bool m_ticked = false;
};

} // namespace ui
