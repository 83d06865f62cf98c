/*
 * Drives a real MainWindow with key presses and direct calls, then reads the texts of the labels
 * in its status bar. The window and its form are built anew around every test function and data
 * row, so no text, undo history or modified mark carries over. Tests load text into the original
 * area, edit it, and look labels up by name through shown() and field(). Checks right after a call
 * use QCOMPARE, so the label must be current when the call returns; checks after key presses
 * mostly use QTRY_COMPARE, which polls until the label catches up.
 */
#include "support/test_registry.h"

#include "qtui/main_window.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/status_line.h"
#include "ui/dazezer_av.h"

#include <QLabel>
#include <QStatusBar>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;

// What the line below the form says of the original area, as the user edits.
class StatusLineTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_window = std::make_unique<MainWindow>(*m_form);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_area = m_window->originalAreaWidget();
    }
    void cleanup()
    {
        // The window was built on a reference to the form, so it has to go first.
        m_window.reset();
        m_form.reset();
    }

    void caretLineAndColumnFollowTheKeys()
    {
        // The first line has 15 characters, 12 up to the kanji and 3 kanji, so its end is column
        // 16, counting from 1.
        m_window->originalArea().load(u"item 501 // 回復薬\r\n\tevent OnAttack:\r\nreturn"_s);
        QCOMPARE(shown(u"caret"_s), u"1 行 1 桁"_s);
        QCOMPARE(shown(u"lines"_s), u"全 3 行"_s);
        m_area->setFocus();
        QTest::keyClick(m_area, Qt::Key_End);
        // Characters, not bytes: the three kanji are three columns.
        QTRY_COMPARE(shown(u"caret"_s), u"1 行 16 桁"_s);
        QTest::keyClick(m_area, Qt::Key_Down);
        QTest::keyClick(m_area, Qt::Key_End);
        // A tab is one column.
        QTRY_COMPARE(shown(u"caret"_s), u"2 行 17 桁"_s);
        QTest::keyClick(m_area, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(shown(u"caret"_s), u"3 行 7 桁"_s);
    }

    void modifiedAfterAKeyUntilSaved()
    {
        // setModified() is called through the concrete type; the cast is unchecked and holds only
        // while the window's area is a ScintillaOriginalArea.
        ScintillaOriginalArea& area = static_cast<ScintillaOriginalArea&>(m_window->originalArea());
        area.load(u"item 501\r\n"_s);
        QCOMPARE(shown(u"modified"_s), QString());
        m_area->setFocus();
        QTest::keyClick(m_area, Qt::Key_X);
        QTRY_COMPARE(shown(u"modified"_s), u"変更あり"_s);
        // The loaded text counts as two lines, the second one empty after the CR LF, so Return
        // makes three.
        QTest::keyClick(m_area, Qt::Key_Return);
        QTRY_COMPARE(shown(u"lines"_s), u"全 3 行"_s);
        // What a save does once the file is written.
        area.setModified(false);
        QCOMPARE(shown(u"modified"_s), QString());
        // A journal's edits taken back in count as unsaved without a key.
        area.setModified(true);
        QCOMPARE(shown(u"modified"_s), u"変更あり"_s);
        QTest::keyClick(m_area, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_area, Qt::Key_Z, Qt::ControlModifier);
        area.setModified(false);
        QCOMPARE(shown(u"modified"_s), QString());
    }

    void lineEndsAndEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineEnds");
        QTest::addColumn<QString>("detail");
        QTest::newRow("CR LF") << u"item 501\r\nreturn\r\n"_s << u"CR LF"_s << u"CR LF 2 行"_s;
        QTest::newRow("LF") << u"item 501\nreturn\n"_s << u"LF"_s << u"LF 2 行"_s;
        QTest::newRow("mixed") << u"item 501\r\n\tevent OnAttack:\nreturn\n"_s << u"混在"_s
                               << u"CR LF 1 行、LF 2 行"_s;
        // With no line end to count, the label falls back to what a new line would get.
        QTest::newRow("empty") << QString() << u"CR LF"_s << u"改行なし (新しい行は CR LF)"_s;
    }
    void lineEndsAndEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineEnds);
        QFETCH(QString, detail);
        m_window->originalArea().load(text);
        QCOMPARE(shown(u"lineEnds"_s), lineEnds);
        QCOMPARE(field(u"lineEnds"_s)->toolTip(), detail);
        QCOMPARE(shown(u"encoding"_s), u"Shift_JIS (CP932)"_s);
        QCOMPARE(shown(u"modified"_s), QString());
    }

    // A CR LF typed into an LF file would make it mixed; the line keeps saying LF.
    void lineEndsFollowAnEdit()
    {
        m_window->originalArea().load(u"item 501\nreturn\n"_s);
        m_area->setFocus();
        QTest::keyClick(m_area, Qt::Key_Return);
        QTRY_COMPARE(shown(u"lines"_s), u"全 4 行"_s);
        QCOMPARE(shown(u"lineEnds"_s), u"LF"_s);
        // Appends two raw bytes without a key press, so the CR LF stays as it is beside the three
        // LFs.
        m_area->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(2), "\r\n");
        QTRY_COMPARE(shown(u"lineEnds"_s), u"混在"_s);
    }

private:
    // Never returns null: a missing label or another kind of status bar ends the whole run through
    // qFatal.
    QLabel* field(const QString& name) const
    {
        auto* line = qobject_cast<StatusLine*>(m_window->statusBar());
        QLabel* label = line ? line->field(name) : nullptr;
        if (!label)
            qFatal("no field %s", qPrintable(name));
        return label;
    }
    QString shown(const QString& name) const { return field(name)->text(); }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<MainWindow> m_window;
    QsciScintilla* m_area = nullptr;
};

EDITOR_TEST(StatusLineTest)

#include "tst_status_line.moc"
