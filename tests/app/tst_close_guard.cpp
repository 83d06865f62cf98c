/*
 * Checks when app::confirmClose lets the program close, which question it shows and whether it
 * calls the save function it is given. The scripted message boxes supply the user's answer and
 * record the question, so no window opens. Unmodified text closes at once. Modified text brings up
 * one question, whose answer decides both whether to save and whether to close.
 */
#include "app/close_guard.h"
#include "support/memory_original_area.h"
#include "support/scripted_message_boxes.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class CloseGuardTest : public QObject {
    Q_OBJECT

private slots:
    void nothingUnsavedClosesWithoutAsking()
    {
        MemoryOriginalArea area;
        area.load(u"item 1\r\n"_s);
        ScriptedMessageBoxes messages;
        bool saveCalled = false;
        QVERIFY(app::confirmClose(area, messages, [&] { return saveCalled = true; }));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!saveCalled);
    }

    void unsavedChangesAsk_data()
    {
        QTest::addColumn<ui::MessageAnswer>("answer");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<bool>("saveCalled");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes, saved") << ui::MessageAnswer::Yes << true << true << true;
        // After Yes the save's own result decides: false keeps the program open, so the edits are
        // not lost.
        QTest::newRow("yes, save failed") << ui::MessageAnswer::Yes << false << true << false;
        QTest::newRow("no") << ui::MessageAnswer::No << true << false << true;
        QTest::newRow("cancel") << ui::MessageAnswer::Cancel << true << false << false;
    }

    void unsavedChangesAsk()
    {
        QFETCH(ui::MessageAnswer, answer);
        QFETCH(bool, saveWorks);
        QFETCH(bool, saveCalled);
        QFETCH(bool, closes);
        MemoryOriginalArea area;
        area.load(u"item 1\r\n"_s);
        // Loading alone leaves the area unmodified, as the case above relies on; this edit is what
        // brings up the question.
        area.append(u"\treturn\r\n"_s);
        ScriptedMessageBoxes messages;
        messages.answers = {answer};
        bool called = false;
        const auto save = [&] {
            called = true;
            return saveWorks;
        };

        QCOMPARE(app::confirmClose(area, messages, save), closes);
        // Checked apart from the result, because No and a successful Yes both close and differ
        // only in this call.
        QCOMPARE(called, saveCalled);
        QCOMPARE(messages.shown.size(), 1);
        const ui::Message& question = messages.shown.first();
        QCOMPARE(question.title, u"終了確認"_s);
        QCOMPARE(question.icon, ui::MessageIcon::Exclamation);
        QCOMPARE(question.buttons, ui::MessageButtons::YesNoCancel);
        QCOMPARE(question.prompt, u"オリジナルエリアの編集内容が保存されていません\r\n"
                                  u"上書き保存してから終了しますか？"_s);
    }
};
EDITOR_TEST(CloseGuardTest)

#include "tst_close_guard.moc"
