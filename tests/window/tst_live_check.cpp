#include "support/test_registry.h"

#include "qtui/area_tips.h"
#include "qtui/findings_window.h"
#include "qtui/main_window.h"
#include "qtui/text_check.h"
#include "qtui/window_settings.h"
#include "ui/dazezer_av.h"
#include "ui/original_area.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// Checked as the user types: every wait here is for what the area or the list shows, bounded.
constexpr int kShownMs = 10000;

const QString kFine = u"// 赤ポーション\n"    // 1
                      u"item 501\n"           // 2
                      u"\tevent OnConsume:\n" // 3
                      u"\tHealHP 10\n"        // 4
                      u"return\n"_s;          // 5

// Japanese before the faults, so that a place in characters and one in bytes differ.
const QString kFaults = u"// 赤ポーション\n"    // 1
                        u"item 501\n"           // 2
                        u"\tevent OnAttack:\n"  // 3: no return (error)
                        u"\tHaelHP 10\n"        // 4: misspelling (warning)
                        u"item 501\n"           // 5: duplicate (warning)
                        u"\tevent OnConsume:\n" // 6
                        u"\tHealHP 10\n"        // 7
                        u"return\n"_s;          // 8

// What the user sees under the byte at `position`: each line drawn there, as "red wavy",
// "amber wavy", "grey dotted".
QStringList underlinesAt(QsciScintilla* area, long position)
{
    QStringList seen;
    const long on =
        area->SendScintilla(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(position));
    for (int indicator = 0; indicator < 32; ++indicator) {
        if (!(on & (1L << indicator)))
            continue;
        const auto i = static_cast<unsigned long>(indicator);
        const long style = area->SendScintilla(Sci::SCI_INDICGETSTYLE, i);
        // Neither a line nor anything at all: the colours of the text, and marks nobody sees.
        if (style == Sci::INDIC_HIDDEN || style == Sci::INDIC_TEXTFORE)
            continue;
        const long bgr = area->SendScintilla(Sci::SCI_INDICGETFORE, i);
        const QColor colour(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
        const QString hue = colour.red() == colour.green() && colour.green() == colour.blue()
                                ? u"grey"_s
                            : colour.green() < 40 ? u"red"_s
                                                  : u"amber"_s;
        const QString line = style == Sci::INDIC_SQUIGGLE || style == Sci::INDIC_SQUIGGLEPIXMAP ||
                                     style == Sci::INDIC_SQUIGGLELOW
                                 ? u"wavy"_s
                             : style == Sci::INDIC_DOTS ? u"dotted"_s
                                                        : u"style %1"_s.arg(style);
        seen.append(hue + u' ' + line);
    }
    return seen;
}

// The marks in a margin the user sees beside line `line` (from 0), by their symbols.
QStringList marginMarks(QsciScintilla* area, long line)
{
    QStringList seen;
    const long markers = area->SendScintilla(Sci::SCI_MARKERGET, static_cast<unsigned long>(line));
    for (unsigned long margin = 0; margin < 5; ++margin) {
        if (area->SendScintilla(Sci::SCI_GETMARGINWIDTHN, margin) <= 0)
            continue;
        const long mask = area->SendScintilla(Sci::SCI_GETMARGINMASKN, margin);
        for (int marker = 0; marker < 25; ++marker)
            if (markers & mask & (1L << marker)) {
                const long symbol = area->SendScintilla(Sci::SCI_MARKERSYMBOLDEFINED,
                                                        static_cast<unsigned long>(marker));
                seen.append(symbol == Sci::SC_MARK_CIRCLE      ? u"circle"_s
                            : symbol == Sci::SC_MARK_ARROW     ? u"arrow"_s
                            : symbol == Sci::SC_MARK_SMALLRECT ? u"square"_s
                                                               : u"symbol %1"_s.arg(symbol));
            }
    }
    return seen;
}

// The row the user stands on in the list.
QString currentRow(const QTreeView* list)
{
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return {};
    const auto cell = [&](int column) { return current.siblingAtColumn(column).data().toString(); };
    return cell(0) + u' ' + cell(1) + u' ' + cell(2);
}

} // namespace

// The check as the user types (表示 → 入力中に検査): once the text rests, the findings are shown
// in it, in the list when it is open, and F8 goes through them.
class LiveCheckTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        // Item 501 in the first two item files.
        for (int file = 0; file < 2; ++file) {
            m_form->List1.addRow(u"501"_s);
            m_form->List1A.addRow(u"赤ポーション"_s);
            m_form->List1B.addRow(u"item 501"_s);
        }
        m_window = std::make_unique<qtui::MainWindow>(*m_form);
        m_window->setItemFileEnds({1, 2, 2});
        m_window->show();
        activateMainWindow();
        area()->setFocus();
    }
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
    }

    // A fault typed is underlined and marked beside its line once the typing stops; undone,
    // both go again. The text is what was typed.
    void findingsComeWhenTypingStopsAndGoWhenMended_data()
    {
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("typed");  // empty: the replaced text deleted
        QTest::addColumn<QString>("marked"); // the text that is then underlined
        QTest::addColumn<QStringList>("underlines");
        QTest::addColumn<QString>("mark");
        QTest::newRow("a misspelling, a warning") << u"HealHP"_s << u"HaelHP"_s << u"HaelHP"_s
                                                  << QStringList{u"amber wavy"_s} << u"arrow"_s;
        QTest::newRow("an item no file has, a note")
            << u"501"_s << u"777"_s << u"item 777"_s << QStringList{u"grey dotted"_s}
            << u"square"_s;
        QTest::newRow("a return deleted, an error")
            << u"return"_s << QString() << u"event OnConsume:"_s << QStringList{u"red wavy"_s}
            << u"circle"_s;
    }
    void findingsComeWhenTypingStopsAndGoWhenMended()
    {
        QFETCH(QString, replaced);
        QFETCH(QString, typed);
        QFETCH(QString, marked);
        QFETCH(QStringList, underlines);
        QFETCH(QString, mark);
        load(kFine);
        m_window->originalArea().setSelection(int(kFine.indexOf(replaced)), int(replaced.size()));
        if (typed.isEmpty())
            QTest::keyClick(area(), Qt::Key_Delete);
        else
            QTest::keyClicks(area(), typed);
        const QString now = QString(kFine).replace(replaced, typed);
        QCOMPARE(m_window->originalArea().text(), now);
        const long at = bytesBefore(now, marked);
        const long line = area()->SendScintilla(Sci::SCI_LINEFROMPOSITION, at);
        QTRY_COMPARE_WITH_TIMEOUT(underlinesAt(area(), at), underlines, kShownMs);
        // The whole of what it names, and no more.
        QCOMPARE(underlinesAt(area(), at + marked.toUtf8().size() - 1), underlines);
        QCOMPARE(underlinesAt(area(), at + marked.toUtf8().size()), QStringList());
        QCOMPARE(marginMarks(area(), line), QStringList{mark});
        QCOMPARE(marginMarks(area(), line + 1), QStringList());

        // Mended as it was broken: what was typed replaced by what stood there.
        const int from = int(kFine.indexOf(replaced));
        m_window->originalArea().setSelection(from, int(typed.size()));
        QTest::keyClicks(area(), replaced);
        QCOMPARE(m_window->originalArea().text(), kFine);
        QTRY_COMPARE_WITH_TIMEOUT(marginMarks(area(), line), QStringList(), kShownMs);
        QCOMPARE(underlinesAt(area(), bytesBefore(kFine, replaced)), QStringList());
    }

    // The open list takes the findings of each check as the user types, and the row the user
    // stands on stays with its finding where that finding is still there; else the row that
    // took its place.
    void theListKeepsItsRow_data()
    {
        QTest::addColumn<QString>("before"); // typed before this text
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("rows");
        QTest::newRow("a line typed above it")
            << u"item 501\n\tevent OnAttack"_s << QString() << u"// up\n"_s
            << u"5 警告 HaelHP は HealHP ではありませんか"_s << 3;
        // The same words on the line above: the row stays with the one it stood on.
        QTest::newRow("the same finding typed above it")
            << u"\tHaelHP 10"_s << QString() << u"\tHaelHP 5\n"_s
            << u"5 警告 HaelHP は HealHP ではありませんか"_s << 4;
        QTest::newRow("its finding mended")
            << QString() << u"HaelHP"_s << u"HealHP"_s
            << u"5 警告 item 501 のブロックは 2 行目にもあります"_s << 2;
    }
    void theListKeepsItsRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, replaced);
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(int, rows);
        load(kFaults);
        QTest::keyClick(area(), Qt::Key_F7);
        qtui::FindingsWindow* findings = m_window->findingsWindow();
        QTreeView* list = findings->list();
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 3, kShownMs);
        QVERIFY(QTest::qWaitForWindowActive(findings));
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(currentRow(list), u"4 警告 HaelHP は HealHP ではありませんか"_s);

        activateMainWindow();
        area()->setFocus();
        if (replaced.isEmpty())
            m_window->originalArea().setSelection(int(kFaults.indexOf(before)), 0);
        else
            m_window->originalArea().setSelection(int(kFaults.indexOf(replaced)),
                                                  int(replaced.size()));
        type(typed);
        QTRY_COMPARE_WITH_TIMEOUT(currentRow(list), current, kShownMs);
        QCOMPARE(list->model()->rowCount(), rows);
        // The list stays where it was, behind the main window.
        QCOMPARE(QApplication::activeWindow(), m_window.get());
        QCOMPARE(findings->windowTitle().startsWith(u"検査結果 - "_s), true);
    }

    // A check whose findings come while the marks of the one before are still being cleared and
    // made, on a text long enough to take many slices: the area ends with the last check's marks
    // only, whatever the others left.
    void aCheckLandingWhileMarksAreClearedLeavesItsOwnOnly()
    {
        constexpr int kBlocks = 20000;
        QString text = u"item 501\n\tevent OnConsume:\n\tHaelHP 10\nreturn\n"_s;
        for (int i = 0; i < kBlocks; ++i)
            text += u"item %1\n\tevent OnConsume:\n\tHealHP 10\nreturn\n"_s.arg(10000 + i);
        qtui::TextCheck* check = m_window->textCheck();
        const auto headerAt = [&](int i) {
            return area()->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                         static_cast<unsigned long>(4 * (i + 1)));
        };
        QSignalSpy checked(check, &qtui::TextCheck::checked);
        load(text);
        // No item file has them: a dotted line under every header.
        QTRY_VERIFY_WITH_TIMEOUT(checked.size() == 1 && check->isIdle(), kShownMs);
        QCOMPARE(underlinesAt(area(), headerAt(kBlocks - 1)), QStringList{u"grey dotted"_s});

        // The odd ones named by an item file, and the even ones as soon as that check's findings
        // come, before their marks are made: the next check finds only the misspelling.
        for (int i = 1; i < kBlocks; i += 2)
            m_form->List1B.addRow(u"item %1"_s.arg(10000 + i));
        QObject context;
        connect(check, &qtui::TextCheck::checked, &context, [&] {
            // The spy, connected first, has counted this one already.
            if (checked.size() != 2)
                return;
            for (int i = 0; i < kBlocks; i += 2)
                m_form->List1B.addRow(u"item %1"_s.arg(10000 + i));
            check->checkNow();
        });
        m_window->originalArea().setSelection(m_window->originalArea().length(), 0);
        type(u"//"_s);
        QTRY_VERIFY_WITH_TIMEOUT(checked.size() == 3 && check->isIdle(), kShownMs);
        QCOMPARE(check->findings().size(), 1);
        QCOMPARE(underlinesAt(area(), bytesBefore(text, u"HaelHP"_s)),
                 QStringList{u"amber wavy"_s});
        QCOMPARE(marginMarks(area(), 2), QStringList{u"arrow"_s});
        for (int i = 0; i < kBlocks; ++i) {
            const long header = headerAt(i);
            if (!underlinesAt(area(), header).isEmpty() ||
                !marginMarks(area(), 4 * (i + 1)).isEmpty())
                QFAIL(qPrintable(u"item %1 is still marked"_s.arg(10000 + i)));
        }
    }

    // Without the list, F8 and Shift+F8 go through the findings as they stand, in the text's
    // order from the caret, round at the ends; a finding mended is passed over.
    void f8GoesThroughTheCurrentFindings()
    {
        load(kFaults);
        const long misspelt = bytesBefore(kFaults, u"HaelHP"_s);
        QTRY_COMPARE_WITH_TIMEOUT(underlinesAt(area(), misspelt), QStringList{u"amber wavy"_s},
                                  kShownMs);
        QVERIFY(!m_window->findingsWindow()->isVisible());
        QTest::keyClick(area(), Qt::Key_Home, Qt::ControlModifier);
        QStringList reached;
        const auto press = [&](Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, modifiers);
            reached.append(u"%1 %2"_s.arg(m_window->originalArea().caretLine() + 1)
                               .arg(m_window->originalArea().selectedText()));
        };
        for (int i = 0; i < 4; ++i)
            press();
        press(Qt::ShiftModifier);
        QCOMPARE(reached, (QStringList{u"3 event OnAttack:"_s, u"4 HaelHP"_s, u"5 item 501"_s,
                                       u"3 event OnAttack:"_s, u"5 item 501"_s}));
        QCOMPARE(QApplication::focusWidget(), area());

        m_window->originalArea().setSelection(int(kFaults.indexOf(u"HaelHP"_s)), 6);
        QTest::keyClicks(area(), u"HealHP"_s);
        QTRY_COMPARE_WITH_TIMEOUT(underlinesAt(area(), misspelt), QStringList(), kShownMs);
        QTest::keyClick(area(), Qt::Key_Home, Qt::ControlModifier);
        reached.clear();
        press();
        press();
        QCOMPARE(reached, (QStringList{u"3 event OnAttack:"_s, u"5 item 501"_s}));
    }

    // 入力中に検査 off: nothing is shown in the text, also after F7, whose list still fills; the
    // choice comes back in the next run.
    void offLeavesTheTextPlainAndIsRemembered()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.ini"_s);
        qtui::WindowSettings settings(file);
        m_window->useSettings(&settings);
        QAction* entry = m_window->actionFor(u"mnuViewLiveCheck"_s);
        QVERIFY(entry->isCheckable());
        QVERIFY(entry->isChecked());
        load(kFaults);
        const long misspelt = bytesBefore(kFaults, u"HaelHP"_s);
        QTRY_COMPARE_WITH_TIMEOUT(underlinesAt(area(), misspelt), QStringList{u"amber wavy"_s},
                                  kShownMs);
        QCOMPARE(marginMarks(area(), 3), QStringList{u"arrow"_s});
        const long margins = area()->SendScintilla(Sci::SCI_GETMARGINS);
        long shownWidth = 0;
        for (unsigned long m = 0; m < static_cast<unsigned long>(margins); ++m)
            shownWidth += area()->SendScintilla(Sci::SCI_GETMARGINWIDTHN, m);
        QVERIFY(shownWidth > 0);

        entry->trigger();
        QCOMPARE(underlinesAt(area(), misspelt), QStringList());
        QCOMPARE(marginMarks(area(), 3), QStringList());
        for (unsigned long m = 0; m < static_cast<unsigned long>(margins); ++m)
            QCOMPARE(area()->SendScintilla(Sci::SCI_GETMARGINWIDTHN, m), 0L);
        QTest::keyClick(area(), Qt::Key_F7);
        QTreeView* list = m_window->findingsWindow()->list();
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 3, kShownMs);
        QCOMPARE(underlinesAt(area(), misspelt), QStringList());

        QVERIFY(!qtui::WindowSettings(file).liveCheck());
        m_window = std::make_unique<qtui::MainWindow>(*m_form);
        m_window->useSettings(&settings);
        QVERIFY(!m_window->actionFor(u"mnuViewLiveCheck"_s)->isChecked());
    }

    // The tip where the mouse rests, or at the caret by Ctrl+Shift+I (アイテム名を表示): a
    // finding's message, an item header's item with its files; nothing on a plain line.
    void tips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("at"); // the tip of the first character of this
        QTest::addColumn<QString>("tip");
        QTest::newRow("an item of two files")
            << kFine << u"item 501"_s
            << u"赤ポーション (item_consume_db.txt)\n赤ポーション (item_drop_db.txt)"_s;
        QTest::newRow("past the header on its line")
            << u"item 501 // 回復\n\tevent OnConsume:\nreturn\n"_s << u"回復"_s
            << u"赤ポーション (item_consume_db.txt)\n赤ポーション (item_drop_db.txt)"_s;
        QTest::newRow("an item of no file")
            << u"item 777\n\tevent OnConsume:\nreturn\n"_s << u"item 777"_s
            << u"item 777 はアイテムファイルにありません"_s;
        QTest::newRow("a finding")
            << kFaults << u"HaelHP"_s << u"警告: HaelHP は HealHP ではありませんか"_s;
        QTest::newRow("a finding on an item's header")
            << kFaults << u"item 501\n\tevent OnConsume"_s
            << u"警告: item 501 のブロックは 2 行目にもあります\n"
               u"赤ポーション (item_consume_db.txt)\n赤ポーション (item_drop_db.txt)"_s;
        QTest::newRow("a header inside a comment")
            << u"/* 古い\nitem 501\n*/\nitem 502\n\tevent OnConsume:\nreturn\n"_s << u"item 501"_s
            << QString();
        QTest::newRow("a plain line") << kFine << u"HealHP"_s << QString();
    }
    void tips()
    {
        QFETCH(QString, text);
        QFETCH(QString, at);
        QFETCH(QString, tip);
        // The text checked first, as the user sees it before the mouse comes to rest.
        QSignalSpy checked(m_window->textCheck(), &qtui::TextCheck::checked);
        load(text);
        QTRY_VERIFY_WITH_TIMEOUT(!checked.isEmpty(), kShownMs);
        const long position = bytesBefore(text, at);

        // The mouse, come to rest on the character.
        QToolTip::hideText();
        const QPoint point(
            int(area()->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)) + 2,
            int(area()->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)) + 4);
        // From elsewhere: a pointer already there has not moved.
        QTest::mouseMove(area()->viewport(), QPoint(1, 1));
        QTest::mouseMove(area()->viewport(), point);
        if (tip.isEmpty()) {
            QCOMPARE(m_window->tips()->tipAt(position), QString());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kShownMs);
            QCOMPARE(QToolTip::text(), tip);
        }

        // The key at the caret.
        QToolTip::hideText();
        QTest::mouseMove(m_window.get(), QPoint(1, 1));
        m_window->originalArea().setSelection(int(text.indexOf(at)), 0);
        QTest::keyClick(area(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        if (tip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kShownMs);
            QCOMPARE(QToolTip::text(), tip);
        }
        QCOMPARE(m_window->originalArea().text(), text);
        QCOMPARE(m_window->originalArea().selection().start, int(text.indexOf(at)));
    }

private:
    QsciScintilla* area() const { return m_window->originalAreaWidget(); }

    void activateMainWindow()
    {
        QApplication::setActiveWindow(m_window.get());
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    }

    // Typed into the area key by key, Enter for a line end.
    void type(const QString& text)
    {
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(area(), Qt::Key_Return);
            QTest::keyClicks(area(), lines[i]);
        }
    }

    // As start-up loads it: no undo step, unmodified.
    void load(const QString& text) { m_window->originalArea().load(text); }

    static long bytesBefore(const QString& text, const QString& what)
    {
        const qsizetype at = text.indexOf(what);
        if (at < 0)
            qFatal("not in the text");
        return long(text.first(at).toUtf8().size());
    }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<qtui::MainWindow> m_window;
};

EDITOR_TEST(LiveCheckTest)
#include "tst_live_check.moc"
