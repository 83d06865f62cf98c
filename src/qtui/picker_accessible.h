#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace qtui {

// What a screen reader reads of a drop-down picker: its own name ("イベント", "セット#1 種別")
// and the chosen row as its value. Qt's interface for a combo box on Linux gives the chosen
// row's text as the name too, so over AT-SPI every picker would be heard by its row alone.
class PickerAccessible : public QAccessibleWidget {
public:
    explicit PickerAccessible(QComboBox* picker);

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

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* picker() const;
};

} // namespace qtui
