/*
 * Checks how the chosen event governs the rest of the panel: which of the two sets accepts a
 * category, whether Check2A is offered, and what survives of earlier choices. Each test builds a
 * fresh PanelFixture and drives it in the user's order, event first, then category, then effect
 * picker, because both category pickers start locked. Cancelling puts the sets back to their
 * resting rows, while moving between real events leaves their contents alone.
 */
#include "panel_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::Category;
using catalogue::EffectCode;
using catalogue::Event;

class EventChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // Only event 3 opens set 2 and offers Check2A; 1, 2 and 4 open set 1 alone, and 0 opens
    // neither. The keyword row equals the event number except for 0, which expects -1, no
    // selection.
    void eventDecidesWhatIsUsable_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("unequipInsert"); // Check2A enabled and ticked
        QTest::addColumn<bool>("firstSet");
        QTest::addColumn<bool>("secondSet");
        QTest::addColumn<int>("keywordRow");

        QTest::newRow("イベント取消") << 0 << false << false << false << -1;
        QTest::newRow("攻撃時") << 1 << false << true << false << 1;
        QTest::newRow("使用時") << 2 << false << true << false << 2;
        QTest::newRow("装備時") << 3 << true << true << true << 3;
        QTest::newRow("装備解除時") << 4 << false << true << false << 4;
    }
    void eventDecidesWhatIsUsable()
    {
        QFETCH(int, event);
        QFETCH(bool, unequipInsert);
        QFETCH(bool, firstSet);
        QFETCH(bool, secondSet);
        QFETCH(int, keywordRow);

        PanelFixture f;
        QVERIFY(!f.set(1).categoryPicker().isEnabled());
        QVERIFY(!f.set(2).categoryPicker().isEnabled());
        // The user unticks the unequip insert under 装備時; the next event choice decides anew.
        f.chooseEvent(Event::OnStartEquip);
        // In the 装備時 row event 3 is chosen twice, so the box has to go from unticked back to
        // ticked; without this line a tick left from the first choice would pass as well.
        f.form.Check2A.setTicked(false);

        f.chooseEvent(event);

        QCOMPARE(f.form.Check2A.isEnabled(), unequipInsert);
        QCOMPARE(f.form.Check2A.isTicked(), unequipInsert);
        QCOMPARE(f.set(1).categoryPicker().isEnabled(), firstSet);
        QCOMPARE(f.set(2).categoryPicker().isEnabled(), secondSet);
        QCOMPARE(f.form.List2A.selectedRow(), keywordRow);
        QVERIFY(f.messages.shown.isEmpty());
    }

    // イベント取消 takes both sets back to their cancel rows: pickers and boxes go away, while
    // the checkboxes and value labels stay as the categories left them.
    void cancelAfterBothSetsWereSetUp()
    {
        PanelFixture f;
        f.chooseEvent(Event::OnStartEquip);
        f.chooseCategory(1, Category::ExtParam);
        f.choosePicker(1, EffectCode::EP, 3);
        f.set(1).leftValue().setText(u"5"_s);
        f.chooseCategory(2, Category::SkillUsable);
        f.choosePicker(2, EffectCode::SKILL, 1);
        f.set(2).leftValue().setText(u"3"_s);

        f.chooseEvent(Event::Cancel);

        QVERIFY(f.messages.shown.isEmpty());
        QVERIFY(!f.set(1).categoryPicker().isEnabled());
        QVERIFY(!f.set(2).categoryPicker().isEnabled());
        QVERIFY(!f.form.Check2A.isEnabled());
        QVERIFY(!f.form.Check2A.isTicked());
        QCOMPARE(f.form.List2A.selectedRow(), -1);
        for (int number : {1, 2}) {
            ui::EditSet& s = f.set(number);
            QCOMPARE(s.categoryPicker().currentText(), u"種別設定取消"_s);
            QCOMPARE(s.categoryKeywords().selectedRow(), -1);
            QVERIFY(f.shownPickers(number).isEmpty());
            // Goes through the whole of kEffectCodes, not just EP and SKILL, so a stale row in a
            // hidden picker is caught too. Pickers rest at row 0, keyword lists at -1.
            for (EffectCode code : catalogue::kEffectCodes) {
                QCOMPARE(s.picker(code).selectedRow(), 0);
                QCOMPARE(s.keywordList(code).selectedRow(), -1);
            }
            QVERIFY(!s.leftValue().isVisible());
            QVERIFY(!s.rightValue().isVisible());
            QCOMPARE(s.rightLabel().caption(), u"設定エリアなし"_s);
        }
        QCOMPARE(f.set(1).leftLabel().caption(), u"基本ステータス能力変化数値"_s);
        QVERIFY(f.set(1).directionCheck().isVisible());
        QCOMPARE(f.set(1).directionCheck().caption(), u"上昇 / 下降"_s);
        // The categories leave different checkboxes behind: ExtParam the direction one in set 1,
        // SkillUsable the switch one in set 2. The hidden one is tested too, so that a cancel
        // showing both would fail.
        QVERIFY(!f.set(1).switchCheck().isVisible());
        QCOMPARE(f.set(2).leftLabel().caption(), u"使用可能最大スキルレベル"_s);
        QVERIFY(f.set(2).switchCheck().isVisible());
        QCOMPARE(f.set(2).switchCheck().caption(), u"使用可能 / 使用不能"_s);
        QVERIFY(!f.set(2).directionCheck().isVisible());
    }

    // Leaving 装備時 for another real event only locks set 2: it keeps all it showed.
    void equipToAttackKeepsSecondSet()
    {
        PanelFixture f;
        f.chooseEvent(Event::OnStartEquip);
        f.chooseCategory(2, Category::Drain);
        f.choosePicker(2, EffectCode::DR, 1);
        // Two different numbers, so that boxes exchanged or emptied by the event change would
        // show.
        f.set(2).leftValue().setText(u"10"_s);
        f.set(2).rightValue().setText(u"20"_s);

        f.chooseEvent(Event::OnAttack);

        ui::EditSet& s = f.set(2);
        QVERIFY(!s.categoryPicker().isEnabled());
        QCOMPARE(s.categoryPicker().selectedRow(), row(Category::Drain));
        QCOMPARE(s.categoryKeywords().selectedRow(), row(Category::Drain));
        QCOMPARE(f.shownPickers(2), QStringList{u"DR"_s});
        QCOMPARE(s.picker(EffectCode::DR).selectedRow(), 1);
        QCOMPARE(s.keywordList(EffectCode::DR).currentText(), u"HPdrain"_s);
        QVERIFY(s.leftValue().isVisible());
        QVERIFY(s.rightValue().isVisible());
        QCOMPARE(s.leftValue().text(), u"10"_s);
        QCOMPARE(s.rightValue().text(), u"20"_s);
        QVERIFY(s.directionCheck().isVisible());
        QVERIFY(!f.form.Check2A.isEnabled());
        QVERIFY(!f.form.Check2A.isTicked());
    }

    // Refusals are tested when a category is chosen, not when the event changes.
    void toggleChosenBeforeTheEquipEventStays()
    {
        PanelFixture f;
        f.chooseEvent(Event::OnAttack);
        // Toggle is accepted under 攻撃時, but chosen in set 1 under 装備時 it is refused with a
        // warning, so the event has to change afterwards for this state to arise.
        f.chooseCategory(1, Category::Toggle);
        f.choosePicker(1, EffectCode::TG, 3);

        f.chooseEvent(Event::OnStartEquip);

        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(f.set(1).categoryPicker().selectedRow(), row(Category::Toggle));
        QCOMPARE(f.shownPickers(1), QStringList{u"TG"_s});
        QCOMPARE(f.set(1).keywordList(EffectCode::TG).currentText(), u"NoDispell"_s);
        QVERIFY(f.set(1).switchCheck().isVisible());
    }
};
// The class has Q_OBJECT inside a .cpp, so its moc output must be included below the class for the
// slots to be found and linked.
EDITOR_TEST(EventChoiceTest)

#include "tst_event_choice.moc"
