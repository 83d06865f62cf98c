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
#include <QTreeWidget>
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

QStringList rowTexts(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.append(item->text(0) + u' ' + item->text(1) + u' ' + item->text(2));
    }
    return rows;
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

    // Enter or a double-click on a row selects that line in the original area.
    void aRowTakesTheCaretToItsLine_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Enter") << true;
        QTest::newRow("double-click") << false;
    }
    void aRowTakesTheCaretToItsLine()
    {
        QFETCH(bool, byKey);
        qtui::FindingsWindow* findings = check();
        QTreeWidget* list = findings->list();
        QTreeWidgetItem* row = list->topLevelItem(1); // line 4
        list->setCurrentItem(row);
        if (byKey) {
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            const QPoint at = list->visualItemRect(row).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(m_window->originalArea().selectedText(), u"\tHaelHP 10"_s);
        const int start = int(kText.indexOf(u"\tHaelHP"_s));
        QCOMPARE(m_window->originalArea().selection(), (ui::TextRange{start, start + 10}));
    }

    // F8 and Shift+F8 in the main window go through the list in its order, round at its ends.
    void f8StepsThroughTheFindings()
    {
        qtui::FindingsWindow* findings = check();
        activateMainWindow();
        QWidget* area = m_window->originalAreaWidget();
        area->setFocus();
        const auto selectedLine = [this] { return m_window->originalArea().selectedText(); };
        QTest::keyClick(area, Qt::Key_F8); // the first row is current: on to the second
        QCOMPARE(selectedLine(), u"\tHaelHP 10"_s);
        QTest::keyClick(area, Qt::Key_F8);
        QCOMPARE(selectedLine(), u"item 501"_s);
        QTest::keyClick(area, Qt::Key_F8);
        QCOMPARE(selectedLine(), u"\tevent OnAttack:"_s);
        QTest::keyClick(area, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selectedLine(), u"item 501"_s);

        // From the list as well.
        QApplication::setActiveWindow(findings);
        QTRY_COMPARE(QApplication::activeWindow(), findings);
        QTest::keyClick(findings->list(), Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selectedLine(), u"\tHaelHP 10"_s);
        QCOMPARE(m_window->originalArea().text(), kText);
    }

    // An edit after the check is told; 再検査 checks the text as it is now.
    void anEditAfterTheCheckIsTold()
    {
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
        QCOMPARE(findings->list()->topLevelItemCount(), 2);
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
