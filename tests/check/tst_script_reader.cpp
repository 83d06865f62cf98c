/*
 * Checks what a script reader says of an item script line by line: the style of its bytes, fold
 * levels, the item header a line holds, and completion words, plus the tip text that item names
 * give for a header. The style and fold tests thread one LineState through the lines from the
 * first, because a line's meaning depends on what stands open above it. They share one constant
 * reader, so nothing read in one row can reach the next. Styles and positions are counted in UTF-8
 * bytes, not in QString units.
 */
#include "check/item_names.h"
#include "check/script_reader.h"
#include "script/line_form.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using check::FoldLevel;
using check::LineState;
using check::ScriptStyle;

// Lets the style travel as a test column's value between addColumn and QFETCH. The macro has to
// stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(check::ScriptStyle)

namespace {

const check::ScriptReader& reader()
{
    // Built at the first call and not while globals are set up, so it doesn't depend on the order
    // in which other source files initialise theirs.
    static const check::ScriptReader reader({script::eventNames(), script::lineFirstWords()},
                                            script::catalogueKeywords());
    return reader;
}

QList<QByteArray> linesOf(const QByteArray& text)
{
    // A text that ends in a line feed gives an empty last element, which the fold test leaves
    // unread.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The style of every byte of the text, its lines read one after the other from the first, as
// a view reads them; a line end's bytes are plain text.
QByteArray stylesOf(const QByteArray& text)
{
    QByteArray styles;
    // Starts as the state before the first line; each line then reads it and overwrites it, so a
    // comment left open on one line is still open on the next. Reading the lines in another order
    // would give other styles.
    LineState state;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray code = line.endsWith('\r') ? line.chopped(1) : line;
        styles += reader().styleLine(code, state, &state);
        // Keeps the styles in step with the text's bytes: one for the line feed and one more for a
        // carriage return. "ab\r\n" splits into a line of 3 bytes with 2 of code, so 3 - 2 + 1 = 2
        // bytes are added. The last line gets one too although no line feed follows it, so the
        // result is one byte longer than the text.
        styles += QByteArray(line.size() - code.size() + 1, char(ScriptStyle::Text));
    }
    return styles;
}

} // namespace

// Qt Test runs each slot ending in _data before its namesake and then the namesake once per row.
// Column names and types must match those in QFETCH, which are looked up only at run time.
class ScriptReaderTest : public QObject {
    Q_OBJECT

private slots:
    // A text, a piece of it (its first place after `after`), and the style all of its bytes
    // take.
    void stylesAsTheCheckReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<ScriptStyle>("style");
        using S = ScriptStyle;
        // Has CR LF line ends, so the rows built on it also cover the dropping of the carriage
        // return before a line is styled.
        const QString block = u"item 501\r\n\tevent OnAttack:\r\n\tHealHP 10\r\nreturn\r\n"_s;
        QTest::newRow("item header") << block << u""_s << u"item 501"_s << S::ItemHeader;
        QTest::newRow("header in capitals")
            << u"ITEM 501\n"_s << u""_s << u"ITEM 501"_s << S::ItemHeader;
        QTest::newRow("event line") << block << u""_s << u"event OnAttack:"_s << S::Event;
        QTest::newRow("command") << block << u""_s << u"HealHP"_s << S::Keyword;
        QTest::newRow("number") << block << u"HealHP"_s << u"10"_s << S::Number;
        QTest::newRow("negative decimal") << u"item 1\n\tevent OnAttack:\n\tHealHP -1.5\nreturn\n"_s
                                          << u""_s << u"-1.5"_s << S::Number;
        QTest::newRow("return") << block << u""_s << u"return"_s << S::Return;
        QTest::newRow("effect keyword after the command")
            << u"item 1\n\tevent OnStartEquip:\n\tAddExtParam User VAR_STRAMOUNT 5\nreturn\n"_s
            << u""_s << u"User"_s << S::Keyword;
        QTest::newRow("VAR_ name, even one the catalogue lacks")
            << u"item 1\n\tevent OnAttack:\n\tif VAR_MADEUP > 3\nreturn\n"_s << u""_s
            << u"VAR_MADEUP"_s << S::Variable;
        QTest::newRow("control word") << u"item 1\n\tevent OnAttack:\n\tendwhile\nreturn\n"_s
                                      << u""_s << u"endwhile"_s << S::Control;
        QTest::newRow("a control word later in the line is none")
            << u"item 1\n\tevent OnAttack:\n\tSay if\nreturn\n"_s << u"Say"_s << u"if"_s << S::Text;
        QTest::newRow("other block header") << u"Buff \"疾風\"\n\tevent OnAttack:\nreturn\n"_s
                                            << u""_s << u"Buff"_s << S::BlockHeader;
        QTest::newRow("its string") << u"Buff \"疾風\"\n"_s << u""_s << u"\"疾風\""_s << S::String;
        // The word starts its line just as Buff does above, but its argument is not quoted and an
        // event is still open.
        QTest::newRow("in an event, a word with a bare argument is no header")
            << u"item 1\n\tevent OnAttack:\nSpell 3\nreturn\n"_s << u""_s << u"Spell"_s << S::Text;
        QTest::newRow("line comment")
            << u"item 1 // 回復薬 HealHP 10\n"_s << u""_s << u"// 回復薬 HealHP 10"_s << S::Comment;
        QTest::newRow("header before a comment")
            << u"item 1 // 回復薬\n"_s << u""_s << u"item 1"_s << S::ItemHeader;
        QTest::newRow("a slash in a string opens no comment")
            << u"Link \"http://example\"\n"_s << u""_s << u"\"http://example\""_s << S::String;
        QTest::newRow("comment across lines") << u"/* 旧い効果\n\tHealHP 10\nreturn */ item 2\n"_s
                                              << u""_s << u"HealHP 10"_s << S::Comment;
        QTest::newRow("code after the comment closes")
            << u"/* 旧い\n*/ HealHP 10\n"_s << u"*/"_s << u"HealHP"_s << S::Keyword;
        // The closing mark lies 300 lines below the opening one, so only the state handed down
        // from line to line can tell that the 3 is in a comment.
        QTest::newRow("comment opened far above")
            << u"item 1\n\tevent OnAttack:\n/*\n"_s + u"\tHealHP 10\n"_s.repeated(300) +
                   u"\tSpell 3 */\n\tHealHP 20\nreturn\n"_s
            << u"\tSpell"_s << u" 3 "_s << S::Comment;
        // This one character takes three bytes in UTF-8, and all three must have the style, even
        // with comment text on both sides.
        QTest::newRow("kept byte in a comment keeps its box")
            << u"// 壊れた\uF782バイト\n"_s << u""_s << u"\uF782"_s << S::KeptByte;
        QTest::newRow("the comment around it")
            << u"// 壊れた\uF782バイト\n"_s << u"\uF782"_s << u"バイト"_s << S::Comment;
        QTest::newRow("kept byte in code")
            << u"item 1\uF7ED\n"_s << u""_s << u"\uF7ED"_s << S::KeptByte;
    }
    void stylesAsTheCheckReads()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(QString, piece);
        QFETCH(ScriptStyle, style);
        const QByteArray utf8 = text.toUtf8();
        const QByteArray styles = stylesOf(utf8);
        // Both searches run on the UTF-8 bytes, since the styles are indexed by byte and Japanese
        // text before the piece would shift a QString position. An empty `after` is found at 0, so
        // the search starts at the text's beginning. In the "number" row HealHP starts at byte 29,
        // the search goes on from 35, and "10" is found at 36.
        const qsizetype from = utf8.indexOf(after.toUtf8()) + after.toUtf8().size();
        const qsizetype at = utf8.indexOf(piece.toUtf8(), from);
        QVERIFY2(at >= 0, "the piece is not in the text");
        for (qsizetype i = at; i < at + piece.toUtf8().size(); ++i)
            QCOMPARE(ScriptStyle(styles[i]), style);
    }

    // Each line's fold level and whether it heads a fold, as "level" or "level+".
    void foldsBlocksAndSections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("levels");
        // The blank line after the second return falls back to 1, still inside the item block, and
        // only the next item header returns to 0.
        QTest::newRow("item block with two events")
            << u"// 薬\nitem 501\n\tevent OnAttack:\n\tHealHP 10\nreturn\n"
               "\tevent OnStartEquip:\n\tHealHP 5\nreturn\n\nitem 502\n"_s
            << u"0 0+ 1+ 2 2 1+ 2 2 1 0+"_s.split(u' ');
        // The endif after the inner return is still at 2. Only the return after it ends the
        // section, so the last line drops to 1.
        QTest::newRow("a return inside an if ends no section")
            << u"item 1\n\tevent OnAttack:\n\tif VAR_X\n\treturn\n\tendif\nreturn\n\tHealHP 1\n"_s
            << u"0+ 1+ 2 2 2 2 1"_s.split(u' ');
        // With no block around it the event heads a fold at level 0, and its lines are at 1 where
        // they would be at 2 inside an item.
        QTest::newRow("event outside a block, then a block of another kind")
            << u"\tevent OnAttack:\n\tHealHP 1\nBuff \"風\"\n\tevent OnAttack:\nreturn\n"_s
            << u"0+ 1 0+ 1+ 2"_s.split(u' ');
        QTest::newRow("a header inside a comment heads nothing")
            << u"item 1\n/*\nitem 2\n*/\n\tevent OnAttack:\nreturn\n"_s
            << u"0+ 1 1 1 1+ 2"_s.split(u' ');
    }
    void foldsBlocksAndSections()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, levels);
        QStringList read;
        LineState state;
        const QList<QByteArray> lines = linesOf(text.toUtf8());
        // Stops before the last element, the empty one after the final line feed, which has no
        // entry in the expected levels.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const check::LineReading reading = reader().readLine(lines[i], state);
            read.append(QString::number(reading.fold.level) +
                        (reading.fold.header ? u"+"_s : QString()));
            state = reading.after;
            // A state must come back unchanged from its int form, checked here after each line,
            // inside comments and events as well.
            QCOMPARE(LineState::fromInt(state.toInt()), state);
        }
        QCOMPARE(read, levels);
        // Asking for the state at the text's end in one call must agree with the state carried
        // through the lines one at a time.
        QCOMPARE(reader().stateBefore(text.toUtf8(), text.toUtf8().size()), state);
    }

    void namesTheItemHeader_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("inComment");
        QTest::addColumn<QByteArray>("header");
        // An empty expected header means that the line names no item. The id must be the last code
        // on the line, and the header must start at its first byte, outside a comment.
        QTest::newRow("header") << "item 1101"_ba << false << "item 1101"_ba;
        QTest::newRow("with a comment and blanks after it")
            << "ITEM 1101 \t// 剣"_ba << false << "ITEM 1101"_ba;
        QTest::newRow("indented") << "\titem 1101"_ba << false << ""_ba;
        QTest::newRow("with more after the id") << "item 1101 2"_ba << false << ""_ba;
        QTest::newRow("inside a comment") << "item 1101"_ba << true << ""_ba;
        QTest::newRow("after a comment closes") << "*/item 1101"_ba << true << ""_ba;
        QTest::newRow("no id") << "item"_ba << false << ""_ba;
    }
    void namesTheItemHeader()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, inComment);
        QTEST(check::ScriptReader::itemHeaderOf(line, {inComment}).toByteArray(), "header");
    }

    // The tip's text comes from every item file that has the id, in their order, whatever the
    // case of the header's letters.
    void tipNamesTheItemAndItsFiles()
    {
        check::ItemNames names;
        const QList<data::ItemLine> consume{{u"501"_s, u"赤いポーション"_s}};
        // The id 501 is in both files, so its tip has two lines, in the order in which the files
        // were added.
        const QList<data::ItemLine> equip{{u"1101"_s, u"ソード"_s}, {u"501"_s, u"赤い盾"_s}};
        names.addFile(u"item_consume_db.txt"_s, consume);
        names.addFile(u"item_equip_db.txt"_s, equip);
        QCOMPARE(names.tipText("item 1101"), u"ソード (item_equip_db.txt)"_s);
        QCOMPARE(names.tipText("ITEM 501"),
                 u"赤いポーション (item_consume_db.txt)\n赤い盾 (item_equip_db.txt)"_s);
        QCOMPARE(names.tipText("item 9"), u"item 9 はアイテムファイルにありません"_s);
        // The id 501 is known, but the second blank makes it another header: letter case is
        // ignored, spacing is not. The message repeats the header as it was given.
        QCOMPARE(names.tipText("item  501"), u"item  501 はアイテムファイルにありません"_s);
    }

    // What Ctrl+Space offers after a prefix: the catalogue's words, the events, and the words
    // the text uses at its lines' starts and its VAR_ names, outside comments.
    void completesFromTheCatalogueAndTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("has");
        QTest::addColumn<QStringList>("lacks");
        // Puts words in each place that matters: CastMagic and Buff start lines, VAR_MADEUP stands
        // later in one, and Commented and VAR_HIDDEN occur only in a comment, so they must not be
        // offered.
        const QString text = u"item 1\n\tevent OnAttack:\n\tCastMagic 3 VAR_MADEUP\n"
                             "// Commented 1 VAR_HIDDEN\nBuff \"x\"\nreturn\n"_s;
        QTest::newRow("commands in any case")
            << text << u"heal"_s << QStringList{u"HealHP"_s} << QStringList{u"AddExtParam"_s};
        QTest::newRow("events") << text << u"On"_s << QStringList{u"OnAttack"_s, u"OnStartEquip"_s}
                                << QStringList{};
        QTest::newRow("VAR_ names of the catalogue and of the text")
            << text << u"VAR_"_s << QStringList{u"VAR_STRAMOUNT"_s, u"VAR_MADEUP"_s}
            << QStringList{u"VAR_HIDDEN"_s};
        QTest::newRow("words at lines' starts")
            << text << u"C"_s << QStringList{u"CastMagic"_s} << QStringList{u"Commented"_s};
        QTest::newRow("block words") << text << u"bu"_s << QStringList{u"Buff"_s} << QStringList{};
        // Buff is among the words the text uses, as the row above shows, so it's left out here
        // only because it is already typed in full.
        QTest::newRow("the prefix itself is no completion")
            << text << u"Buff"_s << QStringList{} << QStringList{u"Buff"_s};
    }
    void completesFromTheCatalogueAndTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        QFETCH(QStringList, has);
        QFETCH(QStringList, lacks);
        // The words are gathered from the text first and then passed in, so the shared reader
        // keeps nothing of this text.
        const QStringList words =
            reader().completions(prefix, check::ScriptReader::usedWords(text.toUtf8()));
        for (const QString& word : has)
            QVERIFY2(words.contains(word), qPrintable(word));
        for (const QString& word : lacks)
            QVERIFY2(!words.contains(word), qPrintable(word));
        // Covers the whole list, so a word that neither `has` nor `lacks` mentions still fails if
        // it doesn't start with the prefix.
        for (const QString& word : words)
            QVERIFY2(word.startsWith(prefix, Qt::CaseInsensitive), qPrintable(word));
        QVERIFY(
            std::is_sorted(words.cbegin(), words.cend(), [](const QString& a, const QString& b) {
                // Words that differ only in case compare as equal, so this check accepts them in
                // either order.
                return a.compare(b, Qt::CaseInsensitive) < 0;
            }));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included below, after the
// full class definition.
EDITOR_TEST(ScriptReaderTest)
#include "tst_script_reader.moc"
