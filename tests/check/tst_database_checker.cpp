#include "check/database_checker.h"
#include "data/cp932.h"
#include "script/line_form.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(FIXTURE_DIR "/check/");

QByteArray fixture(const QString& name)
{
    QFile file(kFixtures + name);
    // A missing file stops the whole run, because an empty text returned instead could pass for a
    // fixture with nothing to report.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return file.readAll();
}

check::Vocabulary catalogueVocabulary()
{
    return {script::eventNames(), script::lineFirstWords()};
}

QStringList fixtureItems()
{
    QStringList headers;
    for (int id = 501; id <= 510; ++id)
        headers.append(u"item "_s + QString::number(id));
    // Needed by the duplicate row of messagesInEnglish, whose blocks are headed item %2.
    headers.append(u"item %2"_s);
    return headers;
}

QStringList formatted(const QList<check::Finding>& findings)
{
    QStringList lines;
    for (const check::Finding& f : findings)
        lines.append(check::formatFinding(f));
    return lines;
}

// The same text with every line end made `end`.
QByteArray withLineEnds(QByteArray text, QByteArrayView end)
{
    // CR LF has to go first: replacing the lone CR earlier would turn each CR LF into two line
    // ends. "a\r\nb\rc" becomes "a\nb\nc", and the last step swaps in the wanted end.
    text.replace("\r\n", "\n").replace('\r', '\n');
    return text.replace("\n", end.toByteArray());
}

} // namespace

class DatabaseCheckerTest : public QObject {
    Q_OBJECT

private slots:
    // Each fixture NAME.txt is checked against the item headers item 501 to item 510 and gives
    // the lines of NAME.expected, whatever its line ends are.
    void findsWhatEachFixtureHolds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("lineEnd");
        // Fixtures are found by listing the folder, so a new NAME.txt is picked up by itself and
        // needs a NAME.expected beside it. The check below makes an empty listing a failure.
        const QStringList names = QDir(kFixtures).entryList({u"*.txt"_s}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& file : names) {
            const QString name = file.chopped(4);
            for (const auto& [label, end] : {std::pair{"as written", QByteArray()},
                                             {"CR LF", "\r\n"_ba},
                                             {"LF", "\n"_ba},
                                             {"CR", "\r"_ba}})
                QTest::addRow("%s, %s", qPrintable(name), label) << name << end;
        }
    }
    void findsWhatEachFixtureHolds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, lineEnd);
        QByteArray text = fixture(name + u".txt"_s);
        if (!lineEnd.isEmpty())
            text = withLineEnds(text, lineEnd);
        const QList<check::Finding> findings =
            check::checkDatabase(text, catalogueVocabulary(), fixtureItems());
        // Skipping empty parts drops the piece after the last newline, and lets an empty file
        // stand for no findings.
        QStringList expected =
            QString::fromUtf8(fixture(name + u".expected"_s)).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(formatted(findings), expected);
    }

    // The check read as the text comes, a few bytes at a time (a CR LF cut between its two
    // bytes, a character between its bytes, an item header before the item files are known),
    // finds what the whole text gives.
    void readInPiecesFindsTheSame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("lineEnd");
        for (const QString& file : QDir(kFixtures).entryList({u"*.txt"_s}, QDir::Files)) {
            for (const auto& [label, end] :
                 {std::pair{"CR LF", "\r\n"_ba}, {"LF", "\n"_ba}, {"CR", "\r"_ba}})
                QTest::addRow("%s, %s", qPrintable(file.chopped(4)), label)
                    << file.chopped(4) << end;
        }
    }
    void readInPiecesFindsTheSame()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, lineEnd);
        const QByteArray text = withLineEnds(fixture(name + u".txt"_s), lineEnd);
        const QList<check::Finding> whole =
            check::checkDatabase(text, catalogueVocabulary(), fixtureItems());
        // The item files known before the text, half-way through it, or at its end.
        for (const qsizetype step : {1, 2, 5, 64}) {
            for (const qsizetype itemsAt : {qsizetype(0), text.size() / 2, text.size()}) {
                check::DatabaseCheck checking(catalogueVocabulary());
                bool known = false;
                for (qsizetype size = 0; size < text.size(); size += step) {
                    if (!known && size >= itemsAt) {
                        checking.knowItems(fixtureItems());
                        known = true;
                    }
                    checking.read(QByteArrayView(text).first(size), false);
                }
                if (!known)
                    checking.knowItems(fixtureItems());
                checking.read(text, true);
                QCOMPARE(formatted(checking.finish()), formatted(whole));
            }
        }
    }

    // A text decoded from code page 932 holds nothing the code page cannot save, so the check
    // of such a text looks again only at what may be a kept byte: every byte and every pair of
    // bytes, valid or not, in comments and in code, long lines and short, in pieces cut inside
    // characters, gives what the check of any text finds.
    void decodedTextFindsTheSame()
    {
        QByteArray bytes = "item 501\r\n\tevent OnAttack:\r\n"_ba;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes += "\t// "_ba + char(b) + "\r\n\t"_ba + char(b) + char(b) + "x\r\n"_ba;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead >= 0xA0 && lead < 0xE0)
                continue;
            for (const QByteArrayView start : {"\t// "_ba, "\tHealHP "_ba}) {
                bytes += start;
                for (int trail = 0x30; trail <= 0xFF; ++trail)
                    bytes += char(lead) + QByteArray(1, char(trail));
                bytes += "\r\n";
            }
            // One cut off by the line's end.
            bytes += "\t"_ba + char(lead) + "\r\n"_ba;
        }
        bytes += "return\r\n";
        QByteArray text;
        data::decodeCp932ToUtf8(bytes, text);
        const QStringList any =
            formatted(check::checkDatabase(text, catalogueVocabulary(), fixtureItems()));
        QVERIFY(any.size() > 200);
        for (const qsizetype step : {qsizetype(7), qsizetype(4096), text.size()}) {
            check::DatabaseCheck checking(catalogueVocabulary(), text.size(),
                                          check::DatabaseCheck::Origin::DecodedCp932);
            checking.knowItems(fixtureItems());
            for (qsizetype size = step; size < text.size(); size += step)
                checking.read(QByteArrayView(text).first(size), false);
            checking.read(text, true);
            QCOMPARE(formatted(checking.finish()), any);
        }
    }

    void messagesInEnglish_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing return")
            << "item 501\n\tevent OnAttack:\n"_ba
            << u"2:2: error: missing-return: event OnAttack of item 501 does not end in return"_s;
        QTest::newRow("misspelling")
            << "item 501\n\tevent OnAttack:\n\tHaelHP 1\nreturn\n"_ba
            << u"3:2: warning: likely-misspelling: HaelHP: did you mean HealHP?"_s;
        QTest::newRow("missing return before any block")
            << "\tevent OnAttack:\n"_ba
            << u"1:2: error: missing-return: event OnAttack outside any block does not end in return"_s;
        // A header's own "%2" is no place for a value.
        QTest::newRow("duplicate")
            << "item %2\nitem %2\n"_ba
            << u"2:1: warning: duplicate-item: item %2 has a block on line 1 already"_s;
        QTest::newRow("unknown event")
            << "item 501\n\tevent OnAtack:\nreturn\n"_ba
            << u"2:8: warning: unknown-event: event OnAtack is not in the event table (OnAttack, "
               u"OnConsume, OnStartEquip, OnFinishEquip)"_s;
        QTest::newRow("duplicate of another case")
            << "item 501\nItem 501\n"_ba
            << u"2:1: warning: duplicate-item: Item 501 has a block on line 1 already"_s;
        // EE E0 as the area holds it: two kept bytes.
        QTest::newRow("second code")
            << "// \xEF\x9F\xAE\xEF\x9F\xA0\n"_ba
            << u"1:4: note: unreadable-bytes: another code of 髙 (EE E0), which Windows reads as "
               u"髙; it is saved as it is"_s;
    }
    void messagesInEnglish()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const QList<check::Finding> findings =
            check::checkDatabase(text, catalogueVocabulary(), fixtureItems());
        QCOMPARE(findings.size(), 1);
        QCOMPARE(check::formatFinding(findings[0], check::Language::English), expected);
    }

    void oneEditApart_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("apart");
        // Swapping two neighbouring letters counts as one edit though it changes two positions: ae
        // in HaelHP against ea in HealHP.
        QTest::newRow("swapped neighbours") << "HaelHP"_ba
                                            << "HealHP"_ba << true;
        QTest::newRow("swapped at the end") << "HealPH"_ba
                                            << "HealHP"_ba << true;
        QTest::newRow("changed") << "HeelHP"_ba
                                 << "HealHP"_ba << true;
        QTest::newRow("dropped") << "HealH"_ba
                                 << "HealHP"_ba << true;
        QTest::newRow("dropped first") << "ealHP"_ba
                                       << "HealHP"_ba << true;
        QTest::newRow("added") << "HealHPP"_ba
                               << "HealHP"_ba << true;
        QTest::newRow("equal") << "HealHP"_ba
                               << "HealHP"_ba << false;
        QTest::newRow("two changed") << "HeelHQ"_ba
                                     << "HealHP"_ba << false;
        QTest::newRow("swapped apart") << "HPalHe"_ba
                                       << "HealHP"_ba << false;
        QTest::newRow("two dropped") << "HeaH"_ba
                                     << "HealHP"_ba << false;
        // h and H are different letters here, so a difference in case is one change and not
        // equality.
        QTest::newRow("case") << "healHP"_ba
                              << "HealHP"_ba << true;
        QTest::newRow("empty and one") << ""_ba
                                       << "H"_ba << true;
    }
    void oneEditApart()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, apart);
        QCOMPARE(check::oneEditApart(a, b), apart);
        // The result must not depend on the argument order, so each row also covers its mirror: a
        // dropped letter seen from the other side is an added one.
        QCOMPARE(check::oneEditApart(b, a), apart);
    }

    // The vocabulary is what the generator can write: the first word of every line form.
    void vocabularyIsTheGeneratorsFirstWords()
    {
        // The event names are compared as a full list in order, the line words below only by
        // membership, so an additional line form does not break this test.
        QCOMPARE(script::eventNames(), (QStringList{u"OnAttack"_s, u"OnConsume"_s,
                                                    u"OnStartEquip"_s, u"OnFinishEquip"_s}));
        const QStringList words = script::lineFirstWords();
        for (const QString& word :
             {u"BodyAttribute"_s, u"AddAttrTolerace"_s, u"SubStateAttack"_s, u"AddExtParam"_s,
              u"AttrAddDamage"_s, u"RaceSubDamage"_s, u"SizeAddDamage"_s, u"IndestructibleWeapon"_s,
              u"HealAll"_s, u"SubSPdrain"_s, u"AddMagicAttackReflect"_s, u"EnableSkill"_s,
              u"DisableSkill"_s, u"Skill"_s, u"AutoSkill"_s})
            QVERIFY2(words.contains(word), qPrintable(word));
        // Words that do not open a line by themselves must be absent: Add is just the beginning of
        // words such as AddExtParam, and User comes after that first word.
        for (const QString& word : {u"Add"_s, u"ExtParam"_s, u"User"_s, u"VAR_STRAMOUNT"_s})
            QVERIFY2(!words.contains(word), qPrintable(word));
    }

    // Nothing but the text it is given: an empty text and one of blank lines and comments hold
    // nothing to report.
    void emptyTextsAreQuiet_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank lines") << "\r\n\n\r \t\r\n"_ba;
        QTest::newRow("comments") << "// a\n/* b\n c */\n  // d\n"_ba;
    }
    void emptyTextsAreQuiet()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(check::checkDatabase(text, catalogueVocabulary(), fixtureItems()),
                 QList<check::Finding>());
    }
};

EDITOR_TEST(DatabaseCheckerTest)

#include "tst_database_checker.moc"
