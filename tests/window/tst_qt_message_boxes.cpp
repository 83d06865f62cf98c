#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "qtui/qt_message_boxes.h"
#include "ui/texts.h"

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace qtui;
using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

Q_DECLARE_METATYPE(ui::MessageAnswer)
Q_DECLARE_METATYPE(ui::MessageButtons)
Q_DECLARE_METATYPE(ui::MessageIcon)

namespace {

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
        answerer.answer(QMessageBox::StandardButton(pressed),
                        [&](QWidget* modal) { shown = buttonCaptions(modal); });
        QtMessageBoxes boxes;
        QCOMPARE(boxes.show({u"一行目\r\n二行目"_s, u"終了確認"_s, MessageIcon::None, buttons}),
                 answer);
        QCOMPARE(shown, captions);
        QCOMPARE(answerer.lastTitle(), u"終了確認"_s);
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
        QTest::newRow("yes/no, escape") << MessageButtons::YesNo << MessageAnswer::Yes
                                        << int(Qt::Key_Escape) << MessageAnswer::No;
        QTest::newRow("yes/no/cancel, escape") << MessageButtons::YesNoCancel << MessageAnswer::Yes
                                               << int(Qt::Key_Escape) << MessageAnswer::Cancel;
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
        int iconShown = -1;
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok, [&](QWidget* modal) {
            iconShown = int(static_cast<QMessageBox*>(modal)->icon());
        });
        QtMessageBoxes boxes;
        boxes.show({u"本文"_s, title, icon});
        QCOMPARE(answerer.lastTitle(), shownTitle);
        QCOMPARE(iconShown, shownIcon);
    }

    // The prompt's label is found by a name of Qt's own, which is no API: when a Qt release
    // renames it, this fails rather than the prompts quietly folding again.
    void qtsPromptLabelIsStillFound()
    {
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

    void ctrlCCopiesTitleAndText()
    {
        QGuiApplication::clipboard()->clear();
        ModalAnswerer answerer;
        bool fromButton = false;
        answerer.act([&fromButton](QWidget* modal) {
            // The key goes where the user's would: to the button that has the focus.
            QWidget* focus = modal->focusWidget() ? modal->focusWidget() : modal;
            fromButton = qobject_cast<QPushButton*>(focus);
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QtMessageBoxes boxes;
        const QString prompt = u"アイテム（青枠）を選択して下さい\r\n二行目"_s;
        QCOMPARE(boxes.show({prompt, u"空値エラー"_s, MessageIcon::Exclamation,
                             MessageButtons::YesNo, MessageAnswer::No}),
                 MessageAnswer::No);
        QVERIFY(fromButton);
        const QString dashes = u"---------------------------\r\n"_s;
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 dashes + u"空値エラー\r\n"_s + dashes + prompt + u"\r\n"_s + dashes +
                     u"はい(Y)   いいえ(N)   \r\n"_s + dashes);
    }
};

EDITOR_TEST(QtMessageBoxesTest)
#include "tst_qt_message_boxes.moc"
