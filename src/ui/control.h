#pragma once

#include <QObject>
#include <QString>

namespace ui {

// A control of the window as the editor's logic sees it: a name, a visible flag and an enabled
// flag. The window binds a widget to each control; the logic never touches a widget.
class Control : public QObject {
    Q_OBJECT

public:
    explicit Control(const QString& name, QObject* parent = nullptr);

    const QString& name() const { return m_name; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Asks the window to give the control the keyboard focus.
    void setFocus() { emit focusRequested(); }

signals:
    // Any change of what the control shows (flags, caption, text, ticked state, selected row).
    void changed();
    void focusRequested();

private:
    QString m_name;
    bool m_visible = true;
    bool m_enabled = true;
};

} // namespace ui
