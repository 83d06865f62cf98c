#include "support/test_registry.h"

#include "qtui/find_dialog.h"
#include "qtui/findings_window.h"
#include "qtui/main_window.h"
#include "ui/dazezer_av.h"
#include "ui/original_area.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// 400 lines; "target" on lines 3 and 10 (in view at the start), 200 and 390.
QString text()
{
    QString lines;
    for (int line = 1; line <= 400; ++line)
        lines += (line == 3 || line == 10 || line == 200 || line == 390)
                     ? u"\tHealHP 10 // target\r\n"_s
                     : u"\tHealHP %1\r\n"_s.arg(line);
    return lines;
}

QRect onScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Whether a window of `size` fits on the screen to one side of `rect`.
bool roomBeside(const QRect& rect, QSize size, const QRect& screen)
{
    const bool tallEnough = size.height() <= screen.height();
    const bool wideEnough = size.width() <= screen.width();
    return (screen.right() - rect.right() >= size.width() && tallEnough) ||
           (rect.left() - screen.left() >= size.width() && tallEnough) ||
           (screen.bottom() - rect.bottom() >= size.height() && wideEnough) ||
           (rect.top() - screen.top() >= size.height() && wideEnough);
}

} // namespace

// Where the dialogs over the original area open, on the screen the tests run on (the test
// program runs once more on a small and a large one, tests/fixtures/screen-*.json): never over
// what they found, and beside the area wherever the screen has room.
class DialogPlacesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_form->List1B.addRow(u"item 501"_s);
        m_window = std::make_unique<qtui::MainWindow>(*m_form);
        m_window->originalArea().load(text());
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->originalAreaWidget()->setFocus();
    }
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
    }

    // Each match found, also after the dialog was dragged over the area: the dialog stands
    // clear of it, on the screen.
    void findAndReplaceNeverHideTheMatch_data()
    {
        QTest::addColumn<QStringList>("entries"); // triggered in turn
        QTest::newRow("検索") << QStringList{u"mnuEditFind"_s};
        QTest::newRow("置換") << QStringList{u"mnuEditReplace"_s};
        // Taller with the replace row, while open.
        QTest::newRow("検索, then 置換") << QStringList{u"mnuEditFind"_s, u"mnuEditReplace"_s};
    }
    void findAndReplaceNeverHideTheMatch()
    {
        QFETCH(QStringList, entries);
        for (const QString& entry : entries)
            m_window->actionFor(entry)->trigger();
        qtui::FindDialog* dialog = m_window->findDialog();
        QVERIFY(dialog && dialog->isVisible());
        checkBesideTheArea(dialog, dialog->frameGeometry().size());
        dialog->findChild<QComboBox*>(u"findWhat"_s)->lineEdit()->setText(u"target"_s);
        auto* next = dialog->findChild<QPushButton*>(u"findNext"_s);
        for (int found = 1; found <= 5; ++found) {
            if (found == 2) {
                // Dragged by the user over the line of the next match.
                const QRect area = onScreen(m_window->originalAreaWidget());
                dialog->move(area.left(), area.top());
            }
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(m_window->originalArea().selectedText(), u"target"_s);
            const QRect match = selectionOnScreen();
            QVERIFY(!match.isEmpty());
            QVERIFY2(!dialog->frameGeometry().intersects(match),
                     qPrintable(u"match %1: %2 under the dialog at %3"_s.arg(found).arg(
                         shown(match), shown(dialog->frameGeometry()))));
            QVERIFY(screen().contains(dialog->frameGeometry()));
            if (found == 1)
                checkBesideTheArea(dialog, dialog->frameGeometry().size());
        }
    }

    void goToLineOpensBesideTheArea()
    {
        m_window->actionFor(u"mnuEditGoTo"_s)->trigger();
        auto* dialog = m_window->findChild<QDialog*>(u"goToLineDialog"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        checkBesideTheArea(dialog, dialog->frameGeometry().size());
        dialog->reject();
    }

    // 検査結果 beside the main window where there is room, else beside the original area, made
    // smaller if need be; never over the area.
    void findingsStandBesideTheWindow()
    {
        m_window->actionFor(u"mnuEditCheck"_s)->trigger();
        qtui::FindingsWindow* findings = m_window->findingsWindow();
        if (findings->isChecking()) {
            QSignalSpy checked(findings, &qtui::FindingsWindow::checked);
            QVERIFY(checked.wait(10000));
        }
        QVERIFY(findings->isVisible());
        const QRect frame = findings->frameGeometry();
        QVERIFY(screen().contains(frame));
        const QRect window = m_window->frameGeometry();
        if (roomBeside(window, QSize(640, 320), screen()))
            QVERIFY2(!frame.intersects(window), qPrintable(shown(frame)));
        const QRect area = onScreen(m_window->originalAreaWidget());
        if (roomBeside(area, QSize(380, 180), screen()))
            QVERIFY2(!frame.intersects(area), qPrintable(shown(frame) + u" over "_s + shown(area)));
        QVERIFY(frame.width() >= 360 && frame.height() >= 150);
    }

private:
    QRect screen() const { return m_window->screen()->availableGeometry(); }

    static QString shown(const QRect& r)
    {
        return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    void checkBesideTheArea(const QWidget* dialog, QSize size)
    {
        const QRect area = onScreen(m_window->originalAreaWidget());
        if (roomBeside(area, size, screen()))
            QVERIFY2(!dialog->frameGeometry().intersects(area),
                     qPrintable(shown(dialog->frameGeometry()) + u" over "_s + shown(area)));
        else
            qInfo("no room beside the area (%s) for %dx%d", qPrintable(shown(area)), size.width(),
                  size.height());
    }

    // The selection's first line, as far as it goes, on the screen.
    QRect selectionOnScreen() const
    {
        QsciScintilla* area = m_window->originalAreaWidget();
        const long start = area->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        const long end = area->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
        const auto at = [area](long position) {
            return area->viewport()->mapToGlobal(QPoint(
                int(area->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, position)),
                int(area->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position))));
        };
        const int height = int(area->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
        return QRect(at(start), QSize(at(end).x() - at(start).x(), height))
            .intersected(onScreen(area->viewport()));
    }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<qtui::MainWindow> m_window;
};

EDITOR_TEST(DialogPlacesTest)
#include "tst_dialog_places.moc"
