/*
 * Pins down when a list control raises clicked. A selection made by code raises it if the row
 * really changes, while a user's choice raises it even on the same row. The signal runs inside the
 * setter, with the new row already in place, so handlers that set other lists nest. Those nested
 * chains end because setting an unchanged row is silent.
 */
#include "support/test_registry.h"
#include "ui/list_control.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Rows are labelled by their index. Returning the same list lets a caller select a row in the same
// expression.
ui::ListControl& filled(ui::ListControl& list, int rows)
{
    for (int i = 0; i < rows; ++i)
        list.addRow(QString::number(i));
    return list;
}

} // namespace

class ClickRuleTest : public QObject {
    Q_OBJECT

private slots:
    // Row -1 means no selection. Going from 2 to -1 is a change and clicks once; -1 to -1 is not.
    void click_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expectedClicks");

        QTest::newRow("code: none to row") << -1 << false << 2 << 1;
        QTest::newRow("code: row to other row") << 1 << false << 2 << 1;
        QTest::newRow("code: same row") << 2 << false << 2 << 0;
        QTest::newRow("code: -1 without selection") << -1 << false << -1 << 0;
        QTest::newRow("code: row to -1") << 2 << false << -1 << 1;
        QTest::newRow("code: row to 0") << 3 << false << 0 << 1;
        QTest::newRow("user: new row") << -1 << true << 1 << 1;
        QTest::newRow("user: same row") << 1 << true << 1 << 1;
    }
    void click()
    {
        QFETCH(int, startRow);
        QFETCH(bool, byUser);
        QFETCH(int, row);
        QFETCH(int, expectedClicks);

        ui::ListControl list(u"List"_s);
        // The starting row is selected before the handler is connected, so that click is not
        // counted.
        filled(list, 4).setSelectedRow(startRow);
        int clicks = 0;
        // Neither a row nor the no-selection value, so it cannot pass for something the handler
        // saw.
        int rowSeenInClick = -2;
        connect(&list, &ui::ListControl::clicked, this, [&] {
            ++clicks;
            rowSeenInClick = list.selectedRow();
        });

        if (byUser)
            list.choose(row);
        else
            list.setSelectedRow(row);

        QCOMPARE(clicks, expectedClicks);
        QCOMPARE(list.selectedRow(), row);
        if (clicks)
            QCOMPARE(rowSeenInClick, row);
    }

    void currentTextFollowsSelectedRow()
    {
        ui::ListControl list(u"List"_s);
        list.addRow(u""_s);
        list.addRow(u"ExtParam User"_s);
        QCOMPARE(list.currentText(), QString());
        list.setSelectedRow(1);
        QCOMPARE(list.currentText(), u"ExtParam User"_s);
        // Clearing the selection gives empty text again; the row chosen before does not linger.
        list.setSelectedRow(-1);
        QCOMPARE(list.currentText(), QString());
    }

    // A picker's Click sets its keyword list, whose Click sets itself once more: the whole chain
    // runs before the outer setter returns, and stops because an unchanged row raises nothing.
    void clicksNestBeforeTheSetterReturns()
    {
        ui::ListControl picker(u"Combo"_s);
        ui::ListControl keywords(u"List"_s);
        filled(picker, 3);
        filled(keywords, 3);
        QStringList trace;
        connect(&picker, &ui::ListControl::clicked, this, [&] {
            trace << u"picker %1"_s.arg(picker.selectedRow());
            keywords.setSelectedRow(picker.selectedRow());
            trace << u"picker done"_s;
        });
        // For picker row 0, this handler runs for 0, sets -1 and is entered again for -1. The
        // second set to -1 changes nothing, so the recursion stops there.
        connect(&keywords, &ui::ListControl::clicked, this, [&] {
            trace << u"keywords %1"_s.arg(keywords.selectedRow());
            if (picker.selectedRow() == 0)
                keywords.setSelectedRow(-1);
        });

        picker.setSelectedRow(0);
        trace << u"returned"_s;

        QCOMPARE(trace, (QStringList{u"picker 0"_s, u"keywords 0"_s, u"keywords -1"_s,
                                     u"picker done"_s, u"returned"_s}));
        QCOMPARE(keywords.selectedRow(), -1);
    }
};

EDITOR_TEST(ClickRuleTest)
#include "tst_click_rule.moc"
