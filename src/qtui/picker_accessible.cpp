#include "qtui/picker_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace qtui {

PickerAccessible::PickerAccessible(QComboBox* picker)
    : QAccessibleWidget(picker, QAccessible::ComboBox), m_told(picker->currentText())
{
    followChosenRow();
    m_following = QObject::connect(picker, &QComboBox::currentIndexChanged, picker, [this] {
        // Told of the picker the user works in; the rows that a choice resets in other pickers
        // are theirs to read when the user gets there, and their lists select the chosen row
        // when a reader asks for them (child()): a selection there is an event of its own for
        // a reader, and the start-up's fill of every picker would send hundreds.
        const QString now = this->picker()->currentText();
        if (now == m_told || !this->picker()->hasFocus()) {
            m_told = now;
            return;
        }
        followChosenRow();
        QAccessibleTextUpdateEvent told(this->picker(), 0, m_told, now);
        m_told = now;
        QAccessible::updateAccessibility(&told);
    });
}

PickerAccessible::~PickerAccessible()
{
    QObject::disconnect(m_following);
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

// The list selects its row only when it opens; a reader asks which row is chosen while it is
// closed too. Selected, not made current: a current row of the list would be taken for the
// focus.
void PickerAccessible::followChosenRow()
{
    QAbstractItemView* view = picker()->view();
    QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    if (!selection || view->isVisible())
        return;
    const QModelIndex chosen =
        picker()->model()->index(picker()->currentIndex(), picker()->modelColumn());
    if (!chosen.isValid())
        selection->clearSelection();
    else if (!selection->isSelected(chosen) || selection->selectedIndexes().size() != 1)
        selection->select(chosen, QItemSelectionModel::ClearAndSelect);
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
    state.readOnly = true;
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
    if (index != 0)
        return nullptr;
    const_cast<PickerAccessible*>(this)->followChosenRow();
    return QAccessible::queryAccessibleInterface(picker()->view());
}

int PickerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Compared by the object behind the interface, not by interface pointer; anything but the list
    // view, null included, gives -1.
    return child && child->object() == picker()->view() ? 0 : -1;
}

void* PickerAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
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

void PickerAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

int PickerAccessible::selectionCount() const
{
    return 0;
}

void PickerAccessible::addSelection(int, int) {}

void PickerAccessible::removeSelection(int) {}

void PickerAccessible::setSelection(int, int, int) {}

int PickerAccessible::cursorPosition() const
{
    return 0;
}

void PickerAccessible::setCursorPosition(int) {}

QString PickerAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = picker()->currentText();
    if (startOffset < 0 || startOffset > shown.size())
        return QString();
    if (endOffset < 0 || endOffset > shown.size())
        endOffset = int(shown.size());
    return endOffset > startOffset ? shown.mid(startOffset, endOffset - startOffset) : QString();
}

int PickerAccessible::characterCount() const
{
    return int(picker()->currentText().size());
}

// Where the row's text is drawn in the closed picker, as the style lays it out.
QRect PickerAccessible::characterRect(int offset) const
{
    const QString shown = picker()->currentText();
    if (offset < 0 || offset >= shown.size())
        return QRect();
    QStyleOptionComboBox option;
    option.initFrom(picker());
    const QRect field = picker()->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, picker());
    const QFontMetrics metrics(picker()->font());
    const int x = field.left() + metrics.horizontalAdvance(shown.left(offset));
    const QRect local(x, field.top(), metrics.horizontalAdvance(shown.at(offset)), field.height());
    return local.translated(picker()->mapToGlobal(QPoint(0, 0)));
}

int PickerAccessible::offsetAtPoint(const QPoint& point) const
{
    for (int offset = 0; offset < characterCount(); ++offset)
        if (characterRect(offset).contains(point))
            return offset;
    return -1;
}

void PickerAccessible::scrollToSubstring(int, int) {}

QString PickerAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

} // namespace qtui
