/*
 * Pins the built-in catalogue tables and the mapping from a category number to the effect code
 * that belongs to it. The data rows name a table by a short string, which tableNamed resolves to
 * the event table, the category table or one of the effect tables. Table sizes, selected rows and
 * the shape of the cancel row are checked by separate tests, which share no state and can run in
 * any order.
 */
#include "catalogue/category.h"
#include "catalogue/table.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using catalogue::EffectCode;

namespace {

// A table by the name the tests give it: "event", "category" or an effect code's suffix.
const catalogue::Table& tableNamed(const QString& name)
{
    if (name == u"event"_s)
        return catalogue::eventTable();
    if (name == u"category"_s)
        return catalogue::categoryTable();
    for (EffectCode code : catalogue::kEffectCodes)
        if (catalogue::effectCodeSuffix(code) == name)
            return catalogue::effectTable(code);
    // qFatal ends the program and does not return, so the function needs no value to give back for
    // an unknown name.
    qFatal("no table %s", qPrintable(name));
}

} // namespace

class CatalogueTablesTest : public QObject {
    Q_OBJECT

private slots:
    void rowCount_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");

        // The count includes the cancel row at index 0, so 5 means four real events.
        QTest::newRow("event") << u"event"_s << 5;
        QTest::newRow("category") << u"category"_s << catalogue::kCategoryCount;
        QTest::newRow("EP") << u"EP"_s << 23;
        QTest::newRow("TG") << u"TG"_s << 9;
        QTest::newRow("HL") << u"HL"_s << 4;
        QTest::newRow("BA") << u"BA"_s << 11;
        QTest::newRow("RA") << u"RA"_s << 11;
        QTest::newRow("ST") << u"ST"_s << 10;
        QTest::newRow("SC") << u"SC"_s << 4;
        QTest::newRow("DR") << u"DR"_s << 3;
        QTest::newRow("ETC") << u"ETC"_s << 6;
        // The skills are read from their file, not built in.
        QTest::newRow("SKILL") << u"SKILL"_s << 0;
    }
    void rowCount()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        QCOMPARE(tableNamed(table).size(), rows);
    }

    void row_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("keyword");

        QTest::newRow("event cancel") << u"event"_s << 0 << u"イベント取消"_s << u""_s;
        // The keyword holds the whole opening of the line, with the word event and the colon, not
        // just the event's name.
        QTest::newRow("event on attack") << u"event"_s << 1 << u"攻撃時"_s << u"event OnAttack:"_s;
        QTest::newRow("event on unequip")
            << u"event"_s << 4 << u"装備解除時"_s << u"event OnFinishEquip:"_s;
        QTest::newRow("category cancel") << u"category"_s << 0 << u"種別設定取消"_s << u""_s;
        // AttrTolerace has to stay as it is spelt; the vocabulary test of the database checker
        // expects AddAttrTolerace as well.
        QTest::newRow("category 2 keeps its spelling")
            << u"category"_s << 2 << u"対属性攻撃耐性（％）"_s << u"AttrTolerace"_s;
        QTest::newRow("category 3 Damage")
            << u"category"_s << 3 << u"対属性追加攻撃力（％）"_s << u"Damage"_s;
        // Categories 3, 5 and 11 share the keyword Damage, so a keyword alone does not identify a
        // category.
        QTest::newRow("category 5 Damage")
            << u"category"_s << 5 << u"対種族追加攻撃力（％）"_s << u"Damage"_s;
        QTest::newRow("category 8 inner space")
            << u"category"_s << 8 << u"ステータス変化"_s << u"ExtParam User"_s;
        // Rows 9 and 13 have a label but no keyword, so an empty keyword in this table does not by
        // itself mark the cancel row.
        QTest::newRow("category 9 empty") << u"category"_s << 9 << u"トグル"_s << u""_s;
        QTest::newRow("category 11 Damage")
            << u"category"_s << 11 << u"サイズ修正"_s << u"Damage"_s;
        QTest::newRow("category 13 empty") << u"category"_s << 13 << u"その他"_s << u""_s;
        QTest::newRow("category 15 Skill")
            << u"category"_s << 15 << u"使用時スキル発動"_s << u"Skill"_s;
        QTest::newRow("category 16")
            << u"category"_s << 16 << u"スキル自動発動"_s << u"AutoSkill"_s;
        QTest::newRow("EP cancel") << u"EP"_s << 0 << u"取消"_s << u""_s;
        QTest::newRow("EP full-width") << u"EP"_s << 1 << u"ＳＴＲ"_s << u"VAR_STRAMOUNT"_s;
        QTest::newRow("EP full-width brackets")
            << u"EP"_s << 11 << u"ＤＥＦ（％）"_s << u"VAR_DEFPOWERPLUSPERCENT"_s;
        QTest::newRow("EP last") << u"EP"_s << 22 << u"ＳＰ回復率増減"_s << u"VAR_SPACCELERATION"_s;
        QTest::newRow("TG letter case") << u"TG"_s << 4 << u"魔法無力化"_s << u"Magicimmune"_s;
        QTest::newRow("TG last") << u"TG"_s << 8 << u"スプラッシュ攻撃"_s << u"SplashAttack"_s;
        QTest::newRow("HL combined") << u"HL"_s << 3 << u"ＨＰＳＰ回復量（値）"_s << u"HealAll"_s;
        QTest::newRow("BA poison") << u"BA"_s << 6 << u"毒"_s << u"PROPERTY_Poison"_s;
        QTest::newRow("BA spelling") << u"BA"_s << 9 << u"念"_s << u"PROPERTY_Telekenesis"_s;
        QTest::newRow("RA human") << u"RA"_s << 9 << u"人間型"_s << u"RACE_Human"_s;
        QTest::newRow("RA demon") << u"RA"_s << 7 << u"悪魔形"_s << u"RACE_Demon"_s;
        // 毒 appears in both BA and ST with different keywords, so a label has a meaning only
        // together with its table.
        QTest::newRow("ST poison, same label as BA")
            << u"ST"_s << 5 << u"毒"_s << u"HEALTHPoison"_s;
        QTest::newRow("ST last") << u"ST"_s << 9 << u"呪い"_s << u"HEALTHCurse"_s;
        QTest::newRow("SC large") << u"SC"_s << 3 << u"対大型（％）"_s << u"Large"_s;
        QTest::newRow("DR sp") << u"DR"_s << 2 << u"ＳＰ吸収率"_s << u"SPdrain"_s;
        QTest::newRow("ETC last") << u"ETC"_s << 5 << u"詠唱速度変化"_s << u"SpellCastTime"_s;
    }
    void row()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, keyword);

        // at() needs a row inside the table, since Qt does no more than assert on an index out of
        // range.
        const catalogue::Row& got = tableNamed(table).at(row);
        QCOMPARE(got.label, label);
        QCOMPARE(got.keyword, keyword);
    }

    // The cancel row of every table is the same shape, and nothing else has an empty label.
    void everyTableStartsWithItsCancelRow()
    {
        for (EffectCode code : catalogue::kEffectCodes) {
            const catalogue::Table& table = catalogue::effectTable(code);
            // The SKILL table is empty here, and first() must not be called on an empty list. The
            // event and category tables are not visited by this loop; their cancel rows carry
            // other labels.
            if (code == EffectCode::SKILL)
                continue;
            QCOMPARE(table.first().label, u"取消"_s);
            QVERIFY(table.first().keyword.isEmpty());
            // sliced(1) skips the cancel row, leaving the rows that need both a label and a
            // keyword.
            for (const catalogue::Row& row : table.sliced(1)) {
                QVERIFY(!row.label.isEmpty());
                QVERIFY2(!row.keyword.isEmpty(), qPrintable(row.label));
            }
        }
    }

    void effectCodeOfCategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("code"); // -1: none

        // Category numbers run from 0 to kCategoryCount - 1. The number before that range, the
        // cancel row 0 and the first number after the range must each give no code.
        QTest::newRow("none for -1") << -1 << -1;
        QTest::newRow("none for cancel") << 0 << -1;
        QTest::newRow("none past the end") << catalogue::kCategoryCount << -1;
        QTest::newRow("1 BA") << 1 << index(EffectCode::BA);
        // Several categories lead to one code: 1 and 3 both give BA, so a code cannot be turned
        // back into a single category.
        QTest::newRow("3 BA") << 3 << index(EffectCode::BA);
        QTest::newRow("4 RA") << 4 << index(EffectCode::RA);
        QTest::newRow("5 RA") << 5 << index(EffectCode::RA);
        QTest::newRow("6 ST") << 6 << index(EffectCode::ST);
        QTest::newRow("7 ST") << 7 << index(EffectCode::ST);
        QTest::newRow("8 EP") << 8 << index(EffectCode::EP);
        QTest::newRow("9 TG") << 9 << index(EffectCode::TG);
        QTest::newRow("10 HL") << 10 << index(EffectCode::HL);
        QTest::newRow("11 SC") << 11 << index(EffectCode::SC);
        QTest::newRow("12 DR") << 12 << index(EffectCode::DR);
        QTest::newRow("13 ETC") << 13 << index(EffectCode::ETC);
        QTest::newRow("14 SKILL") << 14 << index(EffectCode::SKILL);
        QTest::newRow("16 SKILL") << 16 << index(EffectCode::SKILL);
    }
    void effectCodeOfCategory()
    {
        QFETCH(int, category);
        QFETCH(int, code);

        const std::optional<EffectCode> got = catalogue::effectCodeOf(category);
        // A code of -1 in the data stands for an empty optional. Category 3 must give a value
        // whose index is that of BA, while category 0 must give none; the if below keeps *got from
        // being read when it is empty.
        QCOMPARE(got.has_value(), code >= 0);
        if (got)
            QCOMPARE(index(*got), code);
    }
};
EDITOR_TEST(CatalogueTablesTest)

#include "tst_catalogue_tables.moc"
