#include "qtui/qt_message_boxes.h"

#include "ui/texts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

#include <vector>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

struct ButtonText {
    QMessageBox::StandardButton button;
    MessageAnswer answer;
    QString caption;
};

const std::vector<ButtonText>& buttonTexts()
{
    static const std::vector<ButtonText> texts{
        {QMessageBox::Ok, MessageAnswer::Ok, u"OK"_s},
        {QMessageBox::Yes, MessageAnswer::Yes, u"はい(&Y)"_s},
        {QMessageBox::No, MessageAnswer::No, u"いいえ(&N)"_s},
        {QMessageBox::Cancel, MessageAnswer::Cancel, u"キャンセル"_s},
    };
    return texts;
}

QMessageBox::StandardButton standardButton(MessageAnswer answer)
{
    for (const ButtonText& t : buttonTexts())
        if (t.answer == answer)
            return t.button;
    return QMessageBox::NoButton;
}

// The buttons of each kind of box, and what closing the box without a button counts as.
struct ButtonSet {
    MessageButtons buttons;
    std::vector<MessageAnswer> answers;
    MessageAnswer onEscape;
};

const ButtonSet& buttonSet(MessageButtons buttons)
{
    static const ButtonSet sets[] = {
        {MessageButtons::Ok, {MessageAnswer::Ok}, MessageAnswer::Ok},
        {MessageButtons::YesNo, {MessageAnswer::Yes, MessageAnswer::No}, MessageAnswer::No},
        {MessageButtons::YesNoCancel,
         {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel},
         MessageAnswer::Cancel},
    };
    for (const ButtonSet& set : sets)
        if (set.buttons == buttons)
            return set;
    return sets[0];
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ctrl+C anywhere in the box. A key the focused button does not take travels on to the box,
// so a filter on the box sees it whichever button has the focus, active window or not.
class CopyKey : public QObject {
public:
    CopyKey(QObject* parent, std::function<void()> copy) : QObject(parent), m_copy(std::move(copy))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            m_copy();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_copy;
};

QString withoutAccessKey(QString caption)
{
    // "はい(&Y)" is shown as "はい(Y)"; a doubled "&&" stands for one "&".
    caption.replace(u"&&"_s, QString(QChar(0xFFFF)));
    caption.remove(u'&');
    caption.replace(QChar(0xFFFF), u'&');
    return caption;
}

} // namespace

QtMessageBoxes::QtMessageBoxes(QWidget* parent) : m_parent(parent) {}

QLabel* QtMessageBoxes::promptLabel(const QMessageBox& box)
{
    return box.findChild<QLabel*>(u"qt_msgbox_label"_s, Qt::FindDirectChildrenOnly);
}

QString QtMessageBoxes::copyText(const QString& title, const QString& prompt,
                                 const QStringList& buttonCaptions)
{
    const QString line = u"---------------------------\r\n"_s;
    QString buttons;
    for (const QString& caption : buttonCaptions)
        buttons += withoutAccessKey(caption) + u"   "_s;
    return line + title + u"\r\n"_s + line + prompt + u"\r\n"_s + line + buttons + u"\r\n"_s + line;
}

ui::MessageAnswer QtMessageBoxes::show(const ui::Message& message)
{
    const QString title = message.title.isEmpty() ? ui::texts::applicationTitle() : message.title;
    // The prompt's lines are joined by CR LF for Windows; a label breaks lines at LF alone.
    QString shown = message.prompt;
    shown.replace(u"\r\n"_s, u"\n"_s);

    QMessageBox box(boxIcon(message.icon), title, shown, QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    // The prompts are laid out line by line, as the desktop's own message boxes show them;
    // QMessageBox would fold any line wider than half the screen. A label at least as wide as
    // its longest line keeps each line whole.
    if (QLabel* label = promptLabel(box)) {
        int widest = 0;
        for (const QString& line : shown.split(u'\n'))
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        label->setMinimumWidth(widest + 2);
    }
    const ButtonSet& set = buttonSet(message.buttons);
    QStringList captions;
    for (MessageAnswer answer : set.answers) {
        QPushButton* button = box.addButton(standardButton(answer));
        for (const ButtonText& t : buttonTexts())
            if (t.answer == answer)
                button->setText(t.caption);
        captions.append(button->text());
    }
    const MessageAnswer preferred =
        message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : message.defaultAnswer;
    if (QAbstractButton* button = box.button(standardButton(preferred)))
        box.setDefaultButton(static_cast<QPushButton*>(button));
    box.setEscapeButton(box.button(standardButton(set.onEscape)));

    box.installEventFilter(new CopyKey(&box, [&] {
        QGuiApplication::clipboard()->setText(copyText(title, message.prompt, captions));
    }));

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return set.onEscape;
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    for (const ButtonText& t : buttonTexts())
        if (t.button == pressed)
            return t.answer;
    return set.onEscape;
}

} // namespace qtui
