#include "support/test_registry.h"

#include "app/database_file.h"
#include "data/cp932.h"
#include "qtui/scintilla_context_menu.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/window_layout.h"
#include "support/scripted_message_boxes.h"
#include "ui/texts.h"

#include <QFontInfo>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextLayout>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <cstdint>
#include <tuple>

using namespace Qt::StringLiterals;

using namespace qtui;
using Sci = QsciScintillaBase;

namespace {

// One edit of the user's: replace `length` characters at `start` with `text`.
struct Edit {
    // Both count UTF-16 units of the text as the edits before this one left it. In 前😀後 the emoji
    // is start 1, length 2.
    int start;
    int length;
    QString text;
};

} // namespace

// At global scope, as the macro requires, and so below the unnamed namespace that holds Edit. It
// lets a list of edits be a column of a test table.
Q_DECLARE_METATYPE(QList<Edit>)

class ScintillaOriginalAreaTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every row of a table as well, so no undo history, scroll position or font
    // carries over from one case to the next.
    void init()
    {
        m_editor = std::make_unique<QsciScintilla>();
        m_editor->resize(400, 200);
        m_area = std::make_unique<ScintillaOriginalArea>(m_editor.get());
    }
    void cleanup()
    {
        // The area works on the editor through a plain pointer, so it goes first, while the editor
        // is still alive.
        m_area.reset();
        m_editor.reset();
    }

    // Bytes of the database that are no character of the code page, and a NUL byte, go
    // through the editor untouched, and show as their value.
    void keepsBytesThatAreNoCharacter()
    {
        // The _ba literal keeps the embedded NUL and what follows it; a QByteArray made from a
        // plain char pointer would end there.
        const QByteArray bytes = "item 5\x82\r\n\t\x87\x90 \x80\xA0\xFF\0after\x88"_ba;
        QTemporaryDir folder;
        QFile file(folder.filePath(u"special_db.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed before the database reads it, so the bytes are on disk and not in the QFile's
        // buffer.
        file.close();

        app::DatabaseFile database(folder.path());
        QCOMPARE(database.load(*m_area), std::nullopt);
        // There are 23 bytes and as many characters, so the pair 87 90 counts as two here, and CR
        // LF does as well.
        QCOMPARE(m_area->length(), 23);
        QCOMPARE(m_area->text(), data::decodeCp932(bytes));
        // A load leaves the area unmodified. It is marked as changed by hand, so that the save is
        // asked of a modified document whose text is still exactly what was loaded.
        m_area->setModified(true);
        ScriptedMessageBoxes messages;
        QVERIFY(database.save(*m_area, messages));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);

        // Byte 82 is kept as kKeptByteBase + 0x82, byte A0 as U+F8F0. Both have to be labelled
        // with the value of the byte, not with that of the character holding it.
        for (const auto& [character, shown] :
             {std::pair{data::kKeptByteBase + 0x82, "x82"_ba}, std::pair{0xF8F0, "xA0"_ba}}) {
            // Zeroed, and larger than the three letters of a label, so that it can be read as a
            // terminated string.
            char label[8] = {};
            const QByteArray utf8 = QString(QChar(character)).toUtf8();
            m_editor->SendScintilla(Sci::SCI_GETREPRESENTATION, utf8.constData(), label);
            QCOMPARE(QByteArray(label), shown);
        }
    }

    // On a line of megabytes the caret stops blinking, and blinks again on a usual line.
    void caretStandsStillOnAVeryLongLine()
    {
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // The usual period is read rather than assumed. It must not be 0 already, since 0 is how
        // Scintilla says that the caret does not blink.
        const long blinking = m_editor->SendScintilla(Sci::SCI_GETCARETPERIOD);
        QVERIFY(blinking > 0);
        m_area->load(u"item 1\r\n"_s + QString(300 * 1024, u'x'));
        // Onto the second line, the one of 300 KB; position 0 below is on the short first line.
        // Both checks wait, because the period need not change within the call that moves the
        // caret.
        m_editor->SendScintilla(Sci::SCI_GOTOPOS, m_editor->length());
        QTRY_COMPARE(m_editor->SendScintilla(Sci::SCI_GETCARETPERIOD), 0L);
        m_editor->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
        QTRY_COMPARE(m_editor->SendScintilla(Sci::SCI_GETCARETPERIOD), blinking);
    }

    // On a line of 100 KB, whose end the area measures from its table of advances, every
    // character stands where Qt's own layout of the line puts it, and a click on its left part
    // puts the caret before it: in the first part of the line, laid out piece by piece with
    // QTextLayout, and past it.
    void caretsAndClicksLandOnTheirCharactersOfALongLine_data()
    {
        // One unit has a byte per character, the other up to three, so a mix-up of byte and
        // character offsets shows in the second.
        QTest::addColumn<QString>("unit");
        QTest::newRow("ASCII") << u"  AddExtParam User VAR_STRAMOUNT 15 ; item 20001 (x-y) "_s;
        QTest::newRow("kana and kanji") << u"// 古びた剣（架空アイテム）の特殊効果 20001 ｱｲﾃﾑ、"_s;
    }
    void caretsAndClicksLandOnTheirCharactersOfALongLine()
    {
        QFETCH(QString, unit);
        QFont font = layoutFont(9);
        // The family the font really resolves to, so that the editor and the QTextLayout below
        // measure with the same one.
        font.setFamily(QFontInfo(font).family());
        m_editor->setFont(font);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        QString line;
        while (line.toUtf8().size() < 100 * 1024)
            line += unit;
        m_area->load(line);

        // The reference for the positions. No width is set on its line, so the whole text stays on
        // that one line; the viewport gives the layout the resolution the editor draws at.
        QTextLayout layout(line, font, m_editor->viewport());
        layout.beginLayout();
        const QTextLine laidOut = layout.createLine();
        layout.endLayout();
        // Takes a byte position and answers in pixels of the view, margin and scrolling included.
        // Distances therefore need the difference of two calls made at the same scroll offset.
        const auto pointX = [&](long byte) {
            return m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, byte);
        };
        QList<int> characters;
        // A sample keeps the test quick. 97 is prime, so the steps move through the repeated unit
        // instead of hitting the same character each time.
        for (int i = 0; i < line.size(); i += 97)
            characters.append(i);
        // The last 300 are tried one by one, where summed errors are largest. It stops before the
        // last character, because the loop also asks for the position after each.
        for (int i = int(line.size()) - 300; i < line.size() - 1; ++i)
            characters.append(i);
        // Both start at the line's left edge. Each step from the sample before has to agree within
        // 1.5 pixels, while the sum from the start may drift a little: at x = 100000 it is allowed
        // 2 + 1 = 3 pixels.
        double previousShown = 0;
        double previousLaidOut = 0;
        for (int i : characters) {
            const long byte = long(line.left(i).toUtf8().size());
            // The click of the round before left the view scrolled, so it goes back to the start
            // before anything is measured.
            m_editor->SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
            const long origin = pointX(0);
            const double shown = double(pointX(byte) - origin);
            const double x = laidOut.cursorToX(i);
            const double width = laidOut.cursorToX(i + 1) - x;
            // From the character sampled before, in whole pixels as Scintilla answers; over the
            // whole line, Scintilla's sums in single precision drift by a pixel or two.
            QVERIFY2(qAbs((shown - previousShown) - (x - previousLaidOut)) <= 1.5 &&
                         qAbs(shown - x) <= 2 + x * 1e-5,
                     qPrintable(u"character %1 at %2, laid out at %3"_s.arg(i).arg(shown).arg(x)));
            previousShown = shown;
            previousLaidOut = x;
            // On a character this narrow, whole pixels are too coarse to tell its left part from
            // its right.
            if (width < 6)
                continue;
            // The click goes where the area shows the character.
            const long nextByte = byte + long(QStringView(line).mid(i, 1).toUtf8().size());
            // Brings the character about 100 pixels into the view, since a click has to land on
            // the viewport. Near the start of the line there is nothing to scroll, hence the lower
            // bound of 0.
            m_editor->SendScintilla(Sci::SCI_SETXOFFSET,
                                    static_cast<unsigned long>(qMax(0.0, x - 100)));
            // Read again, as the scrolling has moved it. The click goes 30% into the character:
            // one 10 pixels wide at 100 is clicked at 103, nearer to its left edge, so the caret
            // belongs before it.
            const long left = pointX(byte);
            const QPoint leftPart(int(double(left) + double(pointX(nextByte) - left) * 0.3),
                                  int(m_editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL) / 2));
            QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, leftPart);
            const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
            QVERIFY2(
                caret == byte,
                qPrintable(
                    u"click on character %1 (byte %2) put the caret at %3"_s.arg(i).arg(byte).arg(
                        caret)));
        }
    }

    // Past 40 million pixels from the start of a line (8 MB of text), where single precision
    // is 4 pixels apart, each character still takes its own width.
    void charactersStandApartAtTheEndOfAVeryLongLine()
    {
        QFont font = layoutFont(9);
        font.setFamily(QFontInfo(font).family());
        m_editor->setFont(font);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        const QString unit = u"item 20001 VAR_STRAMOUNT "_s;
        QString line;
        // Room for the 8 MB at once, which spares regrowing the string while it is filled.
        line.reserve(8 * 1024 * 1024);
        while (line.size() < 8 * 1024 * 1024)
            line += unit;
        m_area->load(line);

        // The unit twice, so that the second copy is measured with the same neighbour on its left
        // as at the end of the long line.
        QTextLayout layout(unit + unit, font, m_editor->viewport());
        layout.beginLayout();
        const QTextLine laidOut = layout.createLine();
        layout.endLayout();
        const long end = m_editor->length();
        // Makes sure of the premise: with a narrower font the line might not reach the range in
        // which single precision gets this coarse.
        QVERIFY(m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, end) -
                    m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, 0L) >
                40'000'000);
        const auto pointX = [&](long byte) {
            return double(m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, byte));
        };
        // The line ends on a whole unit: its last characters are those of the second one.
        for (int i = 0; i < unit.size(); ++i) {
            // The text is ASCII, so a byte is a character. The unit has 25: i = 0 is the byte 25
            // before the end, set against the layout's distance from cursor 25 to 26.
            const long byte = end - long(unit.size()) + i;
            const double width = laidOut.cursorToX(int(unit.size()) + i + 1) -
                                 laidOut.cursorToX(int(unit.size()) + i);
            QVERIFY2(qAbs(pointX(byte + 1) - pointX(byte) - width) <= 1.0,
                     qPrintable(
                         u"character %1 from the end is %2 wide, laid out %3"_s.arg(unit.size() - i)
                             .arg(pointX(byte + 1) - pointX(byte))
                             .arg(width)));
        }
    }

    // Every character of the code page, past the first 64 KB of a long line where the area
    // measures from its table of advances, stands where Qt's own layout of the same text puts
    // it: each 64 times in a row, which makes the smallest difference, 1/64 of a pixel, a whole
    // one; a half-width sound mark, which joins the character before it into one cluster,
    // 64 times after a katakana of its own.
    void everyCharacterOfTheCodePageTakesItsLaidOutPlace()
    {
        QFont font = layoutFont(9);
        font.setFamily(QFontInfo(font).family());
        m_editor->setFont(font);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));

        QList<QChar> characters;
        QSet<char16_t> seen;
        QSet<char16_t> boxes;
        for (const data::ByteCharacter& c : data::byteCharacters())
            boxes.insert(c.character);
        const auto take = [&](QByteArrayView bytes) {
            const QString decoded = data::decodeCp932(bytes);
            if (decoded.size() == 1 && !boxes.contains(decoded[0].unicode()) &&
                !seen.contains(decoded[0].unicode())) {
                seen.insert(decoded[0].unicode());
                characters.append(decoded[0]);
            }
        };
        for (int byte = 0x20; byte <= 0xDF; ++byte)
            if (byte < 0x7F || byte >= 0xA1)
                take(QByteArray(1, char(byte)));
        for (int lead = 0x81; lead <= 0xFC; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if ((lead <= 0x9F || lead >= 0xE0) && trail != 0x7F) {
                    const char pair[] = {char(lead), char(trail)};
                    take(QByteArrayView(pair, 2));
                }
        // JIS X 0208, NEC's row 13 and IBM's extensions, the user-defined area, ASCII and the
        // half-width katakana.
        QVERIFY2(characters.size() > 9000, qPrintable(QString::number(characters.size())));

        const QString prefix = u"item 20001 VAR_STRAMOUNT "_s;
        QString line;
        while (line.size() < 70 * 1024)
            line += prefix;
        const qsizetype tailStart = line.size();
        QList<QString> groups;
        for (QChar c : characters) {
            const bool soundMark = c == u'ﾞ' || c == u'ﾟ';
            groups.append(soundMark ? (u"ｶ"_s + c + u' ').repeated(64)
                                    : u"ｱ"_s + QString(64, c) + u' ');
            line += groups.last();
        }
        m_area->load(line);

        const auto pointX = [&](long byte) {
            return double(m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, byte));
        };
        long byte = long(QStringView(line).left(tailStart).toUtf8().size());
        const double origin = pointX(byte);
        double groupStart = 0;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QString& group = groups[g];
            QTextLayout layout(group, font, m_editor->viewport());
            layout.beginLayout();
            const QTextLine laidOut = layout.createLine();
            layout.endLayout();
            for (qsizetype i = 0; i < group.size(); ++i) {
                byte += long(QStringView(group).mid(i, 1).toUtf8().size());
                const double shown = pointX(byte) - origin;
                const double expected = groupStart + laidOut.cursorToX(int(i + 1));
                // Both sums are exact in 1/64 pixel; Scintilla answers in whole pixels.
                if (qAbs(shown - expected) >= 1.0)
                    QFAIL(qPrintable(u"U+%1 (%2 of its group): shown at %3, laid out at %4"_s
                                         .arg(group[1].unicode(), 4, 16, QChar(u'0'))
                                         .arg(i)
                                         .arg(shown)
                                         .arg(expected)));
            }
            groupStart += laidOut.cursorToX(int(group.size()));
        }
    }

    // A character shown by its label (a byte that is no character, a control) takes its label's
    // width and a tab ends on a tab stop all along a long line: before its first 64 KB, laid
    // out with QTextLayout, and past them, where the line goes by its plain characters quickly.
    void labelsAndTabsKeepTheirPlaceAlongALongLine()
    {
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        // The character that holds byte 82 in the text. It takes three bytes in UTF-8, which is
        // the size given for it in the loop below.
        const QString kept(QChar(data::kKeptByteBase + 0x82));
        const QString unit = u"item 20001\t古びた剣"_s + kept + u"ｱ\x01 SIZE_Large"_s;
        QString line;
        while (line.toUtf8().size() < 200 * 1024)
            line += unit;
        m_area->load(line);

        const auto pointX = [&](long byte) {
            return double(m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, byte));
        };
        const auto labelWidth = [&](const char* label) {
            // As Scintilla draws a label: its text in the control characters' style, and a
            // blank and a rounded edge around it.
            return double(
                       m_editor->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_CONTROLCHAR, label)) +
                   3;
        };
        // A space is a fraction of a pixel wider than the whole pixels Scintilla answers.
        const long tabColumns = m_editor->SendScintilla(Sci::SCI_GETTABWIDTH);
        // 64 tabs' worth of spaces are measured in one go and the width divided by 64, so an error
        // of one pixel in the answer shrinks to a 64th. With tabs of 8 columns that is 512 spaces.
        const QByteArray spaces(64 * tabColumns, ' ');
        const double tabStop = double(m_editor->SendScintilla(
                                   Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, spaces.constData())) /
                               64;
        const QByteArray unitBytes = unit.toUtf8();
        const long units = long(line.toUtf8().size() / unitBytes.size());
        // The first two units lie within the first 64 KB, the middle one near 100 KB and the last
        // near 200 KB, so both ways of measuring are covered. The line is made of whole units, so
        // the division above is exact.
        for (long u : {0L, 1L, units / 2, units - 1}) {
            const long start = u * long(unitBytes.size());
            const long tab = start + long(unitBytes.indexOf('\t'));
            const long keptByte = start + long(unitBytes.indexOf(kept.toUtf8()));
            const long control = start + long(unitBytes.indexOf('\x01'));
            m_editor->SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
            const double origin = pointX(0);
            // A tab ends on a stop when this is a multiple of tabStop: with stops 56 pixels apart,
            // 112.4 rounds to two stops, 112, and is 0.4 off.
            const double afterTab = pointX(tab + 1) - origin;
            QVERIFY2(
                qAbs(afterTab - qRound(afterTab / tabStop) * tabStop) <= 1.0,
                qPrintable(u"the tab of unit %1 ends at %2, stops %3"_s.arg(u).arg(afterTab).arg(
                    tabStop)));
            // Start byte, length in UTF-8 and label. The width is taken between the positions
            // before and after the character.
            for (const auto& [byte, size, label] :
                 {std::tuple{keptByte, 3L, "x82"}, std::tuple{control, 1L, "SOH"}}) {
                const double width = pointX(byte + size) - pointX(byte);
                QVERIFY2(qAbs(width - labelWidth(label)) <= 1.0,
                         qPrintable(u"%1 in unit %2 is %3 wide, its label %4"_s.arg(label)
                                        .arg(u)
                                        .arg(width)
                                        .arg(labelWidth(label))));
            }
        }
    }

    // The database arrives in pieces cut anywhere between characters, even inside a CR LF; the
    // area holds it as one freshly loaded document and hands its own buffer back, with the line
    // ends it holds counted. A large one fills only part of the room made for it beforehand, or
    // grows past it; nothing of that room shows, before an edit at the end or after it.
    void loadsUtf8InPieces_data()
    {
        QTest::addColumn<qsizetype>("sizeHint");
        QTest::addColumn<int>("rounds");
        QTest::newRow("small") << qsizetype(64) << 1;
        // 34 bytes a round.
        QTest::newRow("large, room to spare") << (qsizetype(8) << 20) << 40000;
        QTest::newRow("large, past its room") << (qsizetype(1) << 20) << 40000;
    }
    void loadsUtf8InPieces()
    {
        QFETCH(qsizetype, sizeHint);
        QFETCH(int, rounds);
        m_area->load(u"old text"_s);
        m_editor->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t{3}, "xyz");
        // U+F782 is a kept byte (0x82 read alone), which the area shows as "x82".
        const QStringList round{u"item 1\r"_s, u"\n\t回復😀\uF782\r\n"_s, QString(), u"return\n\r"_s,
                                u"\r\n"_s};
        QStringList pieces;
        for (int i = 0; i < rounds; ++i)
            pieces += round;
        QSignalSpy changes(m_area.get(), &ui::OriginalArea::textChanged);
        qsizetype next = 0;
        m_area->loadUtf8(sizeHint, [&](QByteArray& piece) {
            if (next == pieces.size())
                return false;
            piece += pieces[next++].toUtf8();
            return true;
        });

        const QString whole = pieces.join(QString());
        QCOMPARE(m_area->text(), whole);
        QCOMPARE(m_area->length(), int(whole.size()));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_editor->SendScintilla(Sci::SCI_GETLINECOUNT), long(5 * rounds + 1));
        // Each round: three CR LF (one cut between two pieces), a lone LF, a lone CR.
        const document::LineEndCounts ends = m_area->lineEnds();
        QCOMPARE((QList<qint64>{ends.crLf, ends.lf, ends.cr}),
                 (QList<qint64>{3 * rounds, rounds, rounds}));
        QVERIFY(!m_area->isModified());
        QCOMPARE(m_editor->SendScintilla(Sci::SCI_CANUNDO), 0L);
        QCOMPARE(m_area->utf8Text(), whole.toUtf8());
        m_editor->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t{1}, "z");
        QCOMPARE(m_area->utf8Text(), whole.toUtf8() + 'z');
    }

    // Where each line starts, after a load and after inserts that split, make or join line
    // ends: CR LF, LF and CR each end a line, as a plain count over the bytes has it. The runs
    // of 15 to 33 letters put line ends on both sides of the 16-byte steps of the load's scan.
    void lineStartsFollowEveryLineEnd_data()
    {
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("inserted");
        QByteArray runs;
        // The remainder of n / 3 picks the line end: 15 letters take CR LF, 16 take LF, 17 take
        // CR, and so on. A run of letters follows each, so none of them join.
        for (int n = 15; n <= 33; ++n)
            runs += QByteArray(n, 'x') + QByteArray(n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\n" : "\r");
        QTest::newRow("mixed, loaded")
            << QByteArray("a\r\nb\nc\rd\r\r\ne\n\rf\r") << 0 << QByteArray();
        QTest::newRow("long runs, loaded") << runs << 0 << QByteArray();
        QTest::newRow("long runs, inserted") << QByteArray("ab") << 1 << runs;
        // Becomes x CR LF LF y: the new pair and the old LF stay two line ends.
        QTest::newRow("CR LF before an LF") << QByteArray("x\ny") << 1 << QByteArray("\r\n");
        // The LF lands behind the CR and makes one line end of the two. The next row does the same
        // from the other side.
        QTest::newRow("LF after a CR") << QByteArray("x\ry") << 2 << QByteArray("\nz");
        QTest::newRow("CR before an LF") << QByteArray("x\ny") << 1 << QByteArray("w\r");
        // Splits the old pair and makes a new one: x CR, CR LF, q CR LF, y. The last CR inserted
        // joins the LF that was left over.
        QTest::newRow("into a CR LF") << QByteArray("x\r\ny") << 2 << QByteArray("\r\nq\r");
    }
    void lineStartsFollowEveryLineEnd()
    {
        QFETCH(QByteArray, loaded);
        QFETCH(int, at);
        QFETCH(QByteArray, inserted);
        m_area->load(QString::fromUtf8(loaded));
        // Goes to Scintilla directly, with a byte position; the loaded texts are ASCII, so `at`
        // fits the bytes as well. An empty insert leaves the load alone to be tested.
        m_editor->SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(at), inserted.constData());
        const QByteArray bytes = loaded.left(at) + inserted + loaded.mid(at);
        QList<long> starts{0};
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n' ||
                (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
                starts.append(long(i + 1));
        QCOMPARE(m_area->utf8Text(), bytes);
        QList<long> shown;
        for (long line = 0; line < m_editor->SendScintilla(Sci::SCI_GETLINECOUNT); ++line)
            shown.append(m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                 static_cast<unsigned long>(line)));
        QCOMPARE(shown, starts);
    }

    void lengthCountsCharactersThroughEdits_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QList<Edit>>("edits");
        QTest::newRow("ascii") << u"item 1\r\nreturn\r\n"_s
                               << QList<Edit>{{0, 0, u"x"_s}, {3, 2, QString()}};
        // The second edit puts four half-width kana in the place of "item": the same number of
        // characters, but twelve bytes instead of four.
        QTest::newRow("kana and kanji") << u"item 1 // 回復薬\r\n"_s
                                        << QList<Edit>{{10, 1, u"ポーション"_s}, {0, 4, u"ｱｲﾃﾑ"_s}};
        // Taking out the b at 5 leaves a lone CR directly behind a CR LF.
        QTest::newRow("line ends")
            << u"a\r\nb\rc\nd"_s << QList<Edit>{{1, 2, u"\r\n\r\n"_s}, {5, 1, QString()}};
        // Position 4 in the last edit is past two dice of two units each, so the new emoji goes in
        // before 後.
        QTest::newRow("emoji") << u"前😀後"_s
                               << QList<Edit>{{1, 2, u"🎲🎲"_s}, {0, 1, QString()}, {4, 0, u"😀"_s}};
        QTest::newRow("empty") << QString() << QList<Edit>{{0, 0, u"ｘ😀\r\n"_s}, {0, 5, QString()}};
    }
    void lengthCountsCharactersThroughEdits()
    {
        QFETCH(QString, loaded);
        QFETCH(QList<Edit>, edits);
        m_area->load(loaded);
        QCOMPARE(m_area->length(), loaded.size());
        QString expected = loaded;
        // Each edit is made in the editor and in the model, and the two are compared before the
        // next, so a failure names the edit that caused it.
        for (const Edit& edit : edits) {
            m_area->setSelection(edit.start, edit.length);
            QCOMPARE(m_area->selectedText(), expected.mid(edit.start, edit.length));
            m_editor->replaceSelectedText(edit.text);
            expected.replace(edit.start, edit.length, edit.text);
            QCOMPARE(m_area->text(), expected);
            QCOMPARE(m_area->length(), expected.size());
        }
        // Undoing everything has to stop at the loaded text, so the load itself must not be an
        // undo step.
        while (m_editor->isUndoAvailable())
            m_editor->undo();
        QCOMPARE(m_area->text(), loaded);
        QCOMPARE(m_area->length(), loaded.size());
    }

    void findWholeWordInPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("start");
        // The text found, as it stands in the area.
        QTest::addColumn<QString>("found");
        // For "item 100", the first line fails on the digit after it and the second on the x
        // before it, which leaves the one in capitals.
        const QString db = u"// 回復😀\r\nitem 1001\r\nxitem 100\r\nITEM 100\r\n\treturn\r\n"_s;
        QTest::newRow("whole word, any case")
            << db << u"item 100"_s << int(db.indexOf(u"ITEM 100"_s)) << u"ITEM 100"_s;
        QTest::newRow("prefix of a longer id")
            << db << u"item 1001"_s << int(db.indexOf(u"item 1001"_s)) << u"item 1001"_s;
        // It occurs as the beginning of each id, but never as a whole word; -1 stands for no
        // match.
        QTest::newRow("not there") << db << u"item 10"_s << -1 << QString();
        QTest::newRow("at the very end") << u"テスト item 7"_s << u"item 7"_s << 4 << u"item 7"_s;
        // Nine bytes found for the seven of "item k1", after characters of two and four bytes.
        const QString kelvin = u"// 回復😀\r\nitem \u212A1\r\nreturn\r\n"_s;
        // U+212A, the Kelvin sign, equals k when case is ignored, but takes three bytes to its
        // one. The end of a match cannot be worked out from the length of the text sought.
        QTest::newRow("more bytes than sought")
            << kelvin << u"ITEM k1"_s << int(kelvin.indexOf(u"item"_s)) << u"item \u212A1"_s;
        QTest::newRow("fewer bytes than sought, full-width")
            << u"😀 ｉｔｅｍ k1 x"_s << u"ＩＴＥＭ \u212A1"_s << 3 << u"ｉｔｅｍ k1"_s;
    }
    void findWholeWordInPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, start);
        QFETCH(QString, found);
        m_area->load(text);
        const ui::TextRange match = m_area->findWholeWord(what);
        if (start < 0) {
            QVERIFY(!match.isValid());
            return;
        }
        QCOMPARE(match, (ui::TextRange{start, start + int(found.size())}));
        // The range found is fed back as a selection, which checks that both ways between
        // characters and bytes agree.
        m_area->setSelection(match.start, match.end - match.start);
        QCOMPARE(m_area->selection(), match);
        QCOMPARE(m_area->selectedText(), found);
    }

    // Positions far into a text of characters of one to four bytes, after each kind of change
    // made before them and behind the checkpoints already made, against a plain count.
    void positionsFollowEditsFarIntoAMultiByteText()
    {
        QString expected;
        for (int i = 0; i < 3000; ++i)
            expected += u"item %1 // 回復薬😀 ｱｲﾃﾑ\r\n"_s.arg(i);
        const auto check = [&](const char* step) {
            QVERIFY2(m_area->length() == expected.size(), step);
            for (int line : {1200, 1900, 2999}) {
                const QString item = u"item %1"_s.arg(line);
                const int start = int(expected.indexOf(item + u' '));
                QVERIFY2(m_area->findWholeWord(item) ==
                             (ui::TextRange{start, start + int(item.size())}),
                         step);
                const int kanji = int(expected.indexOf(u'復', start));
                m_area->setSelection(kanji, 4);
                QVERIFY2(m_area->selectedText() == expected.mid(kanji, 4), step);
                QVERIFY2(m_area->selection() == (ui::TextRange{kanji, kanji + 4}), step);
            }
        };
        m_area->load(expected);
        check("load");
        const auto at = [&](int line) { return int(expected.indexOf(u"item %1 "_s.arg(line))); };

        m_area->setSelection(at(1000) + 2, 0);
        m_editor->replaceSelectedText(u"ポーション😀"_s);
        expected.insert(at(1000) + 2, u"ポーション😀"_s);
        check("paste");
        m_editor->show();
        m_editor->setFocus();
        m_area->setSelection(at(1100), 0);
        QTest::keyClicks(m_editor.get(), u"ab"_s);
        expected.insert(at(1100), u"ab"_s);
        check("typing");
        const int removed = int(expected.indexOf(u'薬', at(1500)));
        m_area->setSelection(removed, 3);
        m_editor->removeSelectedText();
        QString before = expected;
        expected.remove(removed, 3);
        check("delete");
        m_editor->undo();
        std::swap(expected, before);
        check("undo");
        m_editor->redo();
        std::swap(expected, before);
        check("redo");

        const QByteArray utf8 = expected.toUtf8();
        const QByteArray word = u"回復薬"_s.toUtf8();
        QList<ui::Utf8Range> ranges;
        for (qsizetype from = 0; (from = utf8.indexOf(word, from)) >= 0 && from < utf8.size() / 2;
             from += word.size())
            ranges.append({from, from + word.size()});
        m_area->replaceUtf8(ranges, u"薬😀"_s.toUtf8());
        expected = QString::fromUtf8(utf8.first(ranges.last().end)).replace(u"回復薬"_s, u"薬😀"_s) +
                   QString::fromUtf8(utf8.sliced(ranges.last().end));
        check("replace all");
        m_area->append(u"ｱ😀\r\n"_s);
        expected += u"ｱ😀\r\n"_s;
        check("append");
        expected = u"😀"_s + expected.sliced(at(100));
        m_area->load(expected);
        check("load again");
    }

    void loadIsAFreshDocument()
    {
        QSignalSpy changed(m_area.get(), &ui::OriginalArea::textChanged);
        m_area->load(u"item 1\r\n"_s);
        m_editor->replaceSelectedText(u"x"_s);
        // A change the user makes is announced once the edit has returned.
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(m_area->isModified());
        // Announced at once this time: the count is 3 right after the call, with no waiting as for
        // the user's edit.
        m_area->load(u"item 2\r\nreturn"_s);
        QCOMPARE(changed.count(), 3);
        QVERIFY(!m_editor->isUndoAvailable());
        QVERIFY(!m_area->isModified());
        QCOMPARE(m_area->selection(), (ui::TextRange{0, 0}));
        QCOMPARE(m_area->text(), u"item 2\r\nreturn"_s);
    }

    void appendIsOneUndoStepAndKeepsTheView()
    {
        QString db;
        for (int i = 0; i < 300; ++i)
            db += u"item %1\r\n\tevent OnEquip:\r\nreturn\r\n"_s.arg(i);
        m_area->load(db);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        m_area->setSelection(5, 0);
        m_editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 120);
        QCOMPARE(m_editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 120L);
        QSignalSpy changed(m_area.get(), &ui::OriginalArea::textChanged);

        const QString block = u"item 9\r\n\tevent OnAttack:\r\n\t\tbonus 回復\r\nreturn\r\n\r\n"_s;
        m_area->append(block);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_area->text(), db + block);
        QCOMPARE(m_area->length(), int((db + block).size()));
        QCOMPARE(m_editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 120L);
        QCOMPARE(m_area->selection(), (ui::TextRange{5, 5}));
        QVERIFY(m_area->isModified());
        m_editor->undo();
        QCOMPARE(m_area->text(), db);
        // Nothing more to undo: the append was a single step, and the load before it is none. With
        // that the text is back at its save point and counts as unmodified.
        QVERIFY(!m_editor->isUndoAvailable());
        QVERIFY(!m_area->isModified());
    }

    // Enter ends the line with what the text uses most, CR LF where it has none; the loaded
    // lines keep theirs.
    void typedEnterTakesTheMostUsedLineEnd_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("typed");
        QTest::newRow("CR LF") << u"ab\r\ncd\r\n"_s << u"\r\n"_s;
        QTest::newRow("LF") << u"ab\ncd\n"_s << u"\n"_s;
        QTest::newRow("CR") << u"ab\rcd\r"_s << u"\r"_s;
        QTest::newRow("mixed, LF most") << u"ab\ncd\r\ne\n"_s << u"\n"_s;
        QTest::newRow("CR LF as common as LF") << u"ab\ncd\r\ne"_s << u"\r\n"_s;
        QTest::newRow("LF as common as CR") << u"ab\ncd\re"_s << u"\n"_s;
        QTest::newRow("one line") << u"ab"_s << u"\r\n"_s;
    }
    void typedEnterTakesTheMostUsedLineEnd()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, typed);
        m_area->load(loaded);
        m_editor->show();
        m_editor->setFocus();
        m_area->setSelection(1, 0);
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
        QCOMPARE(m_area->text(), QString(loaded).insert(1, typed));
        QCOMPARE(m_area->length(), loaded.size() + typed.size());
        const int after = 1 + int(typed.size());
        QCOMPARE(m_area->selection(), (ui::TextRange{after, after}));
    }

    // The counts of line ends follow each edit as a count of the whole text would, where an edit
    // splits a CR LF or makes one, and back through undo.
    void lineEndsFollowEveryEdit_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QList<Edit>>("edits");
        QTest::newRow("split a CR LF") << u"a\r\nb"_s << QList<Edit>{{2, 0, u"x"_s}};
        QTest::newRow("join a CR and an LF") << u"a\rx\nb"_s << QList<Edit>{{2, 1, QString()}};
        QTest::newRow("take the LF of a CR LF") << u"a\r\nb"_s << QList<Edit>{{2, 1, QString()}};
        QTest::newRow("take the CR of a CR LF") << u"a\r\nb"_s << QList<Edit>{{1, 1, QString()}};
        QTest::newRow("a CR before an LF") << u"a\nb"_s << QList<Edit>{{1, 0, u"\r"_s}};
        QTest::newRow("an LF after a CR") << u"a\rb"_s << QList<Edit>{{2, 0, u"\n"_s}};
        QTest::newRow("across line ends")
            << u"a\r\nb\nc\rd"_s << QList<Edit>{{1, 5, u"\n\r"_s}, {0, 0, u"\n"_s}};
        QTest::newRow("at both ends")
            << u"\nb\r"_s << QList<Edit>{{0, 0, u"\r"_s}, {4, 0, u"\n"_s}, {0, 5, QString()}};
        QTest::newRow("empty") << QString() << QList<Edit>{{0, 0, u"\r"_s}, {1, 0, u"\n"_s}};
    }
    void lineEndsFollowEveryEdit()
    {
        QFETCH(QString, loaded);
        QFETCH(QList<Edit>, edits);
        const auto kinds = [](const document::LineEndCounts& c) {
            return QList<qint64>{c.crLf, c.lf, c.cr};
        };
        const auto counted = [&] { return kinds(document::countLineEnds(m_area->utf8Text())); };
        m_area->load(loaded);
        QCOMPARE(kinds(m_area->lineEnds()), counted());
        for (const Edit& edit : edits) {
            m_area->setSelection(edit.start, edit.length);
            m_editor->replaceSelectedText(edit.text);
            QCOMPARE(kinds(m_area->lineEnds()), counted());
        }
        while (m_editor->isUndoAvailable()) {
            m_editor->undo();
            QCOMPARE(kinds(m_area->lineEnds()), counted());
        }
        QCOMPARE(m_area->text(), loaded);
    }

    void savePointDecidesModified()
    {
        m_area->load(u"item 1"_s);
        m_editor->replaceSelectedText(u"x"_s);
        // Puts the save point after the edit. Undoing the edit then leads away from it, so the
        // original text counts as modified.
        m_area->setModified(false);
        QVERIFY(!m_area->isModified());
        m_editor->undo();
        QVERIFY(m_area->isModified());
        // Set and cleared with no edit between, so the flag has to follow the calls even when the
        // text does not change.
        m_area->setModified(true);
        m_area->setModified(false);
        QVERIFY(!m_area->isModified());
    }

    // A save's worker reads the buffer as it lies: every way the text can change waits for it
    // first, once, while the buffer still holds the text it reads.
    void changesWaitForAReaderOfTheBuffer_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a typed letter") << 0;
        QTest::newRow("a deletion") << 1;
        QTest::newRow("undo") << 2;
        QTest::newRow("a replacement through the interface") << 3;
        QTest::newRow("an append") << 4;
        QTest::newRow("a load") << 5;
        QTest::newRow("the area going") << 6;
    }

    void changesWaitForAReaderOfTheBuffer()
    {
        QFETCH(int, change);
        m_area->load(u"item 1\r\nreturn\r\n"_s);
        m_editor->replaceSelectedText(u"x"_s);
        QCoreApplication::sendPostedEvents();
        const QByteArray before = m_area->utf8Text();
        const QByteArray held(before.constData(), before.size());
        int waits = 0;
        QByteArray seen;
        m_area->beforeNextChange([&] {
            ++waits;
            const QByteArray now = m_area ? m_area->utf8Text() : held;
            seen = QByteArray(now.constData(), now.size());
        });
        const auto changeOnce = [&] {
            switch (change) {
            case 0:
                QTest::keyClick(m_editor.get(), Qt::Key_A);
                break;
            case 1:
                QTest::keyClick(m_editor.get(), Qt::Key_Delete);
                break;
            case 2:
                m_editor->undo();
                break;
            case 3:
                m_area->replaceUtf8({{0, 4}}, "ITEM");
                break;
            case 4:
                m_area->append(u"item 2\r\n"_s);
                break;
            case 5:
                m_area->load(u"item 3\r\n"_s);
                break;
            case 6:
                m_area.reset();
                break;
            }
        };
        QCOMPARE(waits, 0);
        changeOnce();
        QCOMPARE(waits, 1);
        QCOMPARE(seen, held);
        if (!m_area)
            return;
        QVERIFY(m_area->utf8Text() != held);
        changeOnce();
        QCOMPARE(waits, 1);
    }

    void contextMenuIsJapanese()
    {
        m_area->load(u"item 1"_s);
        // A selection, so that Copy has something to work on and is enabled.
        m_area->setSelection(0, 4);
        std::unique_ptr<QMenu> menu(createJapaneseContextMenu(m_editor.get()));
        QStringList captions;
        QStringList enabled;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) {
                captions.append(action->text());
                if (action->isEnabled())
                    enabled.append(action->text());
            }
        // The order of the entries counts too, as the lists are compared item by item; separators
        // were left out above.
        QCOMPARE(captions, (QStringList{u"元に戻す(&U)"_s, u"やり直し(&R)"_s, u"切り取り(&T)"_s,
                                        u"コピー(&C)"_s, u"貼り付け(&P)"_s, u"削除(&D)"_s,
                                        u"すべて選択(&A)"_s}));
        QVERIFY(enabled.contains(u"コピー(&C)"_s));
        QVERIFY(!enabled.contains(u"元に戻す(&U)"_s)); // a loaded text has nothing to undo
    }

private:
    // Declared before the area, so that it is destroyed after it, in the same order as in
    // cleanup().
    std::unique_ptr<QsciScintilla> m_editor;
    std::unique_ptr<ScintillaOriginalArea> m_area;
};

// The moc output is included below the class, because a Q_OBJECT class defined in a source file
// has no header for moc to serve.
EDITOR_TEST(ScintillaOriginalAreaTest)
#include "tst_scintilla_original_area.moc"
