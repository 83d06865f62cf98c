#include "road/road_folder.h"
#include "road/window_driver.h"
#include "support/accessibility_switch.h"
#include "support/test_registry.h"

#include "qtui/main_window.h"

#include <QAccessible>
#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Heard {
    QAccessible::Event type;
    QString object;
    int child;
    QString inserted;
};

QList<Heard>& heard()
{
    static QList<Heard> events;
    return events;
}

void hear(QAccessibleEvent* event)
{
    const QObject* object = event->object();
    if (!object || !object->isWidgetType())
        return;
    QString inserted;
    if (event->type() == QAccessible::TextUpdated)
        inserted = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    heard().append({event->type(), object->objectName(), event->child(), inserted});
}

// The rows of the picker's list that a screen reader finds selected.
QStringList selectedRows(QAccessibleInterface* picker)
{
    QStringList rows;
    QAccessibleInterface* list = picker->child(0);
    for (int i = 0; list && i < list->childCount(); ++i)
        if (list->child(i)->state().selected)
            rows << list->child(i)->text(QAccessible::Name);
    return rows;
}

} // namespace

// What a screen reader is told of the pickers and the item list, read in process through Qt's
// accessibility layer: the layer that Qt's AT-SPI bridge and UI Automation both read from
// (tests/accessible/walk_panel.py reads the same over AT-SPI).
class PickerAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<RoadFolder>();
        m_editor = std::make_unique<app::Editor>(m_folder->path());
        m_driver = std::make_unique<WindowDriver>(*m_editor);
        m_driver->start();
        QVERIFY2(setAccessibilityActive(&m_editor->window(), true),
                 "Qt's accessibility could not be switched on for the test");
        QAccessible::installUpdateHandler(hear);
        heard().clear();
    }
    void cleanup()
    {
        QAccessible::installUpdateHandler(nullptr);
        setAccessibilityActive(&m_editor->window(), false);
        m_driver.reset();
        m_editor.reset();
        m_folder.reset();
        heard().clear();
    }

    // A pick by the mouse or by Down: the reader's focus goes to the picked row of the item
    // list and stays there; the id strip beside it, whose row follows, never takes it.
    void aPickLeavesTheReaderInTheItemList_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Down") << true;
    }
    void aPickLeavesTheReaderInTheItemList()
    {
        QFETCH(bool, byKey);
        const int row = m_editor->form().List1.rows().indexOf(u"1101"_s);
        if (byKey) {
            auto* list = m_driver->widget<qtui::ChoiceListWidget>(u"List1A"_s);
            m_editor->form().List1A.setSelectedRow(row - 1);
            list->setFocus();
            heard().clear();
            m_driver->pressKey(Qt::Key_Down);
        } else {
            m_driver->pickItem(u"1101"_s);
        }
        QCOMPARE(m_editor->form().List1.selectedRow(), row);
        QStringList focused;
        for (const Heard& event : std::as_const(heard()))
            if (event.type == QAccessible::Focus)
                focused << u"%1 %2"_s.arg(event.object).arg(event.child);
        QVERIFY(!focused.isEmpty());
        QCOMPARE(focused.last(), u"List1A %1"_s.arg(row));
        QVERIFY2(std::all_of(focused.cbegin(), focused.cend(),
                             [](const QString& f) { return f.startsWith(u"List1A "_s); }),
                 qPrintable(focused.join(u", "_s)));
    }

    // Down and Up in the closed event picker: after each, the picker is read by its own name,
    // with the chosen row as its value, as its text and as the one selected row of its list,
    // and the new row is told as the text's change. No other picker is heard changing.
    void aClosedPickerTellsItsChosenRow()
    {
        m_driver->pickItem(u"1201"_s);
        auto* picker = m_driver->widget<QComboBox>(u"Combo2A"_s);
        picker->setFocus();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(picker);
        QVERIFY(face && face->textInterface());
        QCOMPARE(face->textInterface()->characterCount(), 0);
        QCOMPARE(selectedRows(face), QStringList());

        const struct {
            Qt::Key key;
            QString row;
        } steps[] = {{Qt::Key_Down, u"イベント取消"_s},
                     {Qt::Key_Down, u"攻撃時"_s},
                     {Qt::Key_Down, u"使用時"_s},
                     {Qt::Key_Down, u"装備時"_s},
                     {Qt::Key_Up, u"使用時"_s}};
        for (const auto& step : steps) {
            heard().clear();
            m_driver->pressKey(step.key);
            QCOMPARE(picker->currentText(), step.row);
            QCOMPARE(face->text(QAccessible::Name), u"イベント"_s);
            QCOMPARE(face->text(QAccessible::Value), step.row);
            QAccessibleTextInterface* text = face->textInterface();
            QCOMPARE(text->text(0, text->characterCount()), step.row);
            QCOMPARE(selectedRows(face), QStringList{step.row});
            QStringList told;
            for (const Heard& event : std::as_const(heard()))
                if (event.type == QAccessible::TextUpdated)
                    told << event.object + u' ' + event.inserted;
            QCOMPARE(told, QStringList{u"Combo2A "_s + step.row});
        }
        QVERIFY(!picker->view()->isVisible());
    }

private:
    std::unique_ptr<RoadFolder> m_folder;
    std::unique_ptr<app::Editor> m_editor;
    std::unique_ptr<WindowDriver> m_driver;
};

EDITOR_TEST(PickerAccessibleTest)
#include "tst_picker_accessible.moc"
