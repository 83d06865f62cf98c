#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include "app/database_file.h"
#include "data/cp932.h"
#include "qtui/main_window.h"
#include "qtui/script_view/script_folds.h"
#include "qtui/script_view/script_lexer.h"
#include "qtui/view_menu.h"
#include "qtui/window_settings.h"
#include "ui/dazezer_av.h"
#include "ui/original_area.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;
using Sci = QsciScintillaBase;
using check::ScriptStyle;

Q_DECLARE_METATYPE(check::ScriptStyle)

namespace {

// Two item blocks, of two events and of one, lines 0 to 11; the comment after the last block
// belongs to it, as everything up to the next header does.
const QString kBlocks = u"item 501\r\n"
                        "\tevent OnAttack:\r\n"
                        "\tHealHP 10\r\n"
                        "return\r\n"
                        "\tevent OnStartEquip:\r\n"
                        "\tHealHP 20\r\n"
                        "return\r\n"
                        "item 502\r\n"
                        "\tevent OnAttack:\r\n"
                        "\tHealHP 30\r\n"
                        "return\r\n"
                        "// 終わり\r\n"_s;

// Hears what the journal would hear of the area.
struct Listener : ui::EditListener {
    int heard = 0;
    void loaded() override {}
    void changing() override { ++heard; }
    void inserted(qint64, QByteArrayView, bool) override { ++heard; }
    void removing(qint64, qint64) override { ++heard; }
};

} // namespace

class ScriptViewTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_window = std::make_unique<MainWindow>(*m_form);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_editor = m_window->originalAreaWidget();
        m_editor->setFocus();
    }
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
    }

    // What the user sees of a place once its line is in view: its colour, or the area's own
    // text colour. `shownFirst`: a line brought into view before, or -1. Lines from 0, columns
    // in bytes.
    void coloursWhatIsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shownFirst");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<ScriptStyle>("style");
        // Line 3003 is "\tSpell 3 */ HealHP 4", 3,000 lines after the /* of line 2.
        const QString far = u"item 1\n\tevent OnAttack:\n/* 旧い効果\n"_s +
                            u"\tHealHP 10\n"_s.repeated(3000) +
                            u"\tSpell 3 */ HealHP 4\nreturn\n"_s;
        const QString kept = u"item 1 // 壊\uF782れた\n"_s;
        QTest::newRow("header") << kBlocks << -1 << 7 << 0 << 8 << ScriptStyle::ItemHeader;
        QTest::newRow("event") << kBlocks << -1 << 4 << 1 << 19 << ScriptStyle::Event;
        QTest::newRow("comment") << kBlocks << -1 << 11 << 0 << 12 << ScriptStyle::Comment;
        QTest::newRow("comment opened far above the shown line")
            << far << -1 << 3003 << 1 << 10 << ScriptStyle::Comment;
        QTest::newRow("code after it closes")
            << far << -1 << 3003 << 12 << 6 << ScriptStyle::Keyword;
        QTest::newRow("a line passed over unseen, once shown")
            << far << 3003 << 1500 << 1 << 6 << ScriptStyle::Comment;
        QTest::newRow("kept byte in a comment keeps the plain look")
            << kept << -1 << 0 << 13 << 3 << ScriptStyle::KeptByte;
        QTest::newRow("the comment around it")
            << kept << -1 << 0 << 16 << 6 << ScriptStyle::Comment;
    }
    void coloursWhatIsShown()
    {
        QFETCH(QString, text);
        QFETCH(int, shownFirst);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, length);
        QFETCH(ScriptStyle, style);
        ui::OriginalArea& area = m_window->originalArea();
        area.load(text);
        if (shownFirst >= 0) {
            area.goToLine(shownFirst);
            paint();
        }
        area.goToLine(line);
        paint();
        const long at =
            m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) +
            column;
        const QColor expected = scriptColour(style, background());
        for (long i = at; i < at + length; ++i)
            QCOMPARE(colourAt(i), expected);
    }

    // A line's state is there for a tip or a command before the line was ever shown: a /*
    // comment that runs into it from far above.
    void stateBeforeALineNotYetShown()
    {
        m_window->originalArea().load(u"item 1\n/*\n"_s + u"item 2\n"_s.repeated(3000) +
                                      u"*/\nitem 3\n"_s);
        ScriptLexer& lexer = m_window->viewMenu()->lexer();
        QVERIFY(lexer.stateBefore(2500).inComment);
        QVERIFY(lexer.stateBefore(3002).inComment);
        QVERIFY(!lexer.stateBefore(3003).inComment);
        QVERIFY(lexer.stateBefore(3003).inBlock);
    }

    // Past the bound a line is read to, it stays in the text colour, and what follows it is
    // read from there.
    void aLongLineStaysPlainPastTheBound()
    {
        const QString line = u"\tHealHP 1"_s.repeated(4000);
        m_window->originalArea().load(u"item 1\n\tevent OnAttack:\n"_s + line + u"\nreturn\n"_s);
        paint();
        const long lineStart = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2UL);
        QVERIFY(colourAt(lineStart + 1).isValid());
        QVERIFY(!colourAt(lineStart + ScriptLexer::kLineBytesRead + 1).isValid());
        QCOMPARE(colourAt(m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, 3UL)),
                 scriptColour(ScriptStyle::Return, background()));
    }

    // Every colour reads on the area's background, and on a dark one.
    void coloursReadOnTheirBackground()
    {
        for (const QColor& back :
             {background(), QColor(0x20, 0x20, 0x20), QColor(0x80, 0x80, 0x80)})
            for (int style = 0; style < check::kScriptStyleCount; ++style) {
                const QColor colour = scriptColour(ScriptStyle(style), back);
                if (colour.isValid())
                    QVERIFY2(contrastRatio(colour, back) >= 4.5,
                             qPrintable(u"%1 on %2"_s.arg(style).arg(back.name())));
            }
    }

    // 色分け turns the colours off and on again, and is remembered.
    void colourEntryActsAndIsRemembered()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.ini"_s);
        QAction* entry = m_window->actionFor(u"mnuViewColours"_s);
        {
            WindowSettings settings(file);
            m_window->useSettings(&settings);
            QVERIFY(entry->isCheckable() && entry->isChecked());
            m_window->originalArea().load(kBlocks);
            paint();
            QVERIFY(colourAt(0).isValid());
            entry->trigger();
            paint();
            QVERIFY(!colourAt(0).isValid());
            m_window->useSettings(nullptr);
        }
        m_window = std::make_unique<MainWindow>(*m_form);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_editor = m_window->originalAreaWidget();
        WindowSettings settings(file);
        m_window->useSettings(&settings);
        entry = m_window->actionFor(u"mnuViewColours"_s);
        QVERIFY(!entry->isChecked());
        m_window->originalArea().load(kBlocks);
        paint();
        QVERIFY(!colourAt(0).isValid());
        entry->trigger();
        paint();
        QCOMPARE(colourAt(0), scriptColour(ScriptStyle::ItemHeader, background()));
        m_window->useSettings(nullptr);
    }

    // The 表示 entries by their keys: the caret's section, then its block, folded; unfolded
    // again; all blocks folded, and all unfolded. Lines from 0.
    void foldsByKeys()
    {
        m_window->originalArea().load(kBlocks);
        m_window->originalArea().goToLine(2);
        paint();
        press(Qt::CTRL | Qt::Key_BracketLeft);
        QCOMPARE(shown(), u"0 1 4 5 6 7 8 9 10 11"_s);
        QCOMPARE(caretLine(), 1);
        press(Qt::CTRL | Qt::Key_BracketLeft);
        QCOMPARE(shown(), u"0 7 8 9 10 11"_s);
        QCOMPARE(caretLine(), 0);
        press(Qt::CTRL | Qt::Key_BracketRight);
        QCOMPARE(shown(), u"0 1 4 5 6 7 8 9 10 11"_s);
        press(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft);
        QCOMPARE(shown(), u"0 7"_s);
        press(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight);
        QCOMPARE(shown(), u"0 1 2 3 4 5 6 7 8 9 10 11"_s);
    }

    // A locate (a selection), a find or a finding (a range shown) and go to line each unfold
    // what hides their target.
    void showingATargetUnfoldsIt_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("locate") << 0;
        QTest::newRow("find, a finding") << 1;
        QTest::newRow("go to line") << 2;
    }
    void showingATargetUnfoldsIt()
    {
        QFETCH(int, how);
        ui::OriginalArea& area = m_window->originalArea();
        area.load(kBlocks);
        paint();
        m_window->actionFor(u"mnuViewFoldAll"_s)->trigger();
        QCOMPARE(shown(), u"0 7"_s);
        const int target = int(kBlocks.indexOf(u"HealHP 30"_s));
        if (how == 0)
            area.setSelection(target, 6);
        else if (how == 1)
            area.showUtf8(
                {kBlocks.toUtf8().indexOf("HealHP 30"), kBlocks.toUtf8().indexOf("HealHP 30") + 6});
        else
            area.goToLine(9);
        QVERIFY(m_editor->SendScintilla(Sci::SCI_GETLINEVISIBLE, 9UL));
        QVERIFY(m_editor->SendScintilla(Sci::SCI_GETLINEVISIBLE, 2UL) == 0);
    }

    // The fold marks' margin comes and goes with the line numbers.
    void foldMarginGoesWithTheLineNumbers()
    {
        QCOMPARE(m_editor->marginWidth(ScriptFolds::kMargin), 0);
        m_window->actionFor(u"mnuEditLineNumbers"_s)->trigger();
        QVERIFY(m_editor->marginWidth(ScriptFolds::kMargin) > 0);
        QVERIFY(m_editor->marginWidth(0) > 0);
        m_window->originalArea().load(kBlocks);
        paint();
        // A click on a header's mark folds its block.
        const int y =
            int(m_editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL,
                                        m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, 7UL)));
        const int x = m_editor->marginWidth(0) + m_editor->marginWidth(1) +
                      m_editor->marginWidth(ScriptFolds::kMargin) / 2;
        QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, QPoint(x, y + 4));
        QCOMPARE(shown(), u"0 1 2 3 4 5 6 7"_s);
        m_window->actionFor(u"mnuEditLineNumbers"_s)->trigger();
        QCOMPARE(m_editor->marginWidth(ScriptFolds::kMargin), 0);
    }

    // Ctrl+Space lists the words for the letters before the caret, and only then; Enter puts
    // the chosen word in their place, Escape closes the list and leaves the text as it was.
    void completesOnlyWhenAsked()
    {
        ui::OriginalArea& area = m_window->originalArea();
        area.load(u"item 1\r\n\tevent OnAttack:\r\n\tCastMagic 1\r\n\t"_s);
        m_editor->SendScintilla(Sci::SCI_DOCUMENTEND);
        QTest::keyClicks(m_editor, u"Cast"_s);
        QVERIFY(!m_editor->SendScintilla(Sci::SCI_AUTOCACTIVE));
        press(Qt::CTRL | Qt::Key_Space);
        QVERIFY(m_editor->SendScintilla(Sci::SCI_AUTOCACTIVE));
        QTest::keyClick(m_editor, Qt::Key_Escape);
        QVERIFY(!m_editor->SendScintilla(Sci::SCI_AUTOCACTIVE));
        QCOMPARE(area.text(), u"item 1\r\n\tevent OnAttack:\r\n\tCastMagic 1\r\n\tCast"_s);

        QTest::keyClick(m_editor, Qt::Key_Backspace);
        QTest::keyClick(m_editor, Qt::Key_Backspace);
        QTest::keyClick(m_editor, Qt::Key_Backspace);
        QTest::keyClick(m_editor, Qt::Key_Backspace);
        QTest::keyClicks(m_editor, u"heal"_s);
        press(Qt::CTRL | Qt::Key_Space);
        QVERIFY(m_editor->SendScintilla(Sci::SCI_AUTOCACTIVE));
        QTest::keyClicks(m_editor, u"h"_s);
        QTest::keyClick(m_editor, Qt::Key_Return);
        QVERIFY(!m_editor->SendScintilla(Sci::SCI_AUTOCACTIVE));
        QCOMPARE(area.text(), u"item 1\r\n\tevent OnAttack:\r\n\tCastMagic 1\r\n\tHealHP"_s);
        // One step back gives the letters typed back.
        m_editor->undo();
        QCOMPARE(area.text(), u"item 1\r\n\tevent OnAttack:\r\n\tCastMagic 1\r\n\thealh"_s);
    }

    // Colours, folds and their keys are no edits: the undo history, the modified state and what
    // the journal hears stay as they were; a word completed is saved as the same word typed.
    // The database is read and saved as the editor does, a byte of no character in a comment.
    void viewingLeavesTheBytesAlone()
    {
        QByteArray bytes = data::encodeCp932(kBlocks).bytes;
        bytes += "/* \x82 "_ba + data::encodeCp932(u"長い"_s).bytes + "\r\n"_ba;
        for (int i = 0; i < 2000; ++i)
            bytes += "\tHealHP 1\r\n"_ba;
        bytes += "*/\r\n\t"_ba;
        QTemporaryDir folder;
        QFile file(folder.filePath(u"special_db.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        app::DatabaseFile database(folder.path());
        ui::OriginalArea& area = m_window->originalArea();
        QCOMPARE(database.load(area), std::nullopt);
        const QByteArray loaded = area.utf8Text();

        Listener listener;
        area.setEditListener(&listener);
        m_window->actionFor(u"mnuEditLineNumbers"_s)->trigger();
        paint();
        for (const QString& name : {u"mnuViewFoldAll"_s, u"mnuViewUnfoldAll"_s, u"mnuViewColours"_s,
                                    u"mnuViewColours"_s, u"mnuViewFold"_s, u"mnuViewUnfold"_s}) {
            m_window->actionFor(name)->trigger();
            paint();
        }
        area.goToLine(1500);
        paint();
        area.goToLine(0);
        m_window->actionFor(u"mnuViewFoldAll"_s)->trigger();
        press(Qt::CTRL | Qt::Key_Space);
        QTest::keyClick(m_editor, Qt::Key_Escape);
        paint();
        QCOMPARE(listener.heard, 0);
        QCOMPARE(area.utf8Text(), loaded);
        QVERIFY(!area.isModified());
        QVERIFY(!m_editor->isUndoAvailable());
        area.setEditListener(nullptr);

        m_window->actionFor(u"mnuViewUnfoldAll"_s)->trigger();
        m_editor->SendScintilla(Sci::SCI_DOCUMENTEND);
        QTest::keyClicks(m_editor, u"HealH"_s);
        press(Qt::CTRL | Qt::Key_Space);
        QTest::keyClick(m_editor, Qt::Key_Tab);
        ScriptedMessageBoxes messages;
        QVERIFY(database.save(area, messages));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QCOMPARE(saved, bytes + "HealHP");
    }

private:
    void paint() { m_editor->viewport()->repaint(); }
    void press(QKeyCombination key) { QTest::keySequence(m_editor, QKeySequence(key)); }
    QColor background() const
    {
        const long back = m_editor->SendScintilla(Sci::SCI_STYLEGETBACK,
                                                  static_cast<unsigned long>(Sci::STYLE_DEFAULT));
        return QColor(int(back & 0xFF), int(back >> 8 & 0xFF), int(back >> 16 & 0xFF));
    }
    // The colour the text at `position` is given, or none.
    QColor colourAt(long position) const
    {
        const long value = m_editor->SendScintilla(
            Sci::SCI_INDICATORVALUEAT, static_cast<unsigned long>(ScriptLexer::kColourIndicator),
            position);
        if (value == 0)
            return {};
        // The value is the colour, BGR, with Scintilla's mark that it is one.
        return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
    }
    // The lines shown, from 0.
    QString shown() const
    {
        QStringList lines;
        for (long line = 0; line < m_editor->SendScintilla(Sci::SCI_GETLINECOUNT) - 1; ++line)
            if (m_editor->SendScintilla(Sci::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)))
                lines.append(QString::number(line));
        return lines.join(u' ');
    }
    int caretLine() const
    {
        return int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                           m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS)));
    }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<MainWindow> m_window;
    QsciScintilla* m_editor = nullptr;
};

EDITOR_TEST(ScriptViewTest)
#include "tst_script_view.moc"
