#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace qtui {

// What a screen reader reads of a drop-down picker: its own name ("イベント", "セット#1 種別"),
// and the chosen row as its value, as its text and as the selected row of the list that opens,
// its one child. Qt's interface for a combo box on Linux gives the chosen row's text as the name
// too, so over AT-SPI every picker would be heard by its row alone; and a change of the row,
// which Qt tells as a change of that name, would be heard as the picker's name again. A change
// of the chosen row is told as a change of the text.
class PickerAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PickerAccessible(QComboBox* picker);
    ~PickerAccessible() override;

    // From now on every drop-down list (a combo box the user cannot type into) is read
    // through this interface. Before the first picker is built: Qt keeps the interface it
    // made first.
    static void install();
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The chosen row's text, read only, no caret and no selection of its own.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* picker() const;
    void followChosenRow();

    // The row's text as last told.
    QString m_told;
    // Qt may drop an interface while its picker lives on.
    QMetaObject::Connection m_following;
};

} // namespace qtui
