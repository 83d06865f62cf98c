/*
 * Checks what panel::fillCatalogue puts into a fresh form: row counts, row texts, the absence of a
 * selection, the absence of clicks and the order in which the lists are filled. The tests build
 * their own form instead of using PanelFixture, because the fixture has already filled it. Where
 * skill rows matter, addSkillRows runs before the fill, as the fill must leave those rows alone.
 * Expected texts come from the catalogue tables, while the counts and the order are written out
 * here.
 */
#include "catalogue/table.h"
#include "panel/catalogue_fill.h"
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::EffectCode;

namespace {

// Gives the SKILL pair of both sets two rows, the cancel row with an empty keyword and one skill.
// It must run before fillCatalogue, so that a fill that cleared or extended the SKILL lists would
// be noticed.
void addSkillRows(ui::DazezerAv& form)
{
    for (int number : {1, 2}) {
        form.set(number).keywordList(EffectCode::SKILL).addRow(QString());
        form.set(number).picker(EffectCode::SKILL).addRow(u"取消"_s);
        form.set(number).keywordList(EffectCode::SKILL).addRow(u"SK_FIRST"_s);
        form.set(number).picker(EffectCode::SKILL).addRow(u"一の技"_s);
    }
}

// Returns one column of a table in row order, ready to compare with ListControl::rows() in one
// step.
QStringList labels(const catalogue::Table& table)
{
    QStringList texts;
    for (const catalogue::Row& row : table)
        texts.append(row.label);
    return texts;
}

QStringList keywords(const catalogue::Table& table)
{
    QStringList texts;
    for (const catalogue::Row& row : table)
        texts.append(row.keyword);
    return texts;
}

} // namespace

class CatalogueFillTest : public QObject {
    Q_OBJECT

private slots:
    // Makes 21 test rows: the event pair, then for each of the two sets its category pair and nine
    // effect pairs. SKILL is left out because its rows do not come from fillCatalogue.
    void everyPairHoldsItsTableWithoutSelection_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("keywordList");
        QTest::addColumn<int>("rows");

        QTest::newRow("event") << u"Combo2A"_s << u"List2A"_s << 5;
        for (const QString& tag : {u"2A"_s, u"2B"_s}) {
            QTest::addRow("%s category", qPrintable(tag))
                << u"Combo"_s + tag + u"_SEL"_s << u"List"_s + tag + u"_SEL"_s << 17;
            // The counts are looked up by index(code) and there is none for SKILL, so the other
            // nine codes must have the indices 0 to 8.
            const std::array<int, catalogue::kEffectCodeCount - 1> rows = {23, 9, 4, 11, 11,
                                                                           10, 4, 3, 6};
            for (EffectCode code : catalogue::kEffectCodes) {
                if (code == EffectCode::SKILL)
                    continue;
                const QString suffix = catalogue::effectCodeSuffix(code);
                QTest::addRow("%s %s", qPrintable(tag), qPrintable(suffix))
                    << u"Combo"_s + tag + u'_' + suffix << u"List"_s + tag + u'_' + suffix
                    << rows[index(code)];
            }
        }
    }
    void everyPairHoldsItsTableWithoutSelection()
    {
        QFETCH(QString, picker);
        QFETCH(QString, keywordList);
        QFETCH(int, rows);

        ui::DazezerAv form;
        addSkillRows(form);
        panel::fillCatalogue(form);

        const auto* combo = form.find<ui::ListControl>(picker);
        const auto* list = form.find<ui::ListControl>(keywordList);
        QVERIFY(combo && list);
        QCOMPARE(combo->rowCount(), rows);
        QCOMPARE(list->rowCount(), rows);
        // -1 means no selection at all, which differs from row 0, the cancel row.
        QCOMPARE(combo->selectedRow(), -1);
        QCOMPARE(list->selectedRow(), -1);
        QCOMPARE(list->currentText(), QString());
    }

    // Labels and keywords land at the row numbers of their table, the same in both sets; the
    // skill rows read before are left as they were.
    void rowsStandInTableOrder()
    {
        ui::DazezerAv form;
        addSkillRows(form);
        panel::fillCatalogue(form);

        QCOMPARE(form.Combo2A.rows(), labels(catalogue::eventTable()));
        QCOMPARE(form.List2A.rows(), keywords(catalogue::eventTable()));
        for (int number : {1, 2}) {
            const ui::EditSet& set = form.set(number);
            QCOMPARE(set.categoryPicker().rows(), labels(catalogue::categoryTable()));
            QCOMPARE(set.categoryKeywords().rows(), keywords(catalogue::categoryTable()));
            for (EffectCode code : catalogue::kEffectCodes) {
                if (code == EffectCode::SKILL)
                    continue;
                QCOMPARE(set.picker(code).rows(), labels(catalogue::effectTable(code)));
                QCOMPARE(set.keywordList(code).rows(), keywords(catalogue::effectTable(code)));
            }
            QCOMPARE(set.picker(EffectCode::SKILL).rows(), QStringList({u"取消"_s, u"一の技"_s}));
            QCOMPARE(set.keywordList(EffectCode::SKILL).rows(),
                     QStringList({QString(), u"SK_FIRST"_s}));
        }
        // The comparisons above only show that the form agrees with the tables. This fixed label
        // also pins a row number, so a shifted table is noticed.
        QCOMPARE(form.set(1).categoryPicker().row(1), u"アイテム属性変化"_s);
        QCOMPARE(form.set(2).categoryPicker().row(1), u"アイテム属性変化"_s);
    }

    // Listens to each list control on the form, pickers and keyword lists alike. A click during
    // the fill would run the panel's choice handling before the user has chosen anything.
    void fillRaisesNoClick()
    {
        ui::DazezerAv form;
        addSkillRows(form);
        int clicks = 0;
        for (ui::Control* control : form.controls())
            if (auto* list = qobject_cast<ui::ListControl*>(control))
                connect(list, &ui::ListControl::clicked, this, [&clicks] { ++clicks; });

        panel::fillCatalogue(form);

        QCOMPARE(clicks, 0);
    }

    // Notes a list's name only when it differs from the last one noted, so five rows added in
    // succession to Combo2A give one entry. Filling a picker and its keyword list alternately
    // would repeat the names and fail.
    void pairsAreFilledInStartUpOrder()
    {
        ui::DazezerAv form;
        QStringList order;
        for (ui::Control* control : form.controls())
            if (auto* list = qobject_cast<ui::ListControl*>(control))
                connect(list, &ui::ListControl::rowAdded, this, [&order, list] {
                    if (order.isEmpty() || order.last() != list->name())
                        order.append(list->name());
                });

        panel::fillCatalogue(form);

        // Each picker comes before its keyword list, and a set's category pair comes after its
        // effect pairs.
        QStringList expected{u"Combo2A"_s, u"List2A"_s};
        for (const QString& tag : {u"2A"_s, u"2B"_s}) {
            for (const char* suffix : {"EP", "TG", "HL", "BA", "RA", "ST", "SC", "DR", "ETC"})
                expected << u"Combo"_s + tag + u'_' + QLatin1StringView(suffix)
                         << u"List"_s + tag + u'_' + QLatin1StringView(suffix);
            expected << u"Combo"_s + tag + u"_SEL"_s << u"List"_s + tag + u"_SEL"_s;
        }
        QCOMPARE(order, expected);
    }
};
EDITOR_TEST(CatalogueFillTest)

#include "tst_catalogue_fill.moc"
