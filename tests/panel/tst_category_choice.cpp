/*
 * Drives the category pickers of both sets through PanelFixture and checks what the editing panel
 * then shows, resets, refuses or keeps. A test chooses an event first, because the event decides
 * which categories are accepted, and then one or more categories. The visible result is folded
 * into one line of text by shownState and compared with a line built by state. Warnings are
 * collected by the fixture's scripted message boxes, whose onShow hook lets a test look at the
 * form while a warning is up.
 */
#include "catalogue/table.h"
#include "panel_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::Category;
using catalogue::EffectCode;
using catalogue::Event;

namespace {

// Caption expected on a value label whose box is not in use. The direction checkbox carries it too
// under category 1.
const QString kNone = u"設定エリアなし"_s;
const QString kUpDown = u"上昇 / 下降"_s;
const QString kMoreLess = u"増加 / 減少"_s;

// Joins the lines with CR LF and adds no break after the last one, since the prompt is compared as
// a whole.
QString warningPrompt(const QStringList& lines)
{
    return lines.join(u"\r\n"_s);
}

// What a set shows, in one comparable line: the shown effect pickers, which value boxes are
// shown, the value labels and the shown checkbox with its caption.
QString shownState(PanelFixture& f, int number)
{
    // Label captions are included even when their box is hidden, so stale captions are noticed,
    // whereas a checkbox counts only while visible. If both checkboxes were shown, both would be
    // listed and the comparison would fail. One arg call fills the placeholders together, so
    // percent signs in captions are not taken for further placeholders.
    ui::EditSet& set = f.set(number);
    QStringList checks;
    if (set.directionCheck().isVisible())
        checks << u"direction "_s + set.directionCheck().caption();
    if (set.switchCheck().isVisible())
        checks << u"switch "_s + set.switchCheck().caption();
    return u"%1 | %2 %3 | %4 %5 | %6"_s.arg(
        f.shownPickers(number).join(u','), set.leftLabel().caption(),
        set.leftValue().isVisible() ? u"shown"_s : u"hidden"_s, set.rightLabel().caption(),
        set.rightValue().isVisible() ? u"shown"_s : u"hidden"_s, checks.join(u','));
}

// Builds the expected text in the format of shownState, so the two format strings must be changed
// together. An empty picker means that no effect picker is shown, and an empty check means no
// visible checkbox.
QString state(const QString& picker, const QString& left, bool leftShown, const QString& right,
              bool rightShown, const QString& check)
{
    return u"%1 | %2 %3 | %4 %5 | %6"_s.arg(picker, left, leftShown ? u"shown"_s : u"hidden"_s,
                                            right, rightShown ? u"shown"_s : u"hidden"_s, check);
}

} // namespace

class CategoryChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // Set 1 goes through categories 1 to 16 under the attack event. Set 2 takes a sample of four
    // under the equip event, the one under which it is usable.
    void setShowsItsCategory_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("expected");

        const int attack = row(Event::OnAttack);
        const int equip = row(Event::OnStartEquip);
        const QString upDown = u"direction "_s + kUpDown;
        const QString moreLess = u"direction "_s + kMoreLess;
        // Category 1 shows the direction checkbox although neither value box is visible.
        QTest::newRow("1: 1 item attribute")
            << 1 << attack << 1
            << state(u"BA"_s, kNone, false, kNone, false, u"direction "_s + kNone);
        QTest::newRow("1: 2") << 1 << attack << 2
                              << state(u"BA"_s, u"～属性攻撃に対する耐性(%)"_s, true, kNone, false,
                                       upDown);
        QTest::newRow("1: 3") << 1 << attack << 3
                              << state(u"BA"_s, u"～属性に対しての追加ダメ(%)"_s, true, kNone,
                                       false, moreLess);
        QTest::newRow("1: 4") << 1 << attack << 4
                              << state(u"RA"_s, u"～種族に対する耐性(%)"_s, true, kNone, false,
                                       upDown);
        QTest::newRow("1: 5") << 1 << attack << 5
                              << state(u"RA"_s, u"～種族に対しての追加ダメ(%)"_s, true, kNone,
                                       false, moreLess);
        QTest::newRow("1: 6") << 1 << attack << 6
                              << state(u"ST"_s, u"ステ異常に対する耐性(%)"_s, true, kNone, false,
                                       upDown);
        QTest::newRow("1: 7") << 1 << attack << 7
                              << state(u"ST"_s, u"攻撃時ステ異常追加確立(%)"_s, true, kNone, false,
                                       upDown);
        QTest::newRow("1: 8") << 1 << attack << 8
                              << state(u"EP"_s, u"基本ステータス能力変化数値"_s, true, kNone, false,
                                       upDown);
        // Category 9 has no value box and uses the switch checkbox in place of the direction
        // checkbox.
        QTest::newRow("1: 9 toggle")
            << 1 << attack << 9
            << state(u"TG"_s, kNone, false, kNone, false, u"switch 装備 / 解除"_s);
        // The left box is visible on entry although HL stands on its cancel row. Choosing a row in
        // the HL picker is what hides it, and entering the category does not make such a choice.
        QTest::newRow("1: 10 recovery")
            << 1 << attack << 10
            << state(u"HL"_s, u"ＨＰ＆ＳＰ回復数値"_s, true, kNone, false, QString());
        QTest::newRow("1: 11") << 1 << attack << 11
                               << state(u"SC"_s, u"～型に対しての追加ダメ(%)"_s, true, kNone, false,
                                        moreLess);
        QTest::newRow("1: 12 both boxes") << 1 << attack << 12
                                          << state(u"DR"_s, u"与ダメージからの吸収割合(%)"_s, true,
                                                   u"攻撃命中時の吸収確立(%)"_s, true, upDown);
        QTest::newRow("1: 13 ideographic space")
            << 1 << attack << 13
            << state(u"ETC"_s, u"その他　変化数値"_s, true, kNone, false,
                     u"direction 上昇(増) / 下降(減)"_s);
        QTest::newRow("1: 14") << 1 << attack << 14
                               << state(u"SKILL"_s, u"使用可能最大スキルレベル"_s, true, kNone,
                                        false, u"switch 使用可能 / 使用不能"_s);
        // Categories 14, 15 and 16 share the SKILL picker and differ in their captions, in the
        // right box and in the checkbox, so the picker alone does not tell them apart.
        QTest::newRow("1: 15") << 1 << attack << 15
                               << state(u"SKILL"_s, u"使用スキルレベル"_s, true, kNone, false,
                                        QString());
        QTest::newRow("1: 16 both boxes, no checkbox")
            << 1 << attack << 16
            << state(u"SKILL"_s, u"最大スキルレベル"_s, true, u"スキル発動確立(%)"_s, true,
                     QString());
        QTest::newRow("2: 2") << 2 << equip << 2
                              << state(u"BA"_s, u"～属性攻撃に対する耐性(%)"_s, true, kNone, false,
                                       upDown);
        QTest::newRow("2: 8") << 2 << equip << 8
                              << state(u"EP"_s, u"基本ステータス能力変化数値"_s, true, kNone, false,
                                       upDown);
        QTest::newRow("2: 12") << 2 << equip << 12
                               << state(u"DR"_s, u"与ダメージからの吸収割合(%)"_s, true,
                                        u"攻撃命中時の吸収確立(%)"_s, true, upDown);
        QTest::newRow("2: 14") << 2 << equip << 14
                               << state(u"SKILL"_s, u"使用可能最大スキルレベル"_s, true, kNone,
                                        false, u"switch 使用可能 / 使用不能"_s);
    }
    // Chooses two categories in succession and checks the state after the second, together with
    // the category row, its keyword and the untouched parts of the form.
    void setShowsItsCategory()
    {
        QFETCH(int, set);
        QFETCH(int, event);
        QFETCH(int, category);
        QFETCH(QString, expected);

        PanelFixture f;
        f.chooseEvent(event);
        // Start from another category, so that every flag of the row is really set by it.
        f.chooseCategory(set, category == 13 ? 16 : 13);
        // The starting category must be accepted as well, or the check for no messages below would
        // fail. 13 is accepted in both sets under the events used here. Only the row that tests 13
        // itself starts from 16, and it does so in set 1 under the attack event, where 16 is
        // accepted.
        f.chooseCategory(set, category);

        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(shownState(f, set), expected);
        ui::EditSet& s = f.set(set);
        QCOMPARE(s.categoryPicker().selectedRow(), category);
        QCOMPARE(s.categoryKeywords().selectedRow(), category);
        QCOMPARE(s.categoryKeywords().currentText(), catalogue::categoryTable()[category].keyword);
        // The hidden pickers stand on their cancel row and give no keyword.
        for (EffectCode code : catalogue::kEffectCodes) {
            if (s.picker(code).isVisible())
                continue;
            // Row 0 of the picker goes with -1 in the keyword list: the cancel row clears the
            // keyword selection instead of selecting the empty keyword.
            QCOMPARE(s.picker(code).selectedRow(), 0);
            QCOMPARE(s.keywordList(code).selectedRow(), -1);
        }
        // The other set is not touched.
        QCOMPARE(f.set(3 - set).categoryPicker().selectedRow(), -1);
        QVERIFY(f.shownPickers(3 - set).isEmpty());
    }

    // The reset runs the pickers' Clicks one after another in a fixed order; the offered
    // picker is left alone.
    void pickersAreResetInOrder()
    {
        // The handlers are connected after the event choice, so clicks from that step are not
        // recorded. EP is the picker that ExtParam offers, and its absence from the expected list
        // shows that it was not clicked. The other nine click although the test has chosen nothing
        // in them, so the reset does not depend on earlier use.
        PanelFixture f;
        f.chooseEvent(Event::OnAttack);
        QStringList order;
        for (EffectCode code : catalogue::kEffectCodes) {
            ui::ListControl& picker = f.set(1).picker(code);
            connect(&picker, &ui::ListControl::clicked, this,
                    [&order, code] { order.append(catalogue::effectCodeSuffix(code)); });
        }

        f.chooseCategory(1, Category::ExtParam);

        QCOMPARE(order, (QStringList{u"BA"_s, u"RA"_s, u"ST"_s, u"TG"_s, u"HL"_s, u"SC"_s, u"DR"_s,
                                     u"ETC"_s, u"SKILL"_s}));
    }

    // The cancel row hides pickers and boxes only: labels and checkboxes keep what they showed.
    void cancelRowKeepsLabelsAndCheckboxes()
    {
        // Drain is a useful start because it shows both boxes and a checkbox, and row 2 gives the
        // DR picker a selection to lose. After the cancel row the captions and the direction
        // checkbox remain, while the DR picker is back on row 0.
        PanelFixture f;
        f.chooseEvent(Event::OnAttack);
        f.chooseCategory(1, Category::Drain);
        f.choosePicker(1, EffectCode::DR, 2);

        f.chooseCategory(1, Category::Cancel);

        ui::EditSet& s = f.set(1);
        QCOMPARE(shownState(f, 1),
                 state(QString(), u"与ダメージからの吸収割合(%)"_s, false,
                       u"攻撃命中時の吸収確立(%)"_s, false, u"direction "_s + kUpDown));
        QCOMPARE(s.categoryKeywords().selectedRow(), -1);
        QCOMPARE(s.picker(EffectCode::DR).selectedRow(), 0);
        QCOMPARE(s.keywordList(EffectCode::DR).selectedRow(), -1);
    }

    // Combines three places with four refused categories into twelve test rows. Each case names
    // the warning lines, the category that takes the refused one's place and the state that
    // results: 9 gives 8, 10 gives 11, and both 15 and 16 give 14.
    void refusedCombination_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("replacement");
        QTest::addColumn<QString>("expected");

        // The four warnings share this first line, and those for categories 10 and 15 share the
        // last line as well.
        const QString invalid = u"この設定は無効な為選択出来ません"_s;
        const QString consumables = u"消費系アイテム以外には設定出来ませんのでご注意下さい"_s;
        const QStringList toggle{invalid, u"トグル項目には装備⇔解除イベントは存在しません"_s,
                                 u"装備や解除はチェックボックス操作にて行って下さい"_s};
        const QStringList heal{invalid, u"回復関連項目には装備⇔解除イベントは存在しません"_s,
                               consumables};
        const QStringList onUse{
            invalid, u"使用時スキル発動項目には装備⇔解除イベントは存在しません"_s, consumables};
        const QStringList autoSkill{invalid,
                                    u"スキル自動発動項目には装備⇔解除イベントは存在しません"_s,
                                    u"また、現状では攻撃時イベントにのみ適応されます"_s,
                                    u"武器以外に設定しても効果が出ませんのでご注意下さい"_s};
        // These three states equal the ones listed above for categories 8, 11 and 14. A
        // replacement must therefore look just like a direct choice of that category.
        const QString asExtParam = state(u"EP"_s, u"基本ステータス能力変化数値"_s, true, kNone,
                                         false, u"direction "_s + kUpDown);
        const QString asSize = state(u"SC"_s, u"～型に対しての追加ダメ(%)"_s, true, kNone, false,
                                     u"direction "_s + kMoreLess);
        const QString asSkill = state(u"SKILL"_s, u"使用可能最大スキルレベル"_s, true, kNone, false,
                                      u"switch 使用可能 / 使用不能"_s);

        // One refused category with its outcome. The outcome does not depend on the set or the
        // event, so each case is reused in each place.
        struct Case {
            int category;
            QStringList lines;
            int replacement;
            QString expected;
        };
        const QList<Case> cases = {
            {9, toggle, 8, asExtParam},
            {10, heal, 11, asSize},
            {15, onUse, 14, asSkill},
            {16, autoSkill, 14, asSkill},
        };
        // Set 2 is usable only under 装備時.
        const QList<std::pair<int, int>> places = {{1, 3}, {1, 4}, {2, 3}};
        // The row name carries set, event and category, so a failure can be traced to one
        // combination.
        for (const auto& [set, event] : places)
            for (const Case& c : cases)
                QTest::addRow("set %d, event %d, category %d", set, event, c.category)
                    << set << event << c.category << c.lines << c.replacement << c.expected;
    }
    // Starts from Drain, which gives a known picker and keyword row to recognise while the warning
    // is up, and a visible right box for the value 9. The refused category is chosen after that.
    void refusedCombination()
    {
        QFETCH(int, set);
        QFETCH(int, event);
        QFETCH(int, category);
        QFETCH(QStringList, lines);
        QFETCH(int, replacement);
        QFETCH(QString, expected);

        PanelFixture f;
        f.chooseEvent(event);
        f.chooseCategory(set, Category::Drain);
        f.set(set).rightValue().setText(u"9"_s);
        // The warning comes first: the set still shows its previous category under it.
        QString shownDuringWarning;
        // -2 is neither a row nor the -1 of an empty selection, so a failure with this value shows
        // that the hook did not run.
        int keywordRowDuringWarning = -2;
        // The hook runs while the message is being shown, within the chooseCategory call below. It
        // must be set before that call, and it copies the state out because the panel goes on
        // changing the form afterwards.
        f.messages.onShow = [&](const ui::Message&) {
            shownDuringWarning = f.shownPickers(set).join(u',');
            keywordRowDuringWarning = f.set(set).categoryKeywords().selectedRow();
        };

        f.chooseCategory(set, category);

        // Exactly one message: moving to the replacement category must not raise a second warning.
        QCOMPARE(f.messages.shown.size(), 1);
        const ui::Message& warning = f.messages.shown.first();
        QCOMPARE(warning.title, u"設定警告"_s);
        QCOMPARE(warning.icon, ui::MessageIcon::Exclamation);
        QCOMPARE(warning.buttons, ui::MessageButtons::Ok);
        QCOMPARE(warning.prompt, warningPrompt(lines));
        // Together these two show that the panel warns before it changes anything for the new
        // choice: the DR picker is still visible and the keyword list is still on the Drain row.
        QCOMPARE(shownDuringWarning, u"DR"_s);
        QCOMPARE(keywordRowDuringWarning, row(Category::Drain));

        ui::EditSet& s = f.set(set);
        QCOMPARE(s.categoryPicker().selectedRow(), replacement);
        QCOMPARE(s.categoryKeywords().selectedRow(), replacement);
        QCOMPARE(shownState(f, set), expected);
        // The replacement categories hide the right box, but hiding it must not clear its text.
        QCOMPARE(s.rightValue().text(), u"9"_s);
    }

    // Set 2 moves first and warns afterwards, so the user reads the warning over the
    // replacement row; set 1 accepts the row.
    void itemAttributeInSecondSet()
    {
        // Unlike the refusals above, the set has no earlier category here, so what the hook sees
        // can only come from the replacement. The whole state is recorded, because labels, boxes
        // and checkbox must already be in place when the warning appears.
        PanelFixture f;
        f.chooseEvent(Event::OnStartEquip);
        QString shownDuringWarning;
        int rowDuringWarning = -2;
        int keywordRowDuringWarning = -2;
        f.messages.onShow = [&](const ui::Message&) {
            shownDuringWarning = shownState(f, 2);
            rowDuringWarning = f.set(2).categoryPicker().selectedRow();
            keywordRowDuringWarning = f.set(2).categoryKeywords().selectedRow();
        };

        f.chooseCategory(2, Category::BodyAttribute);

        const QString asAttrTolerance = state(u"BA"_s, u"～属性攻撃に対する耐性(%)"_s, true, kNone,
                                              false, u"direction "_s + kUpDown);
        QCOMPARE(f.messages.shown.size(), 1);
        const ui::Message& warning = f.messages.shown.first();
        QCOMPARE(warning.title, u"設定警告"_s);
        QCOMPARE(warning.icon, ui::MessageIcon::Exclamation);
        QCOMPARE(warning.buttons, ui::MessageButtons::Ok);
        QCOMPARE(warning.prompt, u"ここではアイテム属性変化を選択出来ません\r\n"
                                 u"アイテム属性変化はセット＃１にて設定して下さい"_s);
        // The values seen during the warning equal those checked after it, so nothing is left to
        // move once the message is closed.
        QCOMPARE(rowDuringWarning, row(Category::AttrTolerance));
        QCOMPARE(keywordRowDuringWarning, row(Category::AttrTolerance));
        QCOMPARE(shownDuringWarning, asAttrTolerance);
        QCOMPARE(f.set(2).categoryPicker().selectedRow(), row(Category::AttrTolerance));
        QCOMPARE(shownState(f, 2), asAttrTolerance);

        // The same category under the same event is accepted in set 1. The count stays at 1
        // because the list still holds the warning from set 2.
        f.chooseCategory(1, Category::BodyAttribute);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.set(1).categoryPicker().selectedRow(), row(Category::BodyAttribute));
    }

    // The counterpart of the refusals: categories 9, 10, 15 and 16 are accepted under the attack
    // event, and 15 and 16 under the use event too. Category 1 under the equip event is accepted
    // in set 1, which shows that its refusal belongs to set 2 and not to the event.
    void acceptedCombination_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("category");

        for (int category : {9, 10, 15, 16})
            QTest::addRow("attack, %d", category) << 1 << row(Event::OnAttack) << category;
        QTest::newRow("use, 15") << 1 << row(Event::OnConsume) << 15;
        QTest::newRow("use, 16") << 1 << row(Event::OnConsume) << 16;
        QTest::newRow("equip, set 1 item attribute") << 1 << row(Event::OnStartEquip) << 1;
        QTest::newRow("equip, set 2, 13") << 2 << row(Event::OnStartEquip) << 13;
    }
    // The event has to be chosen before the category, since acceptance is judged by the event in
    // force at that moment. A silent replacement would show up as a different row even without a
    // message.
    void acceptedCombination()
    {
        QFETCH(int, set);
        QFETCH(int, event);
        QFETCH(int, category);

        PanelFixture f;
        f.chooseEvent(event);
        f.chooseCategory(set, category);

        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(f.set(set).categoryPicker().selectedRow(), category);
        QCOMPARE(f.set(set).categoryKeywords().selectedRow(), category);
    }

    // A picker that several categories share keeps its row among them; any other category puts
    // it back on its cancel row, which it still shows on coming back.
    void sharedPickerKeepsItsRow_data()
    {
        // The sharing column lists categories that offer the same picker, and other is one that
        // offers a different picker. For BA, categories 2, 3 and 1 share it and 4 offers RA. Set 2
        // leaves out category 1, which it refuses.
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pickedRow");
        QTest::addColumn<QList<int>>("sharing");
        QTest::addColumn<int>("other");

        QTest::newRow("BA") << 1 << index(EffectCode::BA) << 5 << QList<int>{2, 3, 1} << 4;
        QTest::newRow("RA") << 1 << index(EffectCode::RA) << 9 << QList<int>{4, 5} << 6;
        QTest::newRow("ST") << 1 << index(EffectCode::ST) << 5 << QList<int>{6, 7} << 8;
        // Row 2 is the last SKILL row the fixture provides, after the cancel row and the first
        // skill.
        QTest::newRow("SKILL") << 1 << index(EffectCode::SKILL) << 2 << QList<int>{14, 15, 16}
                               << 13;
        QTest::newRow("set 2 BA") << 2 << index(EffectCode::BA) << 10 << QList<int>{2, 3} << 12;
    }
    void sharedPickerKeepsItsRow()
    {
        QFETCH(int, set);
        QFETCH(int, code);
        QFETCH(int, pickedRow);
        QFETCH(QList<int>, sharing);
        QFETCH(int, other);

        PanelFixture f;
        // Set 1 needs the attack event because the SKILL case passes through categories 15 and 16,
        // which the equip event refuses. Set 2 is usable under the equip event.
        f.chooseEvent(set == 1 ? Event::OnAttack : Event::OnStartEquip);
        // The column holds a plain int, so index(code) must be the enumerator's own value for this
        // cast to give the same code back.
        const auto effect = static_cast<EffectCode>(code);
        ui::ListControl& picker = f.set(set).picker(effect);
        ui::ListControl& keywords = f.set(set).keywordList(effect);

        f.chooseCategory(set, sharing.first());
        picker.choose(pickedRow);
        // The first pass chooses the current category again, so a repeated choice must keep the
        // picked row as well.
        for (int category : sharing) {
            f.chooseCategory(set, category);
            QVERIFY(picker.isVisible());
            QCOMPARE(picker.selectedRow(), pickedRow);
            QCOMPARE(keywords.selectedRow(), pickedRow);
        }

        f.chooseCategory(set, other);
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.selectedRow(), 0);
        QCOMPARE(keywords.selectedRow(), -1);

        // Coming back does not restore the row picked earlier: the picker shows its cancel row and
        // the keyword stays empty.
        f.chooseCategory(set, sharing.first());
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.selectedRow(), 0);
        QCOMPARE(keywords.selectedRow(), -1);
        QCOMPARE(keywords.currentText(), QString());
    }

    // The program never empties a right value box; refusals and the recovery items included.
    void rightValueSurvivesEveryCategory_data()
    {
        QTest::addColumn<int>("set");
        QTest::newRow("set 1") << 1;
        QTest::newRow("set 2") << 2;
    }
    // Gives the two sets different right values, 9 and 7, so a write to the wrong set would be
    // noticed. The value is checked after each category, whether its box is visible or not.
    void rightValueSurvivesEveryCategory()
    {
        QFETCH(int, set);

        PanelFixture f;
        f.chooseEvent(Event::OnStartEquip);
        f.chooseCategory(set, Category::Drain);
        f.set(set).rightValue().setText(u"9"_s);
        f.set(3 - set).rightValue().setText(u"7"_s);

        // Starts with row 0, the cancel row, and runs under the equip event, so the loop also
        // passes through refused categories and their replacements.
        for (int category = 0; category < catalogue::kCategoryCount; ++category) {
            f.chooseCategory(set, category);
            QCOMPARE(f.set(set).rightValue().text(), u"9"_s);
        }
        // And with the recovery items under an event that offers them.
        f.chooseEvent(Event::OnAttack);
        f.chooseCategory(set, Category::Heal);
        // The items show, hide, show and hide the left box in turn, and hiding it also empties its
        // text. The right box must take no part in that.
        for (int item : {1, 3, 2, 0})
            f.choosePicker(set, EffectCode::HL, item);
        // Drain is chosen last because it shows the right box, so the test can check that the box
        // comes back visible with its old text.
        f.chooseCategory(set, Category::Drain);
        QCOMPARE(f.set(set).rightValue().text(), u"9"_s);
        QVERIFY(f.set(set).rightValue().isVisible());
        QCOMPARE(f.set(3 - set).rightValue().text(), u"7"_s);
    }
};
EDITOR_TEST(CategoryChoiceTest)

#include "tst_category_choice.moc"
