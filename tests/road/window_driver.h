#pragma once

#include "app/caption.h"
#include "app/editor.h"
#include "catalogue/effect_code.h"
#include "qtui/choice_list_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QtTest>

// Drives the editor's real window the way a user does: mouse clicks on list rows and
// buttons, keys into pickers and value boxes. Every step goes through the widgets, so what is
// tested is what the user's own input runs, bindings included.
//
// The helpers report their failures through QTest; a test that goes on after one should check
// QTest::currentTestFailed().
class WindowDriver {
public:
    explicit WindowDriver(app::Editor& editor) : m_editor(editor) {}

    // The program's own start-up on the editor's folder, then the window shown and active, so
    // that keys and shortcuts reach it.
    void start()
    {
        m_editor.form().setCaption(app::composedCaption());
        const std::optional<data::Failure> failure = m_editor.load();
        QVERIFY2(!failure, "start-up failed");
        QMainWindow& window = m_editor.window();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    template <typename T> T* widget(const QString& name) const
    {
        auto* found = qobject_cast<T*>(m_editor.window().widgetFor(name));
        if (!found)
            qFatal("no widget %s of that kind", qPrintable(name));
        return found;
    }

    // Clicks the row of the item with this id in List1A, as the user picks an item.
    void pickItem(const QString& id)
    {
        const int row = m_editor.form().List1.rows().indexOf(id);
        QVERIFY2(row >= 0, qPrintable(QStringLiteral("no item ") + id));
        auto* list = widget<qtui::ChoiceListWidget>(QStringLiteral("List1A"));
        list->scrollToRow(row);
        const QRect place = list->visualRowRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(list->currentRow(), row);
    }

    // Opens the picker's list and clicks the row in it: the one choice is `row`, whatever
    // stands between it and the picker's current row.
    void chooseByMouse(const QString& picker, int row)
    {
        auto* combo = widget<QComboBox>(picker);
        QVERIFY2(combo->isEnabled(), qPrintable(picker));
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QVERIFY(view->isVisible());
        const QModelIndex index = view->model()->index(row, combo->modelColumn());
        view->scrollTo(index);
        const QPoint centre = view->visualRect(index).center();
        QTest::mouseMove(view->viewport(), centre);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY2(!view->isVisible(), qPrintable(picker + QStringLiteral(": the list stayed open")));
    }

    // Opens the picker's list by F4, moves its highlight with the arrow keys and takes the row
    // with Return, as the keyboard user does; the rows passed on the way are not choices.
    void chooseByKeyboard(const QString& picker, int row)
    {
        auto* combo = widget<QComboBox>(picker);
        QVERIFY2(combo->isEnabled(), qPrintable(picker));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F4);
        QAbstractItemView* view = combo->view();
        QVERIFY(view->isVisible());
        for (int presses = 0; view->currentIndex().row() != row; ++presses) {
            QVERIFY2(presses <= combo->count(),
                     qPrintable(picker + QStringLiteral(": row not reached")));
            QTest::keyClick(view, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        }
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY2(!view->isVisible(), qPrintable(picker + QStringLiteral(": the list stayed open")));
    }

    void type(const QString& box, const QString& text)
    {
        QWidget* edit = m_editor.window().widgetFor(box);
        QVERIFY2(edit && edit->isVisible(), qPrintable(box));
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    void press(const QString& button)
    {
        QWidget* pressed = m_editor.window().widgetFor(button);
        QVERIFY2(pressed && pressed->isVisible() && pressed->isEnabled(), qPrintable(button));
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

    // A key pressed where the keyboard focus is, with the window active. The offscreen platform
    // has no window manager to give the activation back to the window when a message box
    // closes, so the window is activated again first, as the desktop would do. A save the key
    // starts has ended when this returns, as a user waits for "保存中…" to go.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QMainWindow& window = m_editor.window();
        if (!window.isActiveWindow()) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, key, modifiers);
        waitForSave();
    }

    void waitForSave()
    {
        QVERIFY(QTest::qWaitFor([this] { return !m_editor.isSaving(); }, 60000));
    }

    // The window names of the effect pickers of set 1 or 2 that are on the screen.
    QStringList shownEffectPickers(int set) const
    {
        QStringList shown;
        for (catalogue::EffectCode code : catalogue::kEffectCodes) {
            const QString name = QStringLiteral("Combo") + m_editor.form().set(set).tag() + u'_' +
                                 catalogue::effectCodeSuffix(code);
            if (widget<QComboBox>(name)->isVisible())
                shown.append(name);
        }
        return shown;
    }

private:
    app::Editor& m_editor;
};
