#include "support/test_registry.h"

#include "qtui/findings_window.h"
#include "qtui/main_window.h"
#include "ui/dazezer_av.h"
#include "ui/original_area.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Japanese before the faults, so that a place in characters and one in bytes differ; LF ends.
const QString kText = u"// 赤ポーション\n"    // 1
                      u"item 501\n"           // 2
                      u"\tevent OnAttack:\n"  // 3: no return (error)
                      u"\tHaelHP 10\n"        // 4: misspelling (warning)
                      u"item 501\n"           // 5: duplicate (warning)
                      u"\tevent OnConsume:\n" // 6
                      u"\tHealHP 10\n"        // 7
                      u"return\n"_s;          // 8

QStringList rowTexts(const QTreeView* list)
{
    const QAbstractItemModel* rows = list->model();
    QStringList texts;
    for (int row = 0; row < rows->rowCount(); ++row)
        texts.append(rows->index(row, 0).data().toString() + u' ' +
                     rows->index(row, 1).data().toString() + u' ' +
                     rows->index(row, 2).data().toString());
    return texts;
}

} // namespace

class FindingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_form->List1B.addRow(u"item 501"_s);
        m_window = std::make_unique<qtui::MainWindow>(*m_form);
        m_window->originalArea().load(kText);
        m_window->show();
        activateMainWindow();
        m_window->originalAreaWidget()->setFocus();
    }
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
    }

    // F7 in the original area: the list, errors first, with the counts in its title; the text
    // is as it was.
    void f7ListsTheFindings()
    {
        qtui::FindingsWindow* findings = check();
        QVERIFY(findings->isVisible());
        QVERIFY(!findings->isModal());
        QCOMPARE(findings->windowTitle(), u"検査結果 - エラー 1 件、警告 2 件、情報 0 件"_s);
        QCOMPARE(
            rowTexts(findings->list()),
            (QStringList{u"3 エラー item 501 のイベント OnAttack が return で終わっていません"_s,
                         u"4 警告 HaelHP は HealHP ではありませんか"_s,
                         u"5 警告 item 501 のブロックは 2 行目にもあります"_s}));
        QCOMPARE(m_window->originalArea().text(), kText);
        QVERIFY(!m_window->originalArea().isModified());

        // By line, the other way round.
        findings->list()->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(rowTexts(findings->list()).first().left(5), u"5 警告 "_s);
    }

    // Enter or a double-click on a row selects what it names in the original area, and the
    // main window comes forward with the keys there.
    void aRowTakesTheCaretToWhatItNames_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Enter") << true;
        QTest::newRow("double-click") << false;
    }
    void aRowTakesTheCaretToWhatItNames()
    {
        QFETCH(bool, byKey);
        qtui::FindingsWindow* findings = check();
        QTreeView* list = findings->list();
        const QModelIndex row = list->model()->index(1, 0); // line 4
        list->setCurrentIndex(row);
        if (byKey) {
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            const QPoint at = list->visualRect(row).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(m_window->originalArea().selectedText(), u"HaelHP"_s);
        const int start = int(kText.indexOf(u"HaelHP"_s));
        QCOMPARE(m_window->originalArea().selection(), (ui::TextRange{start, start + 6}));
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
        QCOMPARE(QApplication::focusWidget(), m_window->originalAreaWidget());
    }

    // F8 and Shift+F8 in the main window go through the list in its order from its first row
    // (the first error), round at its ends.
    void f8StepsThroughTheFindings()
    {
        qtui::FindingsWindow* findings = check();
        activateMainWindow();
        QWidget* area = m_window->originalAreaWidget();
        area->setFocus();
        const auto selected = [this] { return m_window->originalArea().selectedText(); };
        QTest::keyClick(area, Qt::Key_F8);
        QCOMPARE(selected(), u"event OnAttack:"_s);
        QTest::keyClick(area, Qt::Key_F8);
        QCOMPARE(selected(), u"HaelHP"_s);
        QTest::keyClick(area, Qt::Key_F8);
        QCOMPARE(selected(), u"item 501"_s);
        QTest::keyClick(area, Qt::Key_F8);
        QCOMPARE(selected(), u"event OnAttack:"_s);
        QTest::keyClick(area, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selected(), u"item 501"_s);

        // From the list as well.
        QApplication::setActiveWindow(findings);
        QTRY_COMPARE(QApplication::activeWindow(), findings);
        QTest::keyClick(findings->list(), Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selected(), u"HaelHP"_s);
        QCOMPARE(m_window->originalArea().text(), kText);

        // Shift+F8 after a check: the last one.
        check();
        activateMainWindow();
        QTest::keyClick(area, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selected(), u"item 501"_s);
        QCOMPARE(m_window->originalArea().caretLine() + 1, 5);
    }

    // Lines pasted or deleted after the check, above a finding or between two: F8 goes to
    // where each finding's text is now, and past one whose text was deleted.
    void f8FindsWhatEditsMoved_data()
    {
        QTest::addColumn<QString>("from"); // where the edit starts: before this text
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QStringList>("reached"); // after each F8: the selection's line and text
        const QString first = kText.section(u'\n', 0, 0) + u'\n';
        QTest::newRow("two lines pasted at the top")
            << first << QString() << u"// 一\n// 二\n"_s
            << QStringList{u"5 event OnAttack:"_s, u"6 HaelHP"_s, u"7 item 501"_s};
        QTest::newRow("the first line deleted")
            << first << first << QString()
            << QStringList{u"2 event OnAttack:"_s, u"3 HaelHP"_s, u"4 item 501"_s};
        QTest::newRow("a line pasted between two findings")
            << u"\tHaelHP"_s << QString() << u"\tHealHP 5\n"_s
            << QStringList{u"3 event OnAttack:"_s, u"5 HaelHP"_s, u"6 item 501"_s};
        QTest::newRow("typed before the word on its line")
            << u"HaelHP"_s << QString() << u"x y "_s
            << QStringList{u"3 event OnAttack:"_s, u"4 HaelHP"_s, u"5 item 501"_s};
        QTest::newRow("the first finding's line deleted")
            << u"\tevent OnAttack:"_s << u"\tevent OnAttack:\n"_s << QString()
            << QStringList{u"3 HaelHP"_s, u"4 item 501"_s, u"3 HaelHP"_s};
    }
    void f8FindsWhatEditsMoved()
    {
        QFETCH(QString, from);
        QFETCH(QString, removed);
        QFETCH(QString, with);
        QFETCH(QStringList, reached);
        check();
        activateMainWindow();
        QsciScintilla* area = m_window->originalAreaWidget();
        area->setFocus();
        const int at = int(kText.indexOf(from));
        m_window->originalArea().setSelection(at, int(removed.size()));
        if (with.isEmpty())
            QTest::keyClick(area, Qt::Key_Delete);
        else
            area->replaceSelectedText(with); // as a paste puts it in
        QCOMPARE(m_window->originalArea().text(), QString(kText).replace(at, removed.size(), with));

        QStringList now;
        for (int press = 0; press < reached.size(); ++press) {
            QTest::keyClick(area, Qt::Key_F8);
            now << u"%1 %2"_s.arg(m_window->originalArea().caretLine() + 1)
                       .arg(m_window->originalArea().selectedText());
        }
        QCOMPARE(now, reached);
    }

    // Where the text is not checked as the user types, an edit after the check is told;
    // 再検査 checks the text as it is now.
    void anEditAfterTheCheckIsTold()
    {
        m_window->actionFor(u"mnuViewLiveCheck"_s)->trigger();
        qtui::FindingsWindow* findings = check();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->originalAreaWidget()->setFocus();
        auto* state = findings->findChild<QLabel*>(u"state"_s);
        QVERIFY(state->text().isEmpty());
        m_window->originalArea().setSelection(int(kText.indexOf(u"HaelHP"_s)), 6);
        QTest::keyClicks(m_window->originalAreaWidget(), u"HealHP"_s);
        QTRY_COMPARE(state->text(), u"検査の後で本文が変更されています。再検査して下さい"_s);

        QSignalSpy checked(findings, &qtui::FindingsWindow::checked);
        QTest::mouseClick(findings->findChild<QPushButton*>(u"again"_s), Qt::LeftButton);
        QVERIFY(checked.wait(10000));
        QVERIFY(state->text().isEmpty());
        QCOMPARE(findings->list()->model()->rowCount(), 2);
    }

private:
    // Back to the main window, as a click on it does: the list is a window beside it.
    void activateMainWindow()
    {
        QApplication::setActiveWindow(m_window.get());
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    }

    qtui::FindingsWindow* check()
    {
        QTest::keyClick(m_window->originalAreaWidget(), Qt::Key_F7);
        qtui::FindingsWindow* findings = m_window->findingsWindow();
        if (findings->isChecking()) {
            QSignalSpy checked(findings, &qtui::FindingsWindow::checked);
            if (!checked.wait(10000))
                qFatal("the check did not end");
        }
        // The list comes forward, ready for the arrow keys.
        if (!QTest::qWaitForWindowActive(findings))
            qFatal("the list did not come forward");
        return findings;
    }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<qtui::MainWindow> m_window;
};

EDITOR_TEST(FindingsWindowTest)
#include "tst_findings_window.moc"
