#include "support/test_registry.h"

#include "road/road_folder.h"
#include "road/window_driver.h"

#include "app/editor.h"
#include "data/cp932.h"
#include "data/journal_file.h"
#include "qtui/finding_marks.h"

#include <QAction>
#include <QToolTip>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// What the script's reading aids are to the user: each one on (used) or off.
struct Aids {
    bool colours = false;
    bool folds = false;
    bool completion = false;
    bool liveCheck = false;
    bool tips = false;
};

// What one run leaves: the file Ctrl+W wrote, the text after each Ctrl+Z from there until there
// is nothing to undo, and the journal of those undos and of the redos after them (from its base
// on: its first records name the database's path and the file's identity, which are those of
// each run's own folder).
struct Left {
    QByteArray loaded;
    QByteArray saved;
    QByteArray journal;
    QList<QByteArray> undone;
};

// The journal's records from its base on, as they stand in the file.
QByteArray recordsFromBase(const QByteArray& journal)
{
    constexpr qsizetype kHeader = 8 + 4;
    QByteArray records;
    for (qsizetype at = kHeader; at + 9 <= journal.size();) {
        const auto type = quint8(journal[at]);
        const quint32 length = qFromLittleEndian<quint32>(journal.constData() + at + 1);
        const qsizetype size = 9 + qsizetype(length);
        // 1: the database's path, 2: the file's identity.
        if (type != 1 && type != 2)
            records += journal.sliced(at, qMin(size, journal.size() - at));
        at += size;
    }
    return records;
}

// The area hands out its buffer as it lies, which the next edit changes.
QByteArray copyOf(const QByteArray& text)
{
    return QByteArray(text.constData(), text.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Aids)

// The road of keys typed into the original area with every reading aid (colours, folds,
// completion, the check as the user types, the tips) used, and with none: the saved file, the
// journal and the undo history are the same bytes.
class ReadingAidsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Where every aid stays off: the bytes the others are held to.
        run({}, m_plain);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_plain.saved.contains("HaelHP"));
        QVERIFY(!m_plain.journal.isEmpty());
        QVERIFY(m_plain.undone.size() > 5);
        QCOMPARE(m_plain.undone.last(), m_plain.loaded);
        // The saved text is its base.
        QVERIFY(m_plain.journal.contains(QByteArrayView("HaelHP 10")));
    }

    void theBytesAreThoseOfTheKeys_data()
    {
        QTest::addColumn<Aids>("aids");
        QTest::newRow("colours") << Aids{.colours = true};
        QTest::newRow("folds") << Aids{.folds = true};
        QTest::newRow("completion") << Aids{.completion = true};
        QTest::newRow("check as typed") << Aids{.liveCheck = true};
        QTest::newRow("tips") << Aids{.tips = true};
        QTest::newRow("all of them") << Aids{true, true, true, true, true};
    }
    void theBytesAreThoseOfTheKeys()
    {
        QFETCH(Aids, aids);
        Left left;
        run(aids, left);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(left.saved, m_plain.saved);
        QCOMPARE(left.journal, m_plain.journal);
        QCOMPARE(left.undone, m_plain.undone);
    }

    // The text in its colours and a fault planted in it underlined, as the window paints them
    // (with OSKEL_SCRIPT_PICTURE_OUT set, the window's picture is written there as a PNG).
    void aPlantedFaultIsUnderlinedInTheColours()
    {
        RoadFolder folder;
        const QString text = u"// 特殊効果データベース（テスト用）\r\n"
                             u"/* 古い書き方\r\nitem 400\r\n*/\r\n"
                             u"item 501 // 赤ポーション\r\n"
                             u"\tevent OnConsume:\r\n"
                             u"\tHaelHP 50\r\n"
                             u"return\r\n\r\n"
                             u"item 1101\r\n"
                             u"\tevent OnAttack:\r\n"
                             u"\tAddExtParam User VAR_STRAMOUNT 5\r\n"
                             u"\tHealHP 50\r\n"
                             u"return\r\n"_s;
        folder.write(u"special_db.txt"_s, data::encodeCp932(text).bytes);
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        qtui::MainWindow& window = editor.window();
        window.actionFor(u"mnuEditLineNumbers"_s)->trigger();
        QsciScintilla* area = window.originalAreaWidget();
        const QByteArray utf8 = text.toUtf8();
        const auto wordAt = [&](const QByteArray& word, qsizetype from = 0) {
            const long start = long(utf8.indexOf(word, from));
            const long end = start + long(word.size());
            const long top = area->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, start);
            const long height = area->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
            return QRect(
                QPoint(int(area->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, start)), int(top)),
                QPoint(int(area->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, end)),
                       int(top + height - 1)));
        };
        // Pixels of the area's picture inside `rect` that `like` takes.
        const auto pixels = [&](const QRect& rect, auto like) {
            const QImage picture = area->viewport()->grab().toImage();
            const qreal scale = picture.devicePixelRatio();
            int found = 0;
            for (int y = int(rect.top() * scale); y <= int(rect.bottom() * scale); ++y)
                for (int x = int(rect.left() * scale); x <= int(rect.right() * scale); ++x)
                    if (picture.rect().contains(x, y) && like(picture.pixelColor(x, y)))
                        ++found;
            return found;
        };
        const auto amber = [](const QColor& c) {
            return c.red() > c.green() + 40 && c.green() > c.blue() + 40;
        };
        const auto green = [](const QColor& c) {
            return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
        };
        const QRect misspelt = wordAt("HaelHP");
        // The lower half of the line, where the wavy line runs.
        const QRect under(misspelt.left(), misspelt.center().y(), misspelt.width(),
                          misspelt.height() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(pixels(under, amber) > 0, 10000);
        const QRect spelt = wordAt("HealHP");
        QCOMPARE(pixels(QRect(spelt.left(), spelt.center().y(), spelt.width(), spelt.height() / 2),
                        amber),
                 0);
        QVERIFY(pixels(wordAt("// "), green) > 0);
        if (const QString out = qEnvironmentVariable("OSKEL_SCRIPT_PICTURE_OUT"); !out.isEmpty())
            QVERIFY(window.grab().save(out, "PNG"));
        QCOMPARE(folder.bytes(u"special_db.txt"_s), data::encodeCp932(text).bytes);
    }

private:
    // Fills `left`; a failure is QTest's.
    void run(const Aids& aids, Left& left)
    {
        RoadFolder folder;
        auto running = std::make_unique<app::Editor>(folder.path());
        app::Editor& editor = *running;
        WindowDriver driver(editor);
        driver.start();
        editor.startJournal();
        qtui::MainWindow& window = editor.window();
        QsciScintilla* area = window.originalAreaWidget();
        // Both default to on, as the user finds them.
        if (!aids.colours)
            window.actionFor(u"mnuViewColours"_s)->trigger();
        if (!aids.liveCheck)
            window.actionFor(u"mnuViewLiveCheck"_s)->trigger();
        QCOMPARE(window.actionFor(u"mnuViewColours"_s)->isChecked(), aids.colours);
        QCOMPARE(window.actionFor(u"mnuViewLiveCheck"_s)->isChecked(), aids.liveCheck);
        area->setFocus();
        left.loaded = copyOf(window.originalArea().utf8Text());
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(area, k, modifiers);
        };
        const auto type = [&](const QString& line) {
            QTest::keyClicks(area, line);
            key(Qt::Key_Return);
        };

        if (aids.folds) {
            window.actionFor(u"mnuEditLineNumbers"_s)->trigger();
            // By the entry's own key, whichever it is.
            QTest::keySequence(area, window.actionFor(u"mnuViewFoldAll"_s)->shortcut());
            QVERIFY2(!area->SendScintilla(Sci::SCI_GETALLLINESVISIBLE), "nothing folded");
        }
        if (aids.tips) {
            // On the first item header, where the mouse rests; then the key at the caret.
            const long header =
                area->SendScintilla(Sci::SCI_POSITIONFROMLINE, firstHeaderLine(editor));
            // From elsewhere: a pointer already there has not moved.
            QTest::mouseMove(area->viewport(), QPoint(1, 1));
            QTest::mouseMove(area->viewport(), pointOf(area, header));
            QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
            QToolTip::hideText();
        }
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_Return);
        type(u"item 9901"_s);
        key(Qt::Key_Tab);
        type(u"event OnAttack:"_s);
        key(Qt::Key_Tab);
        type(u"HaelHP 10"_s);
        key(Qt::Key_Tab);
        if (aids.completion) {
            // The list opened after the first letters, and closed.
            QTest::keyClicks(area, u"He"_s);
            key(Qt::Key_Space, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(area->isListActive(), 10000);
            key(Qt::Key_Escape);
            QVERIFY(!area->isListActive());
            QTest::keyClicks(area, u"alHP 5"_s);
        } else {
            QTest::keyClicks(area, u"HealHP 5"_s);
        }
        key(Qt::Key_Return);
        type(u"return"_s);
        if (aids.tips)
            key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Home, Qt::ControlModifier);
        type(u"// road"_s);
        key(Qt::Key_Delete);
        key(Qt::Key_Backspace);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Y, Qt::ControlModifier);
        if (aids.liveCheck) {
            // The fault typed is underlined before the file is written.
            const qsizetype at = window.originalArea().utf8Text().lastIndexOf("HaelHP");
            constexpr long kUnderlines = 0b111L << qtui::FindingMarks::kFirstIndicator;
            QTRY_VERIFY_WITH_TIMEOUT(
                area->SendScintilla(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(at)) &
                    kUnderlines,
                10000);
        }
        if (aids.folds) {
            QVERIFY2(!area->SendScintilla(Sci::SCI_GETALLLINESVISIBLE), "unfolded by the keys");
            QTest::keySequence(area, window.actionFor(u"mnuViewUnfoldAll"_s)->shortcut());
        }

        driver.pressKey(Qt::Key_W, Qt::ControlModifier);
        left.saved = folder.bytes(u"special_db.txt"_s);
        area->setFocus();
        for (int step = 0; step < 1000 && area->SendScintilla(Sci::SCI_CANUNDO); ++step) {
            key(Qt::Key_Z, Qt::ControlModifier);
            left.undone.append(copyOf(window.originalArea().utf8Text()));
        }
        for (int step = 0; step < 1000 && area->SendScintilla(Sci::SCI_CANREDO); ++step)
            key(Qt::Key_Y, Qt::ControlModifier);
        // The journal of the edits since the save, the undos and the redos, read once the
        // editor has let go of it (on Windows nobody may open it before), as a run that ended
        // without saving leaves it; then gone, so that no later start offers it.
        app::Journal* journal = editor.journal();
        QVERIFY2(journal && journal->isActive(), "no journal");
        journal->waitUntilWritten();
        const QString journalPath =
            data::journalFolder().path + u'/' +
            data::journalFileName(data::databaseKeyPath(folder.path() + u"/special_db.txt"_s));
        running.reset();
        left.journal = recordsFromBase(readFile(journalPath));
        QFile::remove(journalPath);
        QFile::remove(journalPath + u".lock"_s);
    }

    static unsigned long firstHeaderLine(app::Editor& editor)
    {
        const QByteArray text = editor.window().originalArea().utf8Text();
        const qsizetype at = text.startsWith("item ") ? 0 : text.indexOf("\nitem ") + 1;
        return static_cast<unsigned long>(text.first(at).count('\n'));
    }

    static QPoint pointOf(QsciScintilla* area, long position)
    {
        return {int(area->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)) + 2,
                int(area->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)) + 4};
    }

    Left m_plain;
};

EDITOR_TEST(ReadingAidsTest)
#include "tst_reading_aids.moc"
