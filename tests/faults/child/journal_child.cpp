// The editor as tst_journal_unix.cpp drives it in a process of its own, to be killed: the
// program's classes and its journal, started as run() starts them, with the user's input coming
// as lines on standard input instead of from a person. Each command is answered by "done" once
// it has run; the journal's own trace lines (OSKEL_EDITOR_TRACE) come on the same output.
//
//   journal_child FOLDER yes|no|default     the answer to "復元確認", should it be asked
//                                           (default: Return, as a hasty user answers)
//
// Every message box is written out ("question TITLE / TEXT", the text unfolded); those with only
// an OK button are closed as they come, and once the window is up a question is answered No.
//
//   end             caret to the end of the original area
//   home            caret to the start of the original area
//   delete          the Delete key there
//   type TEXT       keys typed into the original area
//   paste N         N bytes of lines pasted there (Ctrl+V)
//   undo            Ctrl+Z there
//   redo            Ctrl+Y there
//   append          the road's block built with the pickers, appended by Command1 and "はい"
//   save [TEXT]     Ctrl+W ("saving" said while its worker writes and the title says so; "still
//                   saving" when it does not end or its title stays), TEXT typed at once when
//                   given, then waits while the window says it is saving
//   saveandclose    Ctrl+W, then the window's close at once: "closed 0" when the window stays
//                   for the save; the child ends when the window has gone
//   written         waits until the journal holds everything so far
//   modified        prints "modified 0" or "modified 1"
//
// Once the window is shown, every message box (a "保存エラー", the journal's notice) is written
// out as "message TITLE / LINE / ..." and closed with its OK button.

#include "app/caption.h"
#include "app/editor.h"
#include "qtui/qt_message_boxes.h"
#include "road/window_driver.h"
#include "support/modal_answerer.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void appendRoadBlock(WindowDriver& driver)
{
    driver.pickItem(u"1201"_s);
    const std::pair<const char16_t*, int> choices[] = {
        {u"Combo2A", 3},     {u"Combo2A_SEL", 8}, {u"Combo2A_EP", 2},
        {u"Combo2B_SEL", 5}, {u"Combo2B_RA", 10},
    };
    for (const auto& [picker, row] : choices)
        driver.chooseByMouse(QString::fromUtf16(picker), row);
    driver.type(u"Text2A_1"_s, u"3"_s);
    driver.type(u"Text2B_1"_s, u"15"_s);
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    driver.press(u"Command1"_s);
}

} // namespace

int main(int argc, char** argv)
{
    app::setUpProcess();
    QApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QFile::decodeName(argv[1]);
    const bool byDefault = qstrcmp(argv[2], "default") == 0;
    const QMessageBox::StandardButton answer =
        qstrcmp(argv[2], "yes") == 0 ? QMessageBox::Yes : QMessageBox::No;

    app::Editor editor(folder);
    editor.form().setCaption(app::composedCaption());
    if (editor.load())
        return 1;
    // The start-up question, answered as the test asked and written out.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        say(u"question %1 / %2"_s.arg(box->windowTitle(),
                                      qtui::QtMessageBoxes::prompt(*box).replace(u'\n', u" / "_s)));
        QAbstractButton* button = box->button(answer);
        if (byDefault)
            button = box->defaultButton();
        if (button)
            button->click();
        else
            box->reject();
    });
    poll.start();
    editor.startJournal();
    poll.stop();
    // Afterwards, notices only: questions belong to the command that brings them.
    QTimer notices;
    notices.setInterval(10);
    bool shown = false;
    QObject::connect(&notices, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const bool question = box->button(QMessageBox::Yes) || box->button(QMessageBox::No);
        if (question && !shown)
            return;
        say(u"question %1 / %2"_s.arg(box->windowTitle(),
                                      qtui::QtMessageBoxes::prompt(*box).replace(u'\n', u" / "_s)));
        if (question)
            box->reject();
        else
            box->accept();
    });
    notices.start();
    editor.window().show();
    // A notice of the journal's comes up as soon as the window is, and takes the activation
    // until it is closed.
    bool active = false;
    for (int attempt = 0; attempt < 3 && !active; ++attempt) {
        editor.window().activateWindow();
        active = QTest::qWaitForWindowActive(&editor.window());
    }
    if (!active)
        return 3;
    say(u"shown"_s);
    shown = true;

    QsciScintilla* area = editor.window().originalAreaWidget();
    WindowDriver driver(editor);
    QByteArray input;
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char bytes[4096];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            application.quit();
            return;
        }
        input.append(bytes, got);
        qsizetype end;
        while ((end = input.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(input.left(end));
            input.remove(0, end + 1);
            const QString command = line.section(u' ', 0, 0);
            // A notice closed just before takes the activation with it, which the offscreen
            // platform does not hand back as the user's click would.
            if (!editor.window().isActiveWindow()) {
                editor.window().activateWindow();
                if (!QTest::qWaitForWindowActive(&editor.window()))
                    say(u"not active"_s);
            }
            area->setFocus();
            if (command == u"end")
                QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
            else if (command == u"home")
                QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
            else if (command == u"type")
                QTest::keyClicks(area, line.section(u' ', 1));
            else if (command == u"delete")
                QTest::keyClick(area, Qt::Key_Delete);
            else if (command == u"undo")
                QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
            else if (command == u"redo")
                QTest::keyClick(area, Qt::Key_Y, Qt::ControlModifier);
            else if (command == u"paste") {
                const qsizetype size = line.section(u' ', 1).toLongLong();
                QByteArray text = QByteArray("pasted line\r\n").repeated(size / 13 + 1);
                text.truncate(size);
                QApplication::clipboard()->setText(QString::fromLatin1(text));
                QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
            } else if (command == u"append")
                appendRoadBlock(driver);
            else if (command == u"save" || command == u"saveandclose") {
                QTest::keyClick(area, Qt::Key_W, Qt::ControlModifier);
                // The outcome comes as an event, which no key of this command lets run. What the
                // user sees of it meanwhile: the title.
                if (editor.isSaving() &&
                    editor.window().windowTitle() == editor.form().caption() + u"  保存中…"_s)
                    say(u"saving"_s);
                if (command == u"saveandclose") {
                    say(u"closed %1"_s.arg(int(editor.window().close())));
                } else {
                    QTest::keyClicks(area, line.section(u' ', 1));
                    if (!QTest::qWaitFor([&] { return !editor.isSaving(); }, 120000) ||
                        editor.window().windowTitle() != editor.form().caption())
                        say(u"still saving"_s);
                }
            } else if (command == u"written" && editor.journal())
                editor.journal()->waitUntilWritten();
            else if (command == u"modified")
                say(u"modified %1"_s.arg(int(editor.window().originalArea().isModified())));
            say(u"done "_s + command);
        }
    });
    return application.exec();
}
