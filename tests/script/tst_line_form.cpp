/*
 * Checks the script lines built from one edit set against literal expected text, and the four
 * modifier words those lines use. Each data row gives a set number, a category row, an effect row,
 * the two box texts and two ticks. The test writes these into a form, asks modifierWords for the
 * words, then passes set and words to effectLine and unequipBody. The form is rebuilt before each
 * row, so no selection or tick carries over. The other set is always given opposite ticks, so a
 * mix-up between sets changes the result.
 */
#include "catalogue/category.h"
#include "catalogue/table.h"
#include "panel/catalogue_fill.h"
#include "script/line_form.h"
#include "script/modifier_words.h"
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::Category;
using catalogue::EffectCode;

namespace {

// The state a category and effect choice leaves in a set, set directly: the panel refuses some
// of these combinations (set 2 on the attribute change, the toggle under the equip events) that
// a set can still hold, and the lines must be right for those too.
void put(ui::EditSet& set, Category category, int effectRow)
{
    // The category picker and the category keyword list run in parallel, so one row number has to
    // go to both.
    const int row = catalogue::row(category);
    set.categoryPicker().setSelectedRow(row);
    set.categoryKeywords().setSelectedRow(row);
    // Without an effect code for the category, effectRow is ignored and the effect lists keep the
    // state they already had.
    if (const auto code = catalogue::effectCodeOf(row)) {
        set.picker(*code).setSelectedRow(effectRow);
        // The cancel row leaves the keyword list without a selection.
        set.keywordList(*code).setSelectedRow(effectRow == 0 ? -1 : effectRow);
    }
}

} // namespace

class LineFormTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just once per test function, so every row
    // starts from a newly built form.
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        for (int number : {1, 2}) {
            ui::EditSet& set = m_form->set(number);
            // Both skill lists get the same two rows in step: row 0 is the cancel row with an
            // empty keyword, row 1 pairs the keyword SampleSkill with its displayed name. The
            // skill rows of the table choose effect 1 and therefore expect SampleSkill in the
            // line.
            set.keywordList(EffectCode::SKILL).addRow(QString());
            set.picker(EffectCode::SKILL).addRow(u"取消"_s);
            set.keywordList(EffectCode::SKILL).addRow(u"SampleSkill"_s);
            set.picker(EffectCode::SKILL).addRow(u"見本の技"_s);
        }
        panel::fillCatalogue(*m_form);
    }

    void linesOfEachForm_data()
    {
        // Every row below streams its values in this column order, and the types must match both
        // here and in the QFETCH calls; Qt Test aborts on a mismatch.
        QTest::addColumn<int>("set");
        QTest::addColumn<Category>("category");
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("direction");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("effectLine");
        QTest::addColumn<QString>("unequipBody");

        // One row per form, with the worked choices.
        QTest::newRow("attribute")
            << 1 << Category::BodyAttribute << 2 << u""_s << u""_s << true << true
            << u"\tBodyAttribute PROPERTY_Water\r\n"_s << u"BodyAttribute PROPERTY_Nothing"_s;
        // The ticked direction puts Add in the effect line, and the unequip body takes the
        // opposite word with the same keyword and value. The effect line carries a leading tab and
        // a line break; the body has neither.
        QTest::newRow("direction, status")
            << 1 << Category::ExtParam << 1 << u"5"_s << u""_s << true << true
            << u"\tAddExtParam User VAR_STRAMOUNT 5\r\n"_s << u"SubExtParam User VAR_STRAMOUNT 5"_s;
        QTest::newRow("direction, not ticked")
            << 1 << Category::AttrTolerance << 4 << u"10"_s << u""_s << false << true
            << u"\tSubAttrTolerace PROPERTY_Fire 10\r\n"_s << u"AddAttrTolerace PROPERTY_Fire 10"_s;
        // In the qualified forms the direction word stands inside the command: Attr, then Add,
        // then Damage. An Add placed in front would be wrong here though right for ExtParam.
        QTest::newRow("qualified, attribute")
            << 1 << Category::AttrDamage << 7 << u"20"_s << u""_s << true << true
            << u"\tAttrAddDamage PROPERTY_Saint 20\r\n"_s << u"AttrSubDamage PROPERTY_Saint 20"_s;
        QTest::newRow("qualified, race")
            << 1 << Category::RaceDamage << 10 << u"15"_s << u""_s << true << true
            << u"\tRaceAddDamage RACE_Dragon 15\r\n"_s << u"RaceSubDamage RACE_Dragon 15"_s;
        QTest::newRow("qualified, size")
            << 1 << Category::SizeDamage << 3 << u"10"_s << u""_s << true << true
            << u"\tSizeAddDamage Large 10\r\n"_s << u"SizeSubDamage Large 10"_s;
        // A toggle writes the switch as 1 or 0 after the keyword and has no unequip body. The
        // space after the tab belongs to the expected text.
        QTest::newRow("toggle") << 1 << Category::Toggle << 3 << u""_s << u""_s << true << true
                                << u"\t NoDispell 1\r\n"_s << u""_s;
        QTest::newRow("recovery") << 1 << Category::Heal << 1 << u"15"_s << u""_s << true << true
                                  << u"\tHealHP 15\r\n"_s << u""_s;
        // The only direction form here that writes both boxes, left before right: 5 and 30 appear
        // in that order in both lines.
        QTest::newRow("two values") << 1 << Category::Drain << 1 << u"5"_s << u"30"_s << true
                                    << true << u"\tAddHPdrain 5 30\r\n"_s << u"SubHPdrain 5 30"_s;
        // The switch words replace the direction words in this form: Enable goes to the effect
        // line and Disable to the unequip body.
        QTest::newRow("skill switch")
            << 1 << Category::SkillUsable << 1 << u"3"_s << u""_s << true << true
            << u"\tEnableSkill SampleSkill 3\r\n"_s << u"DisableSkill SampleSkill 3"_s;
        QTest::newRow("skill") << 1 << Category::SkillOnUse << 1 << u"2"_s << u""_s << true << true
                               << u"\tSkill SampleSkill 2\r\n"_s << u""_s;
        // Two values like the drain form, but no modifier word and nothing to undo on unequip.
        QTest::newRow("auto skill") << 1 << Category::AutoSkill << 1 << u"5"_s << u"10"_s << true
                                    << true << u"\tAutoSkill SampleSkill 5 10\r\n"_s << u""_s;
        // The right box is hidden for this category and may hold a stale text: not written.
        QTest::newRow("other") << 1 << Category::Other << 1 << u"7"_s << u"99"_s << false << true
                               << u"\tSubRangeAttackDamage 7\r\n"_s << u"AddRangeAttackDamage 7"_s;
        // Both boxes hold 5, yet both results must be empty: the cancelled category decides, not
        // the leftover values.
        QTest::newRow("cancel row")
            << 1 << Category::Cancel << 0 << u"5"_s << u"5"_s << true << true << u""_s << u""_s;

        // The edges that catch a wrong join.
        QTest::newRow("toggle, switch off") << 1 << Category::Toggle << 8 << u""_s << u""_s << true
                                            << false << u"\t SplashAttack 0\r\n"_s << u""_s;
        // The space between User and VAR_ASPD must survive exactly once. With the direction
        // unticked, the words also swap: Sub in the effect line, Add in the body.
        QTest::newRow("inner space of the keyword")
            << 1 << Category::ExtParam << 15 << u"3"_s << u""_s << false << true
            << u"\tSubExtParam User VAR_ASPD 3\r\n"_s << u"AddExtParam User VAR_ASPD 3"_s;
        // An empty box still leaves the separator, so the line ends in a space before the line
        // break.
        QTest::newRow("HP and SP recovery, box emptied")
            << 1 << Category::Heal << 3 << u""_s << u""_s << true << true << u"\tHealAll \r\n"_s
            << u""_s;
        // The sign is copied as text and does not turn Add into Sub.
        QTest::newRow("negative value as typed")
            << 1 << Category::ExtParam << 1 << u"-5"_s << u""_s << true << true
            << u"\tAddExtParam User VAR_STRAMOUNT -5\r\n"_s
            << u"SubExtParam User VAR_STRAMOUNT -5"_s;
        // The ticks disagree on purpose: direction would give its first word, but the unticked
        // switch gives Disable in the line and Enable in the body.
        QTest::newRow("skill switch off, direction ignored")
            << 1 << Category::SkillUsable << 1 << u"3"_s << u""_s << true << false
            << u"\tDisableSkill SampleSkill 3\r\n"_s << u"EnableSkill SampleSkill 3"_s;

        // Set 2 is never checked: its empty parts stay in the line.
        QTest::newRow("set 2, effect cancelled")
            << 2 << Category::ExtParam << 0 << u"5"_s << u""_s << true << true
            << u"\tAddExtParam User  5\r\n"_s << u"SubExtParam User  5"_s;
        // The separator before the missing value stays, so both results end in a space.
        QTest::newRow("set 2, left box empty")
            << 2 << Category::AttrTolerance << 4 << u""_s << u""_s << true << true
            << u"\tAddAttrTolerace PROPERTY_Fire \r\n"_s << u"SubAttrTolerace PROPERTY_Fire "_s;
        // The same choice in set 1 yields a BodyAttribute line and its reset; in set 2 both
        // results are empty.
        QTest::newRow("set 2, attribute") << 2 << Category::BodyAttribute << 2 << u""_s << u""_s
                                          << true << true << u""_s << u""_s;
        QTest::newRow("set 2, toggle") << 2 << Category::Toggle << 3 << u""_s << u""_s << true
                                       << false << u"\t NoDispell 0\r\n"_s << u""_s;
        // Set 2 follows its own unticked direction: Sub in the line, Add in the body.
        QTest::newRow("set 2, qualified")
            << 2 << Category::RaceDamage << 10 << u"15"_s << u""_s << false << true
            << u"\tRaceSubDamage RACE_Dragon 15\r\n"_s << u"RaceAddDamage RACE_Dragon 15"_s;
    }

    void linesOfEachForm()
    {
        QFETCH(int, set);
        QFETCH(Category, category);
        QFETCH(int, effect);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, direction);
        QFETCH(bool, switchOn);

        // A reference into the form, so the changes below are what the script functions read.
        ui::EditSet& chosen = m_form->set(set);
        put(chosen, category, effect);
        chosen.leftValue().setText(left);
        chosen.rightValue().setText(right);
        chosen.directionCheck().setTicked(direction);
        chosen.switchCheck().setTicked(switchOn);
        // The other set holds the opposite states and other values: each set reads its own.
        ui::EditSet& other = m_form->set(3 - set);
        // Since 3 - set maps 1 to 2 and 2 to 1, this is the set not under test. Reading from it by
        // mistake would bring in 8, 9 or the reversed words.
        put(other, Category::ExtParam, 2);
        other.leftValue().setText(u"8"_s);
        other.rightValue().setText(u"9"_s);
        other.directionCheck().setTicked(!direction);
        other.switchCheck().setTicked(!switchOn);

        // Taken after all ticks are set, because the words are passed on to both line functions as
        // they stand now.
        const script::ModifierWords words = script::modifierWords(chosen);
        // QTEST compares with the named data column and leaves the function on a mismatch, so the
        // unequip body is compared once the effect line is right.
        QTEST(script::effectLine(chosen, words), "effectLine");
        QTEST(script::unequipBody(chosen, words), "unequipBody");
    }

    void modifierWordsFollowTheirCheckboxes_data()
    {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QStringList>("words");

        // The order is direction, its opposite, switch word, its opposite. Each checkbox swaps its
        // own pair and leaves the other pair alone.
        QTest::newRow("both ticked")
            << true << true << QStringList{u"Add"_s, u"Sub"_s, u"Enable"_s, u"Disable"_s};
        QTest::newRow("direction ticked")
            << true << false << QStringList{u"Add"_s, u"Sub"_s, u"Disable"_s, u"Enable"_s};
        QTest::newRow("switch ticked")
            << false << true << QStringList{u"Sub"_s, u"Add"_s, u"Enable"_s, u"Disable"_s};
        QTest::newRow("none ticked")
            << false << false << QStringList{u"Sub"_s, u"Add"_s, u"Disable"_s, u"Enable"_s};
    }

    void modifierWordsFollowTheirCheckboxes()
    {
        QFETCH(bool, direction);
        QFETCH(bool, switchOn);
        QFETCH(QStringList, words);

        for (int number : {1, 2}) {
            // Hidden, as they open: a hidden checkbox counts all the same.
            ui::EditSet& set = m_form->set(number);
            // Each pass sets all four checkboxes, so the second pass does not depend on the
            // opposite ticks the first one left in set 2.
            set.directionCheck().setTicked(direction);
            set.switchCheck().setTicked(switchOn);
            m_form->set(3 - number).directionCheck().setTicked(!direction);
            m_form->set(3 - number).switchCheck().setTicked(!switchOn);
            QVERIFY(!set.directionCheck().isVisible());
            const script::ModifierWords got = script::modifierWords(set);
            // The extra parentheses keep the commas of the braced list from being read as further
            // macro arguments.
            QCOMPARE((QStringList{got.direction, got.oppositeDirection, got.switchWord,
                                  got.oppositeSwitch}),
                     words);
        }
    }

private:
    // Null until the first init, then replaced by each later one; references taken from an earlier
    // form must not be kept across rows.
    std::unique_ptr<ui::DazezerAv> m_form;
};

// The registration object adds a factory before main runs. It has to follow the class, since the
// factory constructs it and needs the complete type.
EDITOR_TEST(LineFormTest)

#include "tst_line_form.moc"
