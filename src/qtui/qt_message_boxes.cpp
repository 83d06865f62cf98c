#include "qtui/qt_message_boxes.h"

#include "ui/texts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>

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

// The widest a message box may grow on `screen`. QMessageBox fixes its width at no more than
// Qt's limit and cuts off whatever of its text is wider; on a small screen that limit is the
// screen's whole width, which leaves no room for the window's frame.
int widestBox(const QScreen& screen)
{
    const int width = screen.availableGeometry().width();
    const int qtLimit = width <= 1024 ? width : qMin(width - 480, 1000);
    constexpr int frame = 32;
    return qMin(qtLimit, width - frame);
}

// `line` folded into lines no wider than `width`, at word boundaries where there are any (a
// folder path also breaks after its separators) and anywhere else.
QStringList foldedLine(const QString& line, const QFont& font, int width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        piece.setLineWidth(width);
        lines.append(line.mid(piece.textStart(), piece.textLength()));
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{line} : lines;
}

// A box stands centred over the window it belongs to, or, while that window is not shown yet
// (the questions and errors of start-up), centred on the screen the window will open on. Qt
// would place it by the hidden window's corner, and before the box has its final size.
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const bool overOwner = owner && owner->isVisible() && !owner->isMinimized();
        const QScreen* where = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!where)
            return;
        const QRect desk = where->availableGeometry();
        QRect placed = frameGeometry();
        placed.moveCenter(overOwner ? owner->frameGeometry().center() : desk.center());
        placed.moveRight(qMin(placed.right(), desk.right()));
        placed.moveBottom(qMin(placed.bottom(), desk.bottom()));
        placed.moveLeft(qMax(placed.left(), desk.left()));
        placed.moveTop(qMax(placed.top(), desk.top()));
        move(placed.topLeft());
    }
};

} // namespace

QtMessageBoxes::QtMessageBoxes(QWidget* parent) : m_parent(parent) {}

QString QtMessageBoxes::shownPrompt(const QString& prompt, const QFont& font, int width,
                                    int* widest)
{
    // The prompt's lines are joined by CR LF for Windows; a label breaks lines at LF alone.
    QString lines = prompt;
    lines.replace(u"\r\n"_s, u"\n"_s);
    const QFontMetrics metrics(font);
    QStringList shown;
    int wide = 0;
    for (const QString& line : lines.split(u'\n')) {
        const QStringList folded = metrics.horizontalAdvance(line) <= width
                                       ? QStringList{line}
                                       : foldedLine(line, font, width);
        // A space where a line was folded takes no room on the screen.
        for (const QString& piece : folded)
            wide = qMax(wide, metrics.horizontalAdvance(piece.trimmed()));
        shown += folded;
    }
    if (widest)
        *widest = wide;
    return shown.join(u'\n');
}

namespace {
constexpr char kPromptProperty[] = "editorPrompt";
}

QString QtMessageBoxes::prompt(const QMessageBox& box)
{
    const QVariant given = box.property(kPromptProperty);
    return given.isValid() ? given.toString() : box.text();
}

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
    PlacedMessageBox box(boxIcon(message.icon), title, QString(), QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    // The prompts are laid out line by line, as the desktop's own message boxes show them;
    // QMessageBox would fold any line wider than half the screen, and cut off what is wider
    // than it lets the box grow. A line stays whole as long as the box can hold it, and is
    // folded inside the box where it cannot (a long folder path on a small screen).
    QLabel* label = promptLabel(box);
    const QScreen* where = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    int room = QWIDGETSIZE_MAX;
    if (label && where && box.layout()) {
        // What the box needs beside its text: the icon, margins and spacing.
        constexpr int probe = 1000;
        label->setMinimumWidth(probe);
        const int beside = box.layout()->totalMinimumSize().width() - probe;
        room = qMax(100, widestBox(*where) - beside - 2);
    }
    int widest = 0;
    box.setProperty(kPromptProperty, message.prompt);
    box.setText(shownPrompt(message.prompt, label ? label->font() : box.font(), room, &widest));
    if (label)
        label->setMinimumWidth(widest + 2);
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
