/*
 * Puts up real message boxes through QtMessageBoxes::show() and checks what a user would see and
 * get back: captions, title, icon, text, place on the screen, clipboard and the answer returned.
 * show() comes back once its box is closed, so each test that calls it arms a ModalAnswerer first.
 * The callback given to the answerer looks at the open box and stores what it finds in locals of
 * the test, and the comparisons follow after show() has returned. Where there is a table of cases,
 * the _data method names the columns that its test fetches by the same name and type.
 */
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "qtui/qt_message_boxes.h"
#include "ui/texts.h"

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

// These let the enums stand as columns of the test tables. The macro has to be used at global
// scope, with the types' full names, and before the first addColumn() or QFETCH of them.
Q_DECLARE_METATYPE(ui::MessageAnswer)
Q_DECLARE_METATYPE(ui::MessageButtons)
Q_DECLARE_METATYPE(ui::MessageIcon)

namespace {

// Sorted, because the order in which a box lists its buttons is not what is tested; an expected
// list has to be sorted the same way before it is compared. The cast is unchecked, so `modal` must
// be a QMessageBox.
QStringList buttonCaptions(QWidget* modal)
{
    QStringList captions;
    for (const QAbstractButton* button : static_cast<QMessageBox*>(modal)->buttons())
        captions.append(button->text());
    captions.sort();
    return captions;
}

} // namespace

class QtMessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsAndAnswers_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<MessageAnswer>("answer");
        const QStringList ok{u"OK"_s};
        QStringList yesNo{u"はい(&Y)"_s, u"いいえ(&N)"_s};
        // Sorted by the same rule as buttonCaptions(). The list of three below is sorted again,
        // since appending the third caption can break the order.
        yesNo.sort();
        QStringList yesNoCancel = yesNo + QStringList{u"キャンセル"_s};
        yesNoCancel.sort();
        QTest::newRow("ok") << MessageButtons::Ok << ok << int(QMessageBox::Ok)
                            << MessageAnswer::Ok;
        QTest::newRow("yes") << MessageButtons::YesNo << yesNo << int(QMessageBox::Yes)
                             << MessageAnswer::Yes;
        QTest::newRow("no") << MessageButtons::YesNo << yesNo << int(QMessageBox::No)
                            << MessageAnswer::No;
        QTest::newRow("cancel") << MessageButtons::YesNoCancel << yesNoCancel
                                << int(QMessageBox::Cancel) << MessageAnswer::Cancel;
    }
    void buttonsAndAnswers()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(QStringList, captions);
        QFETCH(int, pressed);
        QFETCH(MessageAnswer, answer);
        QStringList shown;
        ModalAnswerer answerer;
        // Armed before show(), which does not return until the box is answered. The captions have
        // to be read in the callback, while the box and its buttons still exist.
        answerer.answer(QMessageBox::StandardButton(pressed),
                        [&](QWidget* modal) { shown = buttonCaptions(modal); });
        QtMessageBoxes boxes;
        QCOMPARE(boxes.show({u"一行目\r\n二行目"_s, u"終了確認"_s, MessageIcon::None, buttons}),
                 answer);
        QCOMPARE(shown, captions);
        QCOMPARE(answerer.lastTitle(), u"終了確認"_s);
        // The message went in with CR LF, and the box shows the line end as a bare LF.
        QCOMPARE(answerer.lastText(), u"一行目\n二行目"_s);
    }

    void escapeAndDefault_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<MessageAnswer>("defaultAnswer");
        QTest::addColumn<int>("key");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("ok, escape")
            << MessageButtons::Ok << MessageAnswer::Ok << int(Qt::Key_Escape) << MessageAnswer::Ok;
        // The default is Yes, so that No can come from Escape but not from the default button. The
        // row with three buttons does the same and expects Cancel.
        QTest::newRow("yes/no, escape") << MessageButtons::YesNo << MessageAnswer::Yes
                                        << int(Qt::Key_Escape) << MessageAnswer::No;
        QTest::newRow("yes/no/cancel, escape") << MessageButtons::YesNoCancel << MessageAnswer::Yes
                                               << int(Qt::Key_Escape) << MessageAnswer::Cancel;
        // No is the default here although Yes is also offered, so an Enter that ignored the
        // default answer and took Yes would fail.
        QTest::newRow("yes/no, enter on default no") << MessageButtons::YesNo << MessageAnswer::No
                                                     << int(Qt::Key_Return) << MessageAnswer::No;
        QTest::newRow("yes/no/cancel, enter on default yes")
            << MessageButtons::YesNoCancel << MessageAnswer::Yes << int(Qt::Key_Return)
            << MessageAnswer::Yes;
    }
    void escapeAndDefault()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(MessageAnswer, defaultAnswer);
        QFETCH(int, key);
        QFETCH(MessageAnswer, answer);
        ModalAnswerer answerer;
        // The key goes to the box itself, where QDialog turns Escape into a rejection and Return
        // into a click on the default button. `key` is captured by value, so the callback does not
        // depend on the local.
        answerer.act([key](QWidget* modal) { QTest::keyClick(modal, Qt::Key(key)); });
        QtMessageBoxes boxes;
        QCOMPARE(boxes.show({u"保存しますか？"_s, QString(), MessageIcon::Exclamation, buttons,
                             defaultAnswer}),
                 answer);
    }

    void titleAndIcon_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("shownIcon");
        // A message without a title gets the program's name in the title bar.
        QTest::newRow("no title") << QString() << MessageIcon::None << u"DazezerAV"_s
                                  << int(QMessageBox::NoIcon);
        QTest::newRow("information")
            << u"確認"_s << MessageIcon::Information << u"確認"_s << int(QMessageBox::Information);
        QTest::newRow("exclamation") << u"設定警告"_s << MessageIcon::Exclamation << u"設定警告"_s
                                     << int(QMessageBox::Warning);
        QTest::newRow("error") << u"保存エラー"_s << MessageIcon::Error << u"保存エラー"_s
                               << int(QMessageBox::Critical);
    }
    void titleAndIcon()
    {
        QFETCH(QString, title);
        QFETCH(MessageIcon, icon);
        QFETCH(QString, shownTitle);
        QFETCH(int, shownIcon);
        // No QMessageBox::Icon has the value -1, so the comparison fails if the callback never
        // ran. Starting at 0 would pass for NoIcon.
        int iconShown = -1;
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok, [&](QWidget* modal) {
            iconShown = int(static_cast<QMessageBox*>(modal)->icon());
        });
        QtMessageBoxes boxes;
        // Buttons and default answer are left out, so this also relies on the message's own
        // defaults offering the OK that the answerer presses.
        boxes.show({u"本文"_s, title, icon});
        QCOMPARE(answerer.lastTitle(), shownTitle);
        QCOMPARE(iconShown, shownIcon);
    }

    // The prompt's label is found by a name of Qt's own, which is no API: when a Qt release
    // renames it, this fails rather than the prompts quietly folding again.
    void qtsPromptLabelIsStillFound()
    {
        // Built directly and never shown: the label is looked up in a plain QMessageBox, so a
        // failure here points at Qt's naming and not at show().
        QMessageBox box(QMessageBox::Information, u"題"_s, u"本文の一行目\n二行目"_s);
        const QLabel* label = QtMessageBoxes::promptLabel(box);
        QVERIFY2(label, "QMessageBox no longer names its prompt label qt_msgbox_label");
        QCOMPARE(label->text(), u"本文の一行目\n二行目"_s);
    }

    // Each line of a prompt stays whole, however long: QMessageBox would fold it.
    void longLinesAreNotFolded()
    {
        const QString longest =
            u"現在設定されているアイテムデータが既に存在している為、このアイテムは追加出来ません"_s;
        // The start values fail the last check (0 >= 1 is false). A QVERIFY in the callback
        // returns from the callback alone, so a label that was not found has to be caught here
        // too.
        int labelWidth = 0;
        int lineWidth = 1;
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok, [&](QWidget* modal) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            const QLabel* label = QtMessageBoxes::promptLabel(*box);
            QVERIFY(label);
            labelWidth = label->width();
            lineWidth = label->fontMetrics().horizontalAdvance(longest);
        });
        QtMessageBoxes boxes;
        boxes.show({ui::texts::joinLines({longest, u"短い行"_s}), u"確認"_s});
        QVERIFY2(labelWidth >= lineWidth, qPrintable(u"%1 < %2"_s.arg(labelWidth).arg(lineWidth)));
    }

    void noLineIsCutOff_data()
    {
        QTest::addColumn<QStringList>("lines");
        // One long run without a space, mixing wide and narrow characters, so that it has no
        // ordinary place to be broken at.
        const QString folder = u"/home/gameserver/データ/サーバー管理/バックアップ/2026年12月/"
                               u"special_db_作業用のとても長いフォルダ名_0123456789abcdef/"
                               u"state/oskel-editor/special_db.txt.journal"_s;
        QTest::newRow("restore question with a changed file") << QStringList{
            u"前回エディタが終了した時、オリジナルエリアの編集内容が保存されていませんでした"_s,
            u"special_db.txt はその記録の後に変更されています"_s,
            u"復元すると、読み込んだ special_db.txt の内容の代わりに復元した内容が"
            u"オリジナルエリアに入ります（上書き保存するまでファイルには何も書き込まれません）"_s,
            u"保存されていなかった編集内容を復元しますか？"_s};
        QTest::newRow("damaged journal with its folder") << QStringList{
            u"前回エディタが終了した時に保存されなかった編集内容の記録がありますが、"_s,
            u"壊れているので復元出来ません"_s,
            u"記録は %1 と同じフォルダに日時を付けて残してあります"_s.arg(folder)};
        // Three times the folder with nothing between, a single line that has to be broken inside
        // the path to fit.
        QTest::newRow("a path without a space") << QStringList{folder + folder + folder};
        // The empty line in the middle has to survive: three lines need at least two line breaks
        // in the text shown.
        QTest::newRow("short lines") << QStringList{u"一行目"_s, QString(), u"三行目"_s};
    }

    // Whatever the screen, every line shown lies inside the box and the box inside the screen;
    // nothing of the text is lost on the way, and Ctrl+C still copies it unfolded.
    void noLineIsCutOff()
    {
        QFETCH(QStringList, lines);
        const QString prompt = ui::texts::joinLines(lines);
        QString shown;
        QStringList outside;
        QRect boxPlace;
        ModalAnswerer answerer;
        // act() and not answer(), because the callback closes the box itself after its checks. It
        // collects what does not fit instead of failing at the first line, so the message names
        // all of it.
        answerer.act([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            const QLabel* label = QtMessageBoxes::promptLabel(*box);
            QVERIFY(label);
            shown = label->text();
            // The label's rectangle in the box's coordinates. mapTo() is needed because the
            // label's own position is relative to its parent, which need not be the box.
            const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
            if (!box->rect().contains(inBox))
                outside.append(u"the label"_s);
            // Measured line by line as shown, after any folding. Blanks at the ends are trimmed,
            // since a space left at a fold is not visible and may hang over.
            for (const QString& line : shown.split(u'\n'))
                if (label->fontMetrics().horizontalAdvance(line.trimmed()) > label->width())
                    outside.append(line);
            // With the window frame, so that the title bar has to be on the screen as well.
            boxPlace = box->frameGeometry();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_C,
                            Qt::ControlModifier);
            // Ends the show() below; the copy leaves the box open.
            box->reject();
        });
        // Emptied first, so that a text copied by an earlier row cannot satisfy the last check.
        QGuiApplication::clipboard()->clear();
        QtMessageBoxes boxes;
        boxes.show({prompt, u"復元確認"_s, MessageIcon::Question});

        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u" | "_s)));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(boxPlace),
                 qPrintable(u"box %1x%2 on a screen of %3x%4"_s.arg(boxPlace.width())
                                .arg(boxPlace.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Folding may add line breaks and drop or leave spaces beside them, so both sides are
        // compared without either. Any other character lost, doubled or moved still shows.
        QString unfolded = shown;
        unfolded.remove(u'\n');
        QString expected = lines.join(QString());
        QCOMPARE(unfolded.remove(u' '), expected.remove(u' '));
        // Folding can add line breaks but must not merge lines: four lines given need three breaks
        // or more.
        QCOMPARE(shown.count(u'\n') >= lines.size() - 1, true);
        // The clipboard gets the prompt with its own line ends, not the folded text in the label.
        QVERIFY(QGuiApplication::clipboard()->text().contains(prompt));
    }

    // The boxes of start-up stand over a window that is not shown yet: in the middle of the
    // screen it will open on, like the window itself.
    void boxBeforeTheWindowIsCentredOnTheScreen_data()
    {
        QTest::addColumn<bool>("hiddenOwner");
        QTest::newRow("owner not shown yet") << true;
        QTest::newRow("no owner") << false;
    }
    void boxBeforeTheWindowIsCentredOnTheScreen()
    {
        QFETCH(bool, hiddenOwner);
        QWidget owner;
        // Given a size but never shown, so a box centred over this widget would not stand in the
        // middle of the screen except by chance.
        owner.resize(828, 520);
        QPoint centre;
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok,
                        [&](QWidget* modal) { centre = modal->frameGeometry().center(); });
        QtMessageBoxes boxes(hiddenOwner ? &owner : nullptr);
        boxes.show({u"special_db.txt が見つかりません"_s, u"ファイルオープンエラー"_s,
                    MessageIcon::Exclamation});
        // The available area leaves out panels and taskbars. Two pixels, summed over both axes,
        // allow for the rounding of two integer centres.
        const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2((centre - middle).manhattanLength() <= 2,
                 qPrintable(u"centre %1,%2, screen's %3,%4"_s.arg(centre.x())
                                .arg(centre.y())
                                .arg(middle.x())
                                .arg(middle.y())));
    }

    void ctrlCCopiesTitleAndText()
    {
        QGuiApplication::clipboard()->clear();
        ModalAnswerer answerer;
        bool fromButton = false;
        answerer.act([&fromButton](QWidget* modal) {
            // The key goes where the user's would: to the button that has the focus.
            QWidget* focus = modal->focusWidget() ? modal->focusWidget() : modal;
            // Remembers whether the focus really was on a button. The test is about the button
            // passing Ctrl+C on to the box, and it would prove less if the key had gone to the box
            // directly.
            fromButton = qobject_cast<QPushButton*>(focus);
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
            // Copying does not close the box, so Escape has to, which answers No for these
            // buttons.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QtMessageBoxes boxes;
        const QString prompt = u"アイテム（青枠）を選択して下さい\r\n二行目"_s;
        QCOMPARE(boxes.show({prompt, u"空値エラー"_s, MessageIcon::Exclamation,
                             MessageButtons::YesNo, MessageAnswer::No}),
                 MessageAnswer::No);
        QVERIFY(fromButton);
        // The layout Windows gives a copied message box: title, text and captions between rules of
        // dashes, with CR LF throughout. A caption loses its ampersand and is followed by three
        // blanks, the last one too, so はい(&Y) becomes はい(Y).
        const QString dashes = u"---------------------------\r\n"_s;
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 dashes + u"空値エラー\r\n"_s + dashes + prompt + u"\r\n"_s + dashes +
                     u"はい(Y)   いいえ(N)   \r\n"_s + dashes);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, below the class.
EDITOR_TEST(QtMessageBoxesTest)
#include "tst_qt_message_boxes.moc"
