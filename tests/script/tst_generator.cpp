/*
 * Checks the event block that the generator writes into Text1TEST, and the prompts it gives when a
 * choice is missing. A test describes a user's choices as data, and the bench plays them on a real
 * form with the real editing panel attached, so pickers, boxes and checkboxes react between the
 * steps. Message boxes are recorded instead of shown. The choices themselves can leave warnings in
 * that record, so the tests that inspect it clear it after applying the choices and before
 * generating. Results are compared as whole texts, line ends included.
 */
#include "catalogue/category.h"
#include "catalogue/table.h"
#include "panel/catalogue_fill.h"
#include "panel/editing_panel.h"
#include "script/generator.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::Category;
using catalogue::EffectCode;
using catalogue::Event;
using catalogue::row;

namespace {

// What the user does in one set, in the order a user does it: category, effect item, the
// values into the boxes the panel shows, the shown checkbox.
struct SetChoice {
    int category = -1; // -1: the picker is not touched
    int effect = -1;   // row of the effect picker the category offers; -1: not touched
    // Null means that nothing is typed into the box. A string of one space is not null and is
    // typed.
    QString left{};
    QString right{};
    bool direction = true;
    bool switchOn = true;
};

// The defaults are a user who picks the item and then stops, so a test row names only what
// differs. Choices{} therefore has an item but no event, which is the case the event prompt needs.
struct Choices {
    bool item = true;
    int event = -1; // -1: the event picker is not touched
    SetChoice first{};
    SetChoice second{};
    bool unequip = true; // Check2A, when the panel enables it
    int laterEvent = -1; // an event chosen after both sets, when not -1
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after it. The test tables carry Choices as a column type.
Q_DECLARE_METATYPE(Choices)

namespace {

// Reads the bytes as they are on the disk: without QIODevice::Text no line end is translated, so a
// comparison also covers the \r\n of the block.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/script/") + name);
    // A missing file ends the run here, as empty bytes would look like a wrong block instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A complete set 1 that needs no further input: row 1 of the ExtParam effects with a left value.
// With the default 5 the generated line is "AddExtParam User VAR_STRAMOUNT 5".
SetChoice status(int strength = 5)
{
    return {row(Category::ExtParam), 1, QString::number(strength)};
}

// The window's form with the real editing panel and the generate operation, after a start-up
// that read one item and one skill.
class Bench {
public:
    // The panel and the generator are members, so they are already attached to the form when these
    // rows are added.
    Bench()
    {
        m_form.List1A.addRow(u"テスト用の剣"_s);
        m_form.List1B.addRow(u"item 1101"_s);
        m_form.List1.addRow(u"1101"_s);
        // Keyword list and picker are filled in step, because a row number has to mean the same
        // skill in both. Row 0 is the cancel row with an empty keyword, and row 1 is SampleSkill
        // with its shown name.
        for (int number : {1, 2}) {
            ui::EditSet& set = m_form.set(number);
            set.keywordList(EffectCode::SKILL).addRow(QString());
            set.picker(EffectCode::SKILL).addRow(u"取消"_s);
            set.keywordList(EffectCode::SKILL).addRow(u"SampleSkill"_s);
            set.picker(EffectCode::SKILL).addRow(u"見本の技"_s);
        }
        panel::fillCatalogue(m_form);
    }

    ui::DazezerAv& form() { return m_form; }
    ScriptedMessageBoxes& messages() { return m_messages; }

    void apply(const Choices& choices)
    {
        if (choices.item) {
            // What the item pick does in the window.
            m_form.List1A.choose(0);
            // Row 0 is the same item in the three lists. The text of this one, "item 1101", is the
            // first line of the block that passesWithoutAskingForValues expects.
            m_form.List1B.setSelectedRow(0);
            m_form.List1.setSelectedRow(0);
            m_form.Combo2A.setEnabled(true);
        }
        if (choices.event >= 0)
            m_form.Combo2A.choose(choices.event);
        // The sets come after the event because the panel decides by the event what a set may
        // hold. A set chosen under another event is a case of its own, made with laterEvent.
        applySet(m_form.set(1), choices.first);
        applySet(m_form.set(2), choices.second);
        if (m_form.Check2A.isEnabled())
            m_form.Check2A.setTicked(choices.unequip);
        // Comes last, so that the sets already hold what they accepted under the first event.
        if (choices.laterEvent >= 0)
            m_form.Combo2A.choose(choices.laterEvent);
    }

private:
    // Plays one set from left to right. Each step looks at the form as the step before left it, so
    // the order matters: the category decides which effect picker, boxes and checkboxes there are
    // to work on.
    static void applySet(ui::EditSet& set, const SetChoice& choice)
    {
        if (choice.category >= 0)
            set.categoryPicker().choose(choice.category);
        // The code is taken from the row the picker now stands on, not from choice.category, since
        // the panel may have refused that category. A category without an effect picker skips the
        // step.
        if (const auto code = catalogue::effectCodeOf(set.categoryPicker().selectedRow());
            code && choice.effect >= 0)
            set.picker(*code).choose(choice.effect);
        // A value for a box that is not on the screen is dropped, as a user could not type it.
        if (set.leftValue().isVisible() && !choice.left.isNull())
            set.leftValue().setText(choice.left);
        if (set.rightValue().isVisible() && !choice.right.isNull())
            set.rightValue().setText(choice.right);
        // Both checkboxes are set whenever they are visible, so a row that says nothing about them
        // runs with them ticked.
        if (set.directionCheck().isVisible())
            set.directionCheck().setTicked(choice.direction);
        if (set.switchCheck().isVisible())
            set.switchCheck().setTicked(choice.switchOn);
    }

    // The form and the message boxes are declared before the panel and the generator that refer to
    // them, so they are built first and destroyed last.
    ui::DazezerAv m_form;
    ScriptedMessageBoxes m_messages;
    panel::EditingPanel m_panel{m_form, m_messages};
    script::Generator m_generator{m_form, m_messages};
};

} // namespace

class GeneratorTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheEventBlock_data()
    {
        // The second column is the name of a fixture file, not the block itself.
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<QString>("expected");

        const SetChoice fire{row(Category::AttrTolerance), 4, u"10"_s};
        const int attack = row(Event::OnAttack);
        const int equip = row(Event::OnStartEquip);

        QTest::newRow("attack, no set 2")
            << Choices{.event = attack, .first = status()} << u"attack_status.txt"_s;
        QTest::newRow("equip, both sets, unequip half")
            << Choices{.event = equip, .first = status(), .second = fire}
            << u"equip_both_sets.txt"_s;
        QTest::newRow("equip, attribute change")
            << Choices{.event = equip, .first = {row(Category::BodyAttribute), 2}}
            << u"equip_attribute.txt"_s;
        QTest::newRow("unequip event, plain block")
            << Choices{.event = row(Event::OnFinishEquip), .first = status()}
            << u"unequip_event.txt"_s;
        QTest::newRow("equip, unequip half unticked")
            << Choices{.event = equip, .first = status(), .unequip = false}
            << u"equip_unticked.txt"_s;
        QTest::newRow("equip, set 2 effect on its cancel row")
            << Choices{.event = equip,
                       .first = status(),
                       .second = {row(Category::ExtParam), 0, u"5"_s}}
            << u"equip_second_set_cancelled.txt"_s;
        QTest::newRow("consume, HP and SP recovery takes no amount")
            << Choices{.event = row(Event::OnConsume), .first = {row(Category::Heal), 3}}
            << u"consume_heal_all.txt"_s;
        QTest::newRow("equip, skill switch off")
            << Choices{.event = equip,
                       .first = {row(Category::SkillUsable), 1, u"3"_s, {}, true, false}}
            << u"equip_skill_switch_off.txt"_s;
        // The panel refuses the toggle under the equip event, but keeps it when the event is
        // switched afterwards; it has no mirror line, so no unequip half.
        QTest::newRow("toggle chosen before the equip event")
            << Choices{.event = attack, .first = {row(Category::Toggle), 3}, .laterEvent = equip}
            << u"equip_toggle_chosen_before.txt"_s;
        // Set 2 is only usable under the equip event, but keeps its row when the event changes.
        QTest::newRow("set 2 kept under the attack event")
            << Choices{.event = equip, .first = status(), .second = fire, .laterEvent = attack}
            << u"attack_second_set_kept.txt"_s;
    }

    void writesTheEventBlock()
    {
        QFETCH(Choices, choices);
        QFETCH(QString, expected);

        Bench bench;
        bench.apply(choices);
        // Text from before the run must be gone afterwards: the whole box is compared, so a block
        // appended to it would fail.
        bench.form().Text1TEST.setText(u"ユーザーが書いた\r\n何か"_s);
        bench.messages().shown.clear(); // settings warnings of the choices themselves
        // Goes through the button instead of calling generate(), so the button's connection is
        // tested too.
        bench.form().Command2.click();

        QVERIFY(bench.messages().shown.isEmpty());
        QCOMPARE(bench.form().Text1TEST.text().toUtf8(), fixture(expected));
    }

    // The second run has the same choices as the "attack, no set 2" row and is compared with the
    // same fixture, so nothing of set 2, the equip event or the hand-written line may remain.
    void secondRunReplacesTheFirstBlock()
    {
        Bench bench;
        bench.apply({.event = row(Event::OnStartEquip),
                     .first = status(),
                     .second = {row(Category::AttrTolerance), 4, u"10"_s}});
        script::Generator generator(bench.form(), bench.messages());
        QVERIFY(generator.generate());
        // The user edits the block, then changes the choices and runs again.
        bench.form().Text1TEST.setText(bench.form().Text1TEST.text() + u"手で足した行\r\n"_s);
        // Set 2 is cancelled while the equip event still stands. It is only usable under that
        // event and would keep its row once the event changed.
        bench.form().set(2).categoryPicker().choose(row(Category::Cancel));
        bench.form().Combo2A.choose(row(Event::OnAttack));
        QVERIFY(generator.generate());
        QCOMPARE(bench.form().Text1TEST.text().toUtf8(), fixture(u"attack_status.txt"_s));
    }

    // The rows follow the order of the checks: item, event, category, effect, values. Where
    // several choices are missing, the expected prompt names the earliest; with both values empty
    // it is the left box.
    void refusesTheFirstMissingChoice_data()
    {
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<QString>("prompt");

        const int attack = row(Event::OnAttack);
        QTest::newRow("nothing chosen")
            << Choices{.item = false}
            << u"アイテム（青枠）が選択されていません\r\nアイテム（青枠）を選択して下さい"_s;
        QTest::newRow("no item, the rest chosen")
            << Choices{.item = false, .event = attack, .first = status()}
            << u"アイテム（青枠）が選択されていません\r\nアイテム（青枠）を選択して下さい"_s;
        QTest::newRow("event on its cancel row")
            << Choices{.event = row(Event::Cancel)}
            << u"イベント（黄色枠）が選択されていません\r\nイベント（黄色枠）を選択して下さい"_s;
        QTest::newRow("no event chosen")
            << Choices{}
            << u"イベント（黄色枠）が選択されていません\r\nイベント（黄色枠）を選択して下さい"_s;
        QTest::newRow("no category chosen")
            << Choices{.event = attack}
            << u"種別項目（緑枠）が選択されていません\r\n種別項目（緑枠）を選択して下さい"_s;
        QTest::newRow("category on its cancel row")
            << Choices{.event = attack, .first = {row(Category::Cancel)}}
            << u"種別項目（緑枠）が選択されていません\r\n種別項目（緑枠）を選択して下さい"_s;
        QTest::newRow("effect item on its cancel row")
            << Choices{.event = attack, .first = {row(Category::ExtParam), 0, u"5"_s}}
            << u"効果項目（赤枠）が選択されていません\r\n効果項目（赤枠）を選択して下さい"_s;
        QTest::newRow("both values empty")
            << Choices{.event = attack, .first = {row(Category::Drain), 1}}
            << u"数値が入力されていません\r\n入力ボックス（水色枠左）へ値を入力して下さい"_s;
        QTest::newRow("right value empty")
            << Choices{.event = attack, .first = {row(Category::AutoSkill), 1, u"5"_s}}
            << u"数値が入力されていません\r\n入力ボックス（水色枠右）へ値を入力して下さい"_s;
        QTest::newRow("left value empty")
            << Choices{.event = attack, .first = {row(Category::ExtParam), 1}}
            << u"数値が入力されていません\r\n入力ボックス（水色枠左）へ値を入力して下さい"_s;
    }

    void refusesTheFirstMissingChoice()
    {
        QFETCH(Choices, choices);
        QFETCH(QString, prompt);

        Bench bench;
        bench.apply(choices);
        // A refused run must leave this text in place, which the last comparison checks.
        bench.form().Text1TEST.setText(u"前の内容"_s);
        bench.messages().shown.clear();
        script::Generator generator(bench.form(), bench.messages());

        QVERIFY(!generator.generate());
        // Exactly one message, even when several choices are missing: the run stops at the first.
        QCOMPARE(bench.messages().shown.size(), 1);
        const ui::Message& refusal = bench.messages().shown.first();
        QCOMPARE(refusal.prompt, prompt);
        QCOMPARE(refusal.title, u"空値エラー"_s);
        QCOMPARE(refusal.icon, ui::MessageIcon::Exclamation);
        QCOMPARE(refusal.buttons, ui::MessageButtons::Ok);
        QCOMPARE(bench.form().Text1TEST.text(), u"前の内容"_s);
    }

    void passesWithoutAskingForValues_data()
    {
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<QString>("line");

        const int attack = row(Event::OnAttack);
        // One space counts as a value. The line ends in two spaces, the separator and the typed
        // one.
        QTest::newRow("a left box of one space")
            << Choices{.event = attack, .first = {row(Category::ExtParam), 1, u" "_s}}
            << u"\tAddExtParam User VAR_STRAMOUNT  \r\n"_s;
        QTest::newRow("toggle, no value box")
            << Choices{.event = attack, .first = {row(Category::Toggle), 8, {}, {}, true, false}}
            << u"\t SplashAttack 0\r\n"_s;
        // Set 2 stands on effect row 0 with no values and is still written: what it lacks stays
        // blank, leaving "Add" and two spaces. The unequip half is off because the test expects a
        // block with a single event.
        QTest::newRow("set 2 never checked")
            << Choices{.event = row(Event::OnStartEquip),
                       .first = status(),
                       .second = {row(Category::Drain), 0},
                       .unequip = false}
            << u"\tAddExtParam User VAR_STRAMOUNT 5\r\n\tAdd  \r\n"_s;
    }

    void passesWithoutAskingForValues()
    {
        QFETCH(Choices, choices);
        QFETCH(QString, line);

        Bench bench;
        bench.apply(choices);
        bench.messages().shown.clear();
        bench.form().Command2.click();

        QVERIFY(bench.messages().shown.isEmpty());
        // The event's script name is read from the form, so the rows give only the lines between
        // the event and "return".
        const QString event = bench.form().List2A.currentText();
        QCOMPARE(bench.form().Text1TEST.text(),
                 u"item 1101\r\n\t"_s + event + u"\r\n"_s + line + u"return\r\n\r\n"_s);
    }
};

EDITOR_TEST(GeneratorTest)

#include "tst_generator.moc"
