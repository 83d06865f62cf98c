/*
 * Checks how a list control reports new rows. rowAdded comes at once for each row, while rowsAdded
 * carries a first index and a count and is held back between beginFill and endFill. Choosing a row
 * in the middle of a fill releases the waiting rows first, so click handlers find them reported.
 */
#include "support/test_registry.h"
#include "ui/list_control.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// A fill of many rows: each row is announced as before, the widgets' batch comes once.
class RowFillTest : public QObject {
    Q_OBJECT

private slots:
    void rowsOutsideAFillReachTheWidgetsOneByOne()
    {
        ui::ListControl list(u"List1A"_s);
        QSignalSpy batches(&list, &ui::ListControl::rowsAdded);
        list.addRow(u"a"_s);
        list.addRow(u"b"_s);
        QCOMPARE(batches.count(), 2);
        // The arguments are first index and count: the second row is at index 1 and comes alone.
        QCOMPARE(batches.at(1), (QVariantList{1, 1}));
    }

    void aFillAnnouncesEachRowAndReportsThemOnce()
    {
        ui::ListControl list(u"List1A"_s);
        // Added before the spies and the fill, so the batch must start at 1 rather than 0.
        list.addRow(u"before"_s);
        QSignalSpy rows(&list, &ui::ListControl::rowAdded);
        QSignalSpy batches(&list, &ui::ListControl::rowsAdded);
        QSignalSpy clicks(&list, &ui::ListControl::clicked);
        QSignalSpy changes(&list, &ui::ListControl::changed);

        list.beginFill();
        for (const QString& row : {u"a"_s, u"b"_s, u"c"_s})
            list.addRow(row);
        // The single-row signal does not wait for endFill, but the batch signal does.
        QCOMPARE(rows.count(), 3);
        QCOMPARE(rows.at(2).at(0).toString(), u"c"_s);
        QCOMPARE(batches.count(), 0);
        list.endFill();

        QCOMPARE(batches.count(), 1);
        QCOMPARE(batches.at(0), (QVariantList{1, 3}));
        QCOMPARE(list.rows(), (QStringList{u"before"_s, u"a"_s, u"b"_s, u"c"_s}));
        // Filling selects nothing, so neither clicked nor changed may fire.
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(list.selectedRow(), -1);

        list.beginFill();
        list.endFill();
        QCOMPARE(batches.count(), 1); // an empty fill reports nothing
    }

    // A Click handler may read the widget: the waiting rows are there before the row changes.
    void aRowChosenDuringAFillFindsItsRowsReported()
    {
        ui::ListControl list(u"List1A"_s);
        QStringList order;
        connect(&list, &ui::ListControl::rowsAdded, this,
                [&order](int first, int count) { order << u"rows %1+%2"_s.arg(first).arg(count); });
        connect(&list, &ui::ListControl::clicked, this, [&order] { order << u"click"_s; });

        list.beginFill();
        list.addRow(u"a"_s);
        list.addRow(u"b"_s);
        // Rows 0 and 1 are still waiting here. They go out as 0+2, then the click follows, and the
        // row added afterwards is reported by itself as 2+1.
        list.setSelectedRow(1);
        list.addRow(u"c"_s);
        list.endFill();

        QCOMPARE(order, (QStringList{u"rows 0+2"_s, u"click"_s, u"rows 2+1"_s}));
    }
};

EDITOR_TEST(RowFillTest)

#include "tst_row_fill.moc"
