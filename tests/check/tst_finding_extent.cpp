#include "check/database_checker.h"
#include "check/finding_extent.h"
#include "script/line_form.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(check::Kind)

class FindingExtentTest : public QObject {
    Q_OBJECT

private slots:
    // The text checked, the kind of finding looked at, and what a jump to it marks.
    void marksWhatTheFindingNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<check::Kind>("kind");
        QTest::addColumn<QString>("marked");
        using K = check::Kind;
        QTest::newRow("missing return: the event's header")
            << u"item 501\n\tevent OnAttack: // 攻撃時\n\tHealHP 10\n"_s << K::MissingReturn
            << u"event OnAttack:"_s;
        QTest::newRow("unknown event: its name")
            << u"item 501\n\tevent OnJump:\nreturn\n"_s << K::UnknownEvent << u"OnJump"_s;
        QTest::newRow("misspelling: the word alone")
            << u"item 501\n\tevent OnAttack:\n\t\tHaelHP 10\nreturn\n"_s << K::LikelyMisspelling
            << u"HaelHP"_s;
        QTest::newRow("unknown item: the header")
            << u"item 999 // 謎\n\tevent OnAttack:\nreturn\n"_s << K::UnknownItem << u"item 999"_s;
        QTest::newRow("duplicate item: the second header")
            << u"item 501\n\tevent OnAttack:\nreturn\nitem 501\n\tevent OnAttack:\nreturn\n"_s
            << K::DuplicateItem << u"item 501"_s;
        QTest::newRow("unbalanced if: the word")
            << u"item 501\n\tevent OnAttack:\n\tif (1)\n\t\tHealHP 10\nreturn\n"_s
            << K::UnbalancedIf << u"if"_s;
        QTest::newRow("unclosed comment: its opening")
            << u"item 501\n\tevent OnAttack:\nreturn\n\t/* 半分だけ\n"_s << K::UnclosedComment
            << u"/*"_s;
        QTest::newRow("outside a block: the line without trailing blanks")
            << u"迷子の行 \t\nitem 501\n\tevent OnAttack:\nreturn\n"_s << K::OutsideBlock
            << u"迷子の行"_s;
        // Two UTF-16 units before it: the column counts them as the original area does.
        QTest::newRow("unreadable byte after a character outside the BMP")
            << u"// 😀\uF782\nitem 501\n\tevent OnAttack:\nreturn\n"_s << K::UnreadableBytes
            << u"\uF782"_s;
        QTest::newRow("unwritable character outside the BMP")
            << u"// 印 😀 x\nitem 501\n\tevent OnAttack:\nreturn\n"_s << K::UnwritableCharacter
            << u"😀"_s;
    }
    void marksWhatTheFindingNames()
    {
        QFETCH(QString, text);
        QFETCH(check::Kind, kind);
        const QByteArray utf8 = text.toUtf8();
        const QList<check::Finding> findings = check::checkDatabase(
            utf8, {script::eventNames(), script::lineFirstWords()}, {u"item 501"_s});
        const auto found = std::find_if(findings.cbegin(), findings.cend(),
                                        [kind](const check::Finding& f) { return f.kind == kind; });
        QVERIFY2(found != findings.cend(), "no finding of that kind");
        const QByteArray line = utf8.split('\n').value(found->line - 1);
        const check::Extent extent = check::findingExtent(*found, line);
        QTEST(QString::fromUtf8(line.sliced(extent.start, extent.end - extent.start)), "marked");
        // Where the marked text ends, in the units of the column.
        QFETCH(QString, marked);
        QCOMPARE(check::endColumn(*found, line), found->column + marked.size());
    }

    // A column past the line's end (the text changed since the check) marks nothing; a subject
    // the text no longer holds there, its first character.
    void aLineThatChangedMarksLittle()
    {
        const check::Finding misspelt(check::Kind::LikelyMisspelling, 1, 3, u"HaelHP", u"HealHP");
        QCOMPARE(check::findingExtent(misspelt, "\t"), (check::Extent{1, 1}));
        QCOMPARE(check::findingExtent(misspelt, "\t\t薬 HealHP"), (check::Extent{2, 5}));
    }

    // The extents of a whole check, in bytes of the whole text, whatever its line ends: what
    // the original area underlines.
    void extentsInTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR LF") << "\r\n"_ba;
        QTest::newRow("LF") << "\n"_ba;
        QTest::newRow("CR") << "\r"_ba;
    }
    void extentsInTheWholeText()
    {
        QFETCH(QByteArray, lineEnd);
        const QByteArray text =
            u"// 赤ポーション\nitem 999\n\tevent OnJump:\n\tHaelHP 10\nreturn\n\t/* 閉じない"_s
                .toUtf8()
                .replace("\n", lineEnd);
        QList<check::Finding> findings = check::checkDatabase(
            text, {script::eventNames(), script::lineFirstWords()}, {u"item 501"_s});
        // Out of the text's order, and one on a line the text has not.
        std::reverse(findings.begin(), findings.end());
        findings.append(check::Finding(check::Kind::OutsideBlock, 99, 1, u"x"));
        const QList<check::Extent> extents = check::findingExtents(findings, text);
        QCOMPARE(extents.size(), findings.size());
        QStringList marked;
        for (const check::Extent& e : extents)
            marked.append(QString::fromUtf8(text.sliced(e.start, e.end - e.start)));
        QCOMPARE(marked, (QStringList{u"/*"_s, u"HaelHP"_s, u"OnJump"_s, u"item 999"_s, {}}));
    }
};

EDITOR_TEST(FindingExtentTest)
#include "tst_finding_extent.moc"
