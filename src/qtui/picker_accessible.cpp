/*
 * Gives Qt's accessibility layer its own interface for each non-editable QComboBox. install()
 * registers create() as a factory; Qt then calls it with a class name and an object, and a null
 * answer leaves that object to other factories. Names, values and states are read from the live
 * widget at each query, so nothing here has to be kept in step with it.
 */
#include "qtui/picker_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace qtui {

PickerAccessible::PickerAccessible(QComboBox* picker)
    : QAccessibleWidget(picker, QAccessible::ComboBox)
{
}

void PickerAccessible::install()
{
    // The initializer of a static local runs once, so calling install() again adds no second
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* PickerAccessible::create(const QString& className, QObject* object)
{
    // Qt asks again with the name of each base class, so a subclass of QComboBox arrives here
    // under this name too. The cast below relies on this test.
    if (className != QLatin1StringView(QComboBox::staticMetaObject.className()) || !object ||
        !object->isWidgetType())
        return nullptr;
    auto* picker = static_cast<QComboBox*>(object);
    return picker->isEditable() ? nullptr : new PickerAccessible(picker);
}

QComboBox* PickerAccessible::picker() const
{
    return static_cast<QComboBox*>(widget());
}

QString PickerAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // A picker that nobody named is heard by its row, as Qt does it.
        const QString name = widget()->accessibleName();
        if (!name.isEmpty())
            return name;
        if (!picker()->currentText().isEmpty())
            return picker()->currentText();
        return QAccessibleWidget::text(t);
    }
    case QAccessible::Value:
        return picker()->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State PickerAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.hasPopup = true;
    state.expanded = picker()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

// The list that opens is the picker's one child, as in Qt's own interface, so that its rows
// can be read while it is open.
int PickerAccessible::childCount() const
{
    return 1;
}

QAccessibleInterface* PickerAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(picker()->view()) : nullptr;
}

int PickerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Compared by the object behind the interface, not by interface pointer; anything but the list
    // view, null included, gives -1.
    return child && child->object() == picker()->view() ? 0 : -1;
}

QStringList PickerAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void PickerAccessible::doAction(const QString& actionName)
{
    // Both actions toggle: with the list open they close it, otherwise they open it. Other names
    // go to the base class.
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (picker()->view()->isVisible())
            picker()->hidePopup();
        else
            picker()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace qtui
