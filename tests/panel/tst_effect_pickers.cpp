#include "panel_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::Category;
using catalogue::EffectCode;
using catalogue::Event;

class EffectPickersTest : public QObject {
    Q_OBJECT

private slots:
    // Every one of the 23 pairs: the keyword list follows its picker's row, and the cancel row
    // leaves it without a selection, exactly as before any choice.
    void keywordListFollowsItsPicker_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("keywordList");

        QTest::newRow("Combo2A") << u"Combo2A"_s << u"List2A"_s;
        for (const QString& tag : {u"2A"_s, u"2B"_s}) {
            QTest::newRow(qPrintable(u"Combo"_s + tag + u"_SEL"_s))
                << u"Combo"_s + tag + u"_SEL"_s << u"List"_s + tag + u"_SEL"_s;
            for (EffectCode code : catalogue::kEffectCodes) {
                const QString suffix = catalogue::effectCodeSuffix(code);
                QTest::newRow(qPrintable(u"Combo"_s + tag + u'_' + suffix))
                    << u"Combo"_s + tag + u'_' + suffix << u"List"_s + tag + u'_' + suffix;
            }
        }
    }
    void keywordListFollowsItsPicker()
    {
        QFETCH(QString, picker);
        QFETCH(QString, keywordList);

        PanelFixture f;
        auto* combo = f.form.find<ui::ListControl>(picker);
        auto* list = f.form.find<ui::ListControl>(keywordList);
        QVERIFY(combo && list);
        QList<int> keywordRows;
        // changed() comes just before each Click, ahead of the panel's own handler.
        connect(list, &ui::ListControl::changed, this,
                [&] { keywordRows.append(list->selectedRow()); });

        // Rows 2 and then 2 again: every table has them, and a repeated choice changes nothing.
        const int last = combo->rowCount() - 1;
        for (int chosen : {last, 2, 2}) {
            combo->choose(chosen);
            QCOMPARE(list->selectedRow(), chosen);
            QCOMPARE(list->currentText(), list->row(chosen));
            QVERIFY(!list->currentText().isEmpty());
        }
        keywordRows.clear();
        combo->choose(0);
        QCOMPARE(list->selectedRow(), -1);
        QCOMPARE(list->currentText(), QString());
        // On the way: row 0, then the cancel rule takes the selection away, and nothing more.
        QCOMPARE(keywordRows, (QList<int>{0, -1}));
        combo->choose(0);
        QCOMPARE(list->selectedRow(), -1);
        QVERIFY(f.messages.shown.isEmpty());
    }

    void healRule_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("before"); // HL row chosen before, -1 for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");

        QTest::newRow("HP replaces what was typed") << 1 << -1 << u"7"_s << 1 << true << u"15"_s;
        QTest::newRow("SP after HP sets 15 again") << 1 << 1 << u"30"_s << 2 << true << u"15"_s;
        QTest::newRow("HP chosen twice sets 15 again") << 1 << 1 << u"30"_s << 1 << true << u"15"_s;
        QTest::newRow("HPSP hides and empties") << 1 << 1 << u"30"_s << 3 << false << QString();
        QTest::newRow("cancel hides and empties") << 1 << 2 << u"30"_s << 0 << false << QString();
        QTest::newRow("set 2 HP") << 2 << -1 << u"7"_s << 1 << true << u"15"_s;
        QTest::newRow("set 2 HPSP") << 2 << 2 << u"30"_s << 3 << false << QString();
    }
    void healRule()
    {
        QFETCH(int, set);
        QFETCH(int, before);
        QFETCH(QString, typed);
        QFETCH(int, chosen);
        QFETCH(bool, shown);
        QFETCH(QString, text);

        PanelFixture f;
        f.chooseEvent(Event::OnAttack);
        // The other set stands on a category with both boxes filled in; the HL rule of one set
        // never reaches it. Set 2's picker is driven directly: the window offers 回復関連 to set
        // 2 under no event, but the rule is the same for both sets.
        const int other = 3 - set;
        f.chooseCategory(other, Category::Drain);
        f.set(other).leftValue().setText(u"11"_s);
        f.set(other).rightValue().setText(u"12"_s);
        f.chooseCategory(set, Category::Drain);
        f.set(set).rightValue().setText(u"9"_s);
        f.chooseCategory(set, Category::Heal);
        if (before >= 0)
            f.choosePicker(set, EffectCode::HL, before);
        f.set(set).leftValue().setText(typed);

        f.choosePicker(set, EffectCode::HL, chosen);

        QCOMPARE(f.set(set).leftValue().isVisible(), shown);
        QCOMPARE(f.set(set).leftValue().text(), text);
        QCOMPARE(f.set(set).rightValue().text(), u"9"_s);
        QCOMPARE(f.set(other).leftValue().text(), u"11"_s);
        QCOMPARE(f.set(other).rightValue().text(), u"12"_s);
        QVERIFY(f.set(other).leftValue().isVisible());
        QVERIFY(f.set(other).rightValue().isVisible());
    }

    // A left value typed by the user lives through category changes; only the HL picker leaving
    // an HL item empties it.
    void leftValueAcrossCategories_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("hlItem"); // chosen in the first category, -1 for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("then");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");

        QTest::newRow("survives other categories")
            << 8 << -1 << u"5"_s << QList<int>{2, 0, 4, 13} << true << u"5"_s;
        QTest::newRow("entering recovery keeps it")
            << 8 << -1 << u"5"_s << QList<int>{10} << true << u"5"_s;
        QTest::newRow("recovery without an item keeps it")
            << 8 << -1 << u"5"_s << QList<int>{10, 12} << true << u"5"_s;
        QTest::newRow("leaving recovery after HP empties it")
            << 10 << 1 << u"30"_s << QList<int>{8} << true << QString();
        QTest::newRow("leaving recovery after SP, for the cancel row")
            << 10 << 2 << u"30"_s << QList<int>{0} << false << QString();
    }
    void leftValueAcrossCategories()
    {
        QFETCH(int, first);
        QFETCH(int, hlItem);
        QFETCH(QString, typed);
        QFETCH(QList<int>, then);
        QFETCH(bool, shown);
        QFETCH(QString, text);

        PanelFixture f;
        f.chooseEvent(Event::OnAttack);
        f.chooseCategory(1, first);
        if (hlItem >= 0)
            f.choosePicker(1, EffectCode::HL, hlItem);
        f.set(1).leftValue().setText(typed);

        for (int category : then)
            f.chooseCategory(1, category);

        QCOMPARE(f.set(1).leftValue().isVisible(), shown);
        QCOMPARE(f.set(1).leftValue().text(), text);
    }
};
EDITOR_TEST(EffectPickersTest)

#include "tst_effect_pickers.moc"
