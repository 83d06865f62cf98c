#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// Answers the next modal box of the test: a zero-timer polls for the active modal widget
// (which only turns up once the box's own event loop runs), runs `whileOpen` with the box on
// the screen, then presses the button. Nothing sleeps. Arm it before the code that shows the
// box; one answer per call.
class ModalAnswerer {
public:
    using WhileOpen = std::function<void(QWidget* modal)>;

    // Presses `button` of the next modal QMessageBox.
    void answer(QMessageBox::StandardButton button, WhileOpen whileOpen = {})
    {
        arm([button, whileOpen](QWidget* modal) {
            if (whileOpen)
                whileOpen(modal);
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                if (QAbstractButton* pressed = box->button(button)) {
                    pressed->click();
                    return;
                }
            // Not a box with that button: leave it no way to hang the test.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    }

    // Ends the next modal QDialog with `result`.
    void finish(QDialog::DialogCode result, WhileOpen whileOpen = {})
    {
        arm([result, whileOpen](QWidget* modal) {
            if (whileOpen)
                whileOpen(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(result);
        });
    }

    // Runs `action` on the next modal widget; the action closes it (by a key, say).
    void act(WhileOpen action) { arm(std::move(action)); }

    // How many modal widgets were answered so far.
    int answered() const { return m_answered; }
    // What the last answered box said.
    QString lastTitle() const { return m_lastTitle; }
    QString lastText() const { return m_lastText; }

private:
    void arm(WhileOpen action)
    {
        m_before = QApplication::activeModalWidget();
        poll(std::move(action));
    }

    void poll(WhileOpen action)
    {
        // The poll ends with the answerer: a box that never came cannot be answered by a
        // later test's leftover timer.
        std::weak_ptr<int> alive = m_alive;
        QTimer::singleShot(0, [this, alive, action = std::move(action)]() mutable {
            if (alive.expired())
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_before) {
                poll(std::move(action));
                return;
            }
            m_lastTitle = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                m_lastText = box->text();
            ++m_answered;
            action(modal);
        });
    }

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QPointer<QWidget> m_before;
    int m_answered = 0;
    QString m_lastTitle;
    QString m_lastText;
};
