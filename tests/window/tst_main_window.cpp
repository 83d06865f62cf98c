/*
 * Builds the main window over a fresh form for each test and compares what the user would see with
 * the layout table and the form's state: place, font, colours, captions, menus, shortcuts and
 * closing. Names are the link between the three, as a test takes a name from the layout, then asks
 * the window for its widget and the form for its control. The tests of remembered settings build a
 * second window on the same form, with a settings file in a temporary folder as the only thing
 * passed from one run to the next.
 */
#include "support/test_registry.h"

#include "qtui/choice_list_widget.h"
#include "qtui/main_window.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/window_layout.h"
#include "qtui/window_settings.h"
#include "ui/dazezer_av.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;

namespace {

// The palette roles a widget of each kind paints its text and background with.
struct PaintRoles {
    // The text role comes first: paintRoles() fills the pair by position, so swapping the two
    // members would swap the colours compared without an error from the compiler.
    QPalette::ColorRole text;
    QPalette::ColorRole background;
};

// Kinds that hold entries or typed text paint with Text on Base, the two button-like ones with
// ButtonText on Button. Label, Frame and CheckBox fall to the default, the roles of the window
// itself. A new kind lands there too unless it is given a case.
PaintRoles paintRoles(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::ListBox:
    case WidgetKind::TextBox:
    case WidgetKind::TestArea:
    case WidgetKind::RichTextBox:
        return {QPalette::Text, QPalette::Base};
    case WidgetKind::DropDown:
    case WidgetKind::CommandButton:
        return {QPalette::ButtonText, QPalette::Button};
    default:
        return {QPalette::WindowText, QPalette::Window};
    }
}

// Tries the widget classes that carry a caption, push buttons and check boxes both through
// QAbstractButton. Lists, drop-downs and text fields give a null string, which compares equal to
// an empty caption in the layout.
QString shownCaption(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString();
}

// The cast gives null for a widget of another class, which turns into false. There is no default
// case, so a compiler that warns about unhandled enumerators points here when a kind is added; the
// return after the switch answers for a value with no case.
bool isKind(const QWidget* widget, WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::Frame:
        return qobject_cast<const QGroupBox*>(widget);
    case WidgetKind::Label:
        return qobject_cast<const QLabel*>(widget);
    case WidgetKind::ListBox:
        return qobject_cast<const qtui::ChoiceListWidget*>(widget);
    case WidgetKind::DropDown:
        return qobject_cast<const QComboBox*>(widget);
    case WidgetKind::TextBox:
        return qobject_cast<const QLineEdit*>(widget);
    case WidgetKind::CheckBox:
        return qobject_cast<const QCheckBox*>(widget);
    case WidgetKind::CommandButton:
        return qobject_cast<const QPushButton*>(widget);
    case WidgetKind::RichTextBox:
        return qobject_cast<const QsciScintilla*>(widget);
    case WidgetKind::TestArea:
        return qobject_cast<const QPlainTextEdit*>(widget);
    }
    return false;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just each test, so no row sees a
// window that another row resized or closed. A slot named like a test with _data added supplies
// its rows.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_window = std::make_unique<MainWindow>(*m_form);
    }
    void cleanup()
    {
        // The window goes first, since it was built on the form and follows it.
        m_window.reset();
        m_form.reset();
    }

    // One row for each layout entry, so a misplaced control is reported by its name and does not
    // stop the checks of the others.
    void everyControlAsTheLayoutPlacesIt_data()
    {
        QTest::addColumn<QString>("name");
        for (const LayoutEntry& entry : windowLayout())
            QTest::newRow(qPrintable(entry.name)) << entry.name;
    }

    void everyControlAsTheLayoutPlacesIt()
    {
        QFETCH(QString, name);
        // The name came from windowLayout() itself, so the lookup finds its entry and the pointer
        // can be dereferenced.
        const LayoutEntry& entry = *layoutEntry(name);
        const QWidget* widget = m_window->widgetFor(name);
        QVERIFY(widget);
        QVERIFY(isKind(widget, entry.kind));

        // The layout counts fifteen units to a pixel: an entry 1500 wide must give a widget 100
        // pixels wide. The division is of integers and drops a remainder.
        QCOMPARE(widget->geometry(),
                 QRect(entry.x / 15, entry.y / 15, entry.width / 15, entry.height / 15));
        // Geometry is relative to the parent, so the places above hold only while the controls are
        // direct children of Frame1. A frame's own parent is left unchecked.
        if (entry.kind != WidgetKind::Frame)
            QCOMPARE(widget->parentWidget(), m_window->widgetFor(u"Frame1"_s));

        const QFont font = widget->font();
        QCOMPARE(font.pointSizeF(), entry.points);
        QVERIFY(font.bold());
        // value(0) gives an empty string when the font names no family, so the comparison fails
        // cleanly where indexing would go out of range.
        QCOMPARE(font.families().value(0), u"ＭＳ Ｐゴシック"_s);
        // The font above is the one asked for; QFontInfo tells what was matched on this machine,
        // which must be bold as well.
        QVERIFY(QFontInfo(font).bold());

        const PaintRoles roles = paintRoles(entry.kind);
        // System colours depend on the desktop the test runs on, so only the fixed ones are
        // compared.
        if (!entry.text.isSystem())
            QCOMPARE(widget->palette().color(QPalette::Active, roles.text), entry.text.resolved());
        if (!entry.background.isSystem()) {
            QCOMPARE(widget->palette().color(QPalette::Active, roles.background),
                     entry.background.resolved());
            // A plain label does not fill its background by itself, so the right palette colour
            // would stay unseen without autoFillBackground. For the other kinds the second half
            // makes this pass.
            QVERIFY(widget->autoFillBackground() || entry.kind != WidgetKind::Label);
        }

        // A bound widget shows its control's caption; the others the layout's own.
        const ui::Control* control = m_form->control(name);
        // Where the form has no control of this name, `control` is null, the three casts give null
        // too, and the layout's caption stands.
        QString caption = entry.caption;
        if (auto* label = qobject_cast<const ui::Label*>(control))
            caption = label->caption();
        else if (auto* check = qobject_cast<const ui::CheckBox*>(control))
            caption = check->caption();
        else if (auto* button = qobject_cast<const ui::CommandButton*>(control))
            caption = button->caption();
        QCOMPARE(shownCaption(widget), caption);
        if (auto* label = qobject_cast<const QLabel*>(widget)) {
            QCOMPARE(label->wordWrap(), entry.wrapped);
            // The vertical bits are masked off: a label aligned left and centred vertically must
            // still compare equal to AlignLeft.
            const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
            const Qt::Alignment expected = entry.alignment == Alignment::Right    ? Qt::AlignRight
                                           : entry.alignment == Alignment::Centre ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft;
            QCOMPARE(horizontal, expected);
        }

        // The state the window opens with is the form's.
        QCOMPARE(widget->isEnabled(), control ? control->isEnabled() : true);
        // isHidden(), not isVisible(): the window is not shown in this test, so isVisible() would
        // be false for its children whatever the form says.
        QCOMPARE(!widget->isHidden(), control ? control->isVisible() : true);
    }

    void noteHoldsItsFullCaption()
    {
        const auto* note = qobject_cast<QLabel*>(m_window->widgetFor(u"Label3"_s));
        QCOMPARE(note->text().size(), 256);
        QVERIFY(note->text().startsWith(u"上記のチェックボックスには"_s));
        QVERIFY(note->text().endsWith(u"柔軟に編集を行って下さい。"_s));
        // A run of fourteen ideographic spaces (U+3000) must survive unchanged; trimming or
        // simplifying whitespace on the way to the label would break this.
        QVERIFY(note->text().contains(QString(14, QChar(0x3000)) + u"ですから"_s));
    }

    void frame2StaysFormStateOnly_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"List1B", "Label1A", "List2A", "List2A_SEL", "List2B_SKILL"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void frame2StaysFormStateOnly()
    {
        QFETCH(QString, name);
        QVERIFY(m_form->control(name));
        QVERIFY(!m_window->widgetFor(name));
        // Asked by object name as well, so a widget that was created but is not reachable through
        // widgetFor() is also caught.
        QVERIFY(!m_window->findChild<QWidget*>(name));
    }

    // It opens at the form's size, with the status line below it, can be maximised, and is
    // never made smaller than the form.
    void clientAreaOpensAtTheFormSizeBelowTheMenuBar()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->centralWidget()->size(), QSize(828, 500));
        QCOMPARE(m_window->centralWidget()->y(), m_window->menuBar()->height());
        const QStatusBar* line = m_window->statusBar();
        QVERIFY(line->isVisible());
        // Both heights are read from the live bars, as they vary with style and font; only the 828
        // by 500 of the form is fixed.
        QCOMPARE(line->y(), m_window->menuBar()->height() + 500);
        QCOMPARE(m_window->size(),
                 QSize(828, 500 + m_window->menuBar()->height() + line->height()));
        QVERIFY(m_window->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!m_window->windowIcon().isNull());
        // Too small on purpose: Qt bounds a resize by the minimum size, so the form must keep its
        // full 828 by 500.
        m_window->resize(600, 300);
        QCOMPARE(m_window->centralWidget()->size(), QSize(828, 500));
    }

    // Every control's place at three sizes of the window: the form's, wider, and maximised on
    // a screen of 1920 x 1080. The extra width goes to the two areas and their headings (the
    // note keeps to the right edge), the extra height to the original area.
    void layoutAtThreeSizes_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QString>("name");
        for (const QSize client : {QSize(828, 500), QSize(1100, 500), QSize(1920, 1040)})
            for (const LayoutEntry& entry : windowLayout())
                QTest::addRow("%dx%d %s", client.width(), client.height(), qPrintable(entry.name))
                    << client << entry.name;
    }
    void layoutAtThreeSizes()
    {
        QFETCH(QSize, client);
        QFETCH(QString, name);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The wanted size is that of the form, so the heights of the two bars are added to get the
        // window's. They are read after the window is exposed, when the bars have been laid out.
        m_window->resize(client.width(), client.height() + m_window->menuBar()->height() +
                                             m_window->statusBar()->height());
        QTRY_COMPARE(m_window->centralWidget()->size(), client);

        // The growth over the form's own size: 1920 by 1040 gives dx 1092 and dy 540, and 828 by
        // 500 gives zero for both, so that expected is then the plain layout.
        const int dx = client.width() - 828;
        const int dy = client.height() - 500;
        const LayoutEntry& entry = *layoutEntry(name);
        QRect expected(entry.x / 15, entry.y / 15, entry.width / 15, entry.height / 15);
        // adjust() moves the edges in the order left, top, right, bottom. Moving right and bottom
        // grows the control, as here; moving top and bottom alike, as for Text1TEST, lowers it by
        // dy at the same height while it widens by dx. A name in none of these branches must stay
        // where the layout has it.
        if (name == u"Frame1" || name == u"RichTextBox1")
            expected.adjust(0, 0, dx, dy);
        else if (name == u"Label1(2)")
            expected.adjust(0, 0, dx, 0);
        else if (name == u"Label1(3)" || name == u"Text1TEST")
            expected.adjust(0, dy, dx, dy);
        else if (name == u"Label3")
            expected.translate(dx, 0);
        QCOMPARE(m_window->widgetFor(name)->geometry(), expected);
    }

    // Hidden, the status line takes its height with it and the form keeps its size and every
    // control its place; the choice comes back in the next run, with the window's size.
    void statusLineHiddenAndShownKeepsTheForm()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.ini"_s);
        QAction* entry = m_window->actionFor(u"mnuViewStatusBar"_s);
        QVERIFY(entry->isCheckable());
        QVERIFY(entry->isChecked());
        const QRect area = m_window->widgetFor(u"RichTextBox1"_s)->geometry();
        // Declared outside the blocks, as the second run must return to the height measured in the
        // first.
        int withLine = 0;
        {
            WindowSettings settings(file);
            m_window->useSettings(&settings);
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            withLine = m_window->height();
            const int lineHeight = m_window->statusBar()->height();
            entry->trigger();
            QVERIFY(m_window->statusBar()->isHidden());
            // The window, not the form, gives up the height, and the resize may arrive only after
            // some events, hence the retry.
            QTRY_COMPARE(m_window->height(), withLine - lineHeight);
            QCOMPARE(m_window->centralWidget()->size(), QSize(828, 500));
            QCOMPARE(m_window->widgetFor(u"RichTextBox1"_s)->geometry(), area);
            QVERIFY(m_window->close());
        }
        // The new window is built before the assignment destroys the old one, so for a moment two
        // windows are attached to the same form.
        m_window = std::make_unique<MainWindow>(*m_form);
        {
            // A new settings object on the same path: what the first run chose can reach this
            // window only through the file.
            WindowSettings settings(file);
            m_window->useSettings(&settings);
            entry = m_window->actionFor(u"mnuViewStatusBar"_s);
            QVERIFY(!entry->isChecked());
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            QVERIFY(m_window->statusBar()->isHidden());
            QCOMPARE(m_window->centralWidget()->size(), QSize(828, 500));
            entry->trigger();
            QVERIFY(m_window->statusBar()->isVisible());
            QTRY_COMPARE(m_window->height(), withLine);
            QCOMPARE(m_window->centralWidget()->size(), QSize(828, 500));
            QCOMPARE(m_window->widgetFor(u"RichTextBox1"_s)->geometry(), area);
        }
        // Read back by yet another object, with the window not closed since the entry was
        // triggered: the choice must be in the file without waiting for a close.
        QVERIFY(WindowSettings(file).statusLine());
    }

    // The size and the maximised state come back in the next run; a place on no screen there
    // is now does not.
    void sizeAndPlaceAreRemembered()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.ini"_s);
        {
            WindowSettings settings(file);
            m_window->useSettings(&settings);
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            m_window->resize(1000, 640);
            m_window->move(20, 30);
            QVERIFY(m_window->close());
        }
        // Stands for the next start of the program. The settings object lives only as long as this
        // call while the window lives on, so the window is detached from it with nullptr before
        // returning.
        const auto reopened = [&] {
            m_window = std::make_unique<MainWindow>(*m_form);
            WindowSettings settings(file);
            m_window->useSettings(&settings);
            m_window->useSettings(nullptr);
        };
        reopened();
        QCOMPARE(m_window->size(), QSize(1000, 640));
        QCOMPARE(m_window->pos(), QPoint(20, 30));
        QVERIFY(!(m_window->windowState() & Qt::WindowMaximized));

        // The temporary QSettings writes its change when it is destroyed at the end of the
        // statement, so reopened() finds it in the file. The place lies far off any ordinary
        // screen, yet the size of 900 by 600 must still be used.
        QSettings(file, QSettings::IniFormat)
            .setValue(u"window/geometry"_s, QRect(-5000, 9000, 900, 600));
        QSettings(file, QSettings::IniFormat).setValue(u"window/maximised"_s, true);
        reopened();
        QCOMPARE(m_window->size(), QSize(900, 600));
        QVERIFY(m_window->windowState() & Qt::WindowMaximized);
        // Leaves the maximised state, so that the frame checked below is the one at the restored
        // place. Overlapping the screen is enough here; keptPlaceMovedOnScreenWhole() asks for
        // more.
        m_window->showNormal();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->screen()->availableGeometry().intersects(m_window->frameGeometry()));
    }

    // A place kept where the window reached past the screen's edge, as it does after the display
    // scale grew: shown, it lies whole on the screen, moved no further than it must along each
    // side; along a side longer than the screen its top left corner is on the screen.
    void keptPlaceMovedOnScreenWhole_data()
    {
        QTest::addColumn<QPoint>("beyond");
        QTest::addColumn<QSize>("size");
        // `beyond` is measured from the screen's bottom right corner when positive, else from
        // its top left one.
        QTest::newRow("past the bottom right") << QPoint(120, 90) << QSize(900, 560);
        QTest::newRow("past the left") << QPoint(-300, 40) << QSize(900, 560);
        QTest::newRow("larger than the screen") << QPoint(-50, 30) << QSize(4000, 3000);
    }
    void keptPlaceMovedOnScreenWhole()
    {
        QFETCH(QPoint, beyond);
        QFETCH(QSize, size);
        QTemporaryDir folder;
        const QString file = folder.filePath(u"settings.ini"_s);
        const QRect room = m_window->screen()->availableGeometry();
        // The sign of x alone picks the corner for both axes. On a room of 1920 by 1040 at the
        // origin, whose bottomRight() is (1919, 1039), the first row gives (120 + 1919 - 900, 90 +
        // 1039 - 560), that is (1139, 569), and so reaches over both edges.
        const QPoint kept =
            beyond + (beyond.x() > 0 ? room.bottomRight() - QPoint(size.width(), size.height())
                                     : room.topLeft());
        QSettings(file, QSettings::IniFormat).setValue(u"window/geometry"_s, QRect(kept, size));
        m_window = std::make_unique<MainWindow>(*m_form);
        WindowSettings settings(file);
        m_window->useSettings(&settings);
        // `settings` ends with this function, but the window lives until cleanup(), so it must let
        // go of the object here.
        m_window->useSettings(nullptr);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QRect frame = m_window->frameGeometry();
        // The nearest place that fits, for one axis. With a room from 0 to 1920 and a length of
        // 900, 1139 becomes 1020 and -300 becomes 0. A length of 4000 fits nowhere and takes the
        // room's start; it needs its own branch, as qBound() would get an upper limit below the
        // lower one.
        const auto along = [](int at, int length, int roomAt, int roomLength) {
            return length > roomLength ? roomAt : qBound(roomAt, at, roomAt + roomLength - length);
        };
        QCOMPARE(frame.topLeft(), QPoint(along(kept.x(), frame.width(), room.x(), room.width()),
                                         along(kept.y(), frame.height(), room.y(), room.height())));
        // Guards the test itself: a row whose kept place needed no move would prove nothing.
        QVERIFY(frame.topLeft() != kept);
    }

    // Captions are compared as QAction holds them, with the & before the mnemonic letter. An empty
    // key sequence is a requirement too: the entry must have no shortcut.
    void menus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("MunFile") << u"MunFile"_s << u"ファイル"_s << QKeySequence();
        QTest::newRow("munFileOpen")
            << u"munFileOpen"_s << u"ファイルを開く(%O)"_s << QKeySequence(u"Ctrl+O"_s);
        QTest::newRow("mnuFileSave")
            << u"mnuFileSave"_s << u"上書き保存(&W)"_s << QKeySequence(u"Ctrl+W"_s);
        QTest::newRow("mnuFileSaveAsItem")
            << u"mnuFileSaveAsItem"_s << u"名前を付けて保存(&A)"_s << QKeySequence(u"Ctrl+A"_s);
        QTest::newRow("MunFileQuit") << u"MunFileQuit"_s << u"終了(&X)"_s << QKeySequence();
        QTest::newRow("mnuEdit") << u"mnuEdit"_s << u"編集"_s << QKeySequence();
        QTest::newRow("mnuEditCheck")
            << u"mnuEditCheck"_s << u"データベースを検査"_s << QKeySequence(u"F7"_s);
        QTest::newRow("mnuEditNextFinding")
            << u"mnuEditNextFinding"_s << u"次の検査結果"_s << QKeySequence(u"F8"_s);
        QTest::newRow("mnuEditPreviousFinding")
            << u"mnuEditPreviousFinding"_s << u"前の検査結果"_s << QKeySequence(u"Shift+F8"_s);
        QTest::newRow("mnuEditGoToItem")
            << u"mnuEditGoToItem"_s << u"アイテムへ移動..."_s << QKeySequence(u"Ctrl+I"_s);
        QTest::newRow("mnuView") << u"mnuView"_s << u"表示"_s << QKeySequence();
        QTest::newRow("mnuViewStatusBar")
            << u"mnuViewStatusBar"_s << u"ステータスバー"_s << QKeySequence();
        QTest::newRow("mnuViewLiveCheck")
            << u"mnuViewLiveCheck"_s << u"入力中に検査"_s << QKeySequence();
        QTest::newRow("mnuViewColours") << u"mnuViewColours"_s << u"色分け"_s << QKeySequence();
        QTest::newRow("mnuViewFold")
            << u"mnuViewFold"_s << u"ブロックを折りたたむ"_s << QKeySequence(u"Ctrl+["_s);
        QTest::newRow("mnuViewUnfold")
            << u"mnuViewUnfold"_s << u"ブロックを展開"_s << QKeySequence(u"Ctrl+]"_s);
        QTest::newRow("mnuViewFoldAll")
            << u"mnuViewFoldAll"_s << u"すべて折りたたむ"_s << QKeySequence(u"Ctrl+Alt+["_s);
        QTest::newRow("mnuViewUnfoldAll")
            << u"mnuViewUnfoldAll"_s << u"すべて展開"_s << QKeySequence(u"Ctrl+Alt+]"_s);
    }
    void menus()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        const QAction* action = m_window->actionFor(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
    }

    void menuShortcutsWinOverTheTextAreas_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");
        for (const QString& area : {u"RichTextBox1"_s, u"Text1TEST"_s}) {
            QTest::addRow("%s Ctrl+O", qPrintable(area))
                << area << u"munFileOpen"_s << int(Qt::Key_O);
            QTest::addRow("%s Ctrl+A", qPrintable(area))
                << area << u"mnuFileSaveAsItem"_s << int(Qt::Key_A);
        }
    }
    void menuShortcutsWinOverTheTextAreas()
    {
        QFETCH(QString, area);
        QFETCH(QString, entry);
        QFETCH(int, key);
        // The same text goes into both areas, so one set of checks serves whichever has the focus.
        const QString text = u"item 1\r\n\tevent OnEquip:\r\nreturn\r\n"_s;
        m_window->originalArea().load(text);
        m_form->Text1TEST.setText(text);
        showActive();
        QWidget* widget = m_window->widgetFor(area);
        widget->setFocus();
        QCOMPARE(QApplication::focusWidget(), widget);
        // A caret without a selection, away from both ends: if the area took Ctrl+A as its own
        // select-all, the range would no longer be 3 to 3.
        m_window->originalArea().setSelection(3, 0);
        QTextCursor cursor = m_window->testAreaWidget()->textCursor();
        cursor.setPosition(3);
        // textCursor() hands out a copy, so the moved cursor has to be set back to take effect.
        m_window->testAreaWidget()->setTextCursor(cursor);
        QSignalSpy triggered(m_window->actionFor(entry), &QAction::triggered);

        QTest::keyClick(widget, Qt::Key(key), Qt::ControlModifier);

        QCOMPARE(triggered.count(), 1);
        QCOMPARE(m_window->originalArea().text(), text);
        // setSelection() above took a start and a length, while the range holds a start and an
        // end: (3, 0) there is {3, 3} here.
        QCOMPARE(m_window->originalArea().selection(), (ui::TextRange{3, 3}));
        QVERIFY(!m_window->testAreaWidget()->textCursor().hasSelection());
        QCOMPARE(m_form->Text1TEST.text(), text);
        QVERIFY(!m_window->originalArea().isModified());
    }

    void ctrlWSavesFromAnywhere_data()
    {
        // Two text areas, a list and a button, so the key is tried from widgets that handle keys
        // in different ways.
        QTest::addColumn<QString>("focus");
        for (const char* name : {"RichTextBox1", "Text1TEST", "List1A", "Command2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void ctrlWSavesFromAnywhere()
    {
        QFETCH(QString, focus);
        showActive();
        QWidget* widget = m_window->widgetFor(focus);
        widget->setFocus();
        // Listens to the form's control, not to the menu entry, so the key has to pass through the
        // window and arrive at the form, exactly once.
        QSignalSpy saved(&m_form->mnuFileSave, &ui::CommandButton::clicked);
        QTest::keyClick(widget, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(saved.count(), 1);
        QVERIFY(m_window->originalArea().text().isEmpty());
    }

    void closeAsksTheHook()
    {
        showActive();
        int asked = 0;
        bool answer = false;
        // The hook captures `answer` by reference, so changing the variable is enough to change
        // the reply. False must refuse the close and leave the window visible; two calls of
        // close() must ask twice, no more.
        m_window->closeRequested = [&] {
            ++asked;
            return answer;
        };
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        answer = true;
        QVERIFY(m_window->close());
        QCOMPARE(asked, 2);
    }

    void captionFollowsTheForm()
    {
        // The window was already built in init(), so it has to follow a later change of the
        // caption, not just read it once.
        m_form->setCaption(u"２重起動"_s);
        QCOMPARE(m_window->windowTitle(), u"２重起動"_s);
    }

    void comesForwardFromMinimised()
    {
        showActive();
        m_window->showMinimized();
        m_window->comeForward();
        QVERIFY(!m_window->isMinimized());
        QVERIFY(m_window->isVisible());
    }

private:
    // Shortcuts and focus need an active window. A QVERIFY that fails here returns from this
    // helper only: the test is marked as failed, but its remaining lines still run.
    void showActive()
    {
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Declared before the window because members are destroyed in reverse order: without cleanup()
    // the window would still go first.
    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<MainWindow> m_window;
};

// The generated moc code is included below because a class with Q_OBJECT defined in a source file
// needs it there, after the full definition of the class.
EDITOR_TEST(MainWindowTest)
#include "tst_main_window.moc"
