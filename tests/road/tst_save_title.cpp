#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "road/road_folder.h"
#include "road/window_driver.h"

#include "app/editor.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

// The title says "保存中…" while the file is being written, and not while 保存確認 waits for
// the user: a user who sees it there takes the question for part of a save already under way.
class SaveTitleTest : public QObject {
    Q_OBJECT

private slots:
    void savingNoteOnlyWhileWriting_data()
    {
        QTest::addColumn<bool>("agreed");
        QTest::newRow("Yes: written after the question") << true;
        QTest::newRow("No: nothing written") << false;
    }
    void savingNoteOnlyWhileWriting()
    {
        QFETCH(bool, agreed);
        RoadFolder folder;
        app::Editor editor(folder.path());
        WindowDriver driver(editor);
        driver.start();
        QsciScintilla* area = editor.window().originalAreaWidget();
        area->setFocus();
        // A character code page 932 has not: the save asks before it writes.
        QInputMethodEvent typed;
        typed.setCommitString(u"é"_s);
        QApplication::sendEvent(area, &typed);
        QVERIFY(editor.window().originalArea().isModified());

        const QString caption = editor.window().windowTitle();
        const QString saving = caption + u"  保存中…"_s;
        QString whileAsked;
        ModalAnswerer answerer;
        answerer.answer(agreed ? QMessageBox::Yes : QMessageBox::No,
                        [&](QWidget*) { whileAsked = editor.window().windowTitle(); });
        QSignalSpy titles(&editor.window(), &QWidget::windowTitleChanged);
        driver.pressKey(Qt::Key_W, Qt::ControlModifier);

        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(answerer.lastTitle(), u"保存確認"_s);
        QCOMPARE(whileAsked, caption);
        QStringList shown;
        for (const QList<QVariant>& title : std::as_const(titles))
            shown.append(title.value(0).toString());
        const QStringList expected =
            agreed ? QStringList{saving, caption, saving, caption} : QStringList{saving, caption};
        QCOMPARE(shown, expected);
        QCOMPARE(folder.bytes(u"special_db.txt"_s) != RoadFolder::fixtureBytes(u"special_db.txt"_s),
                 agreed);
    }
};

EDITOR_TEST(SaveTitleTest)

#include "tst_save_title.moc"
