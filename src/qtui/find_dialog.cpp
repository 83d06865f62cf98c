/*
 * Runs searches and replacements on the original area through m_finder and shows the outcome in
 * two labels, a note and a count. openFind() and openReplace() share openAs(), which sets the
 * visible rows, the text to seek and the dialog's place. findNext() and replace() first call
 * remember(), then raise m_generation, then hand the finder's outcome to report(); findAgain()
 * skips remember(). report() writes the note, moves the dialog off the match and queues a count,
 * which is dropped if m_generation has moved on by then.
 */
#include "qtui/find_dialog.h"

#include "qtui/dialog_places.h"
#include "qtui/scintilla_original_area.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// Earlier strings offered in the field's drop-down, for this run.
constexpr int kHistory = 20;

// Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
// then take Enter for itself. With that off, Enter stays with the default button, m_findNext.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

FindDialog::FindDialog(ScintillaOriginalArea& area, QWidget* parent)
    : QDialog(parent), m_area(area), m_finder(area)
{
    setObjectName(u"findDialog"_s);
    setModal(false);

    m_what = new QComboBox(this);
    m_what->setObjectName(u"findWhat"_s);
    m_what->setEditable(true);
    // On Enter an editable combo box would add the typed text to its list by itself; remember()
    // alone keeps the list, in its own order.
    m_what->setInsertPolicy(QComboBox::NoInsert);
    m_what->setMinimumContentsLength(28);
    auto* whatLabel = new QLabel(u"検索する文字列(&N):"_s, this);
    whatLabel->setBuddy(m_what);
    m_with = new QLineEdit(this);
    m_with->setObjectName(u"replaceWith"_s);
    m_withLabel = new QLabel(u"置換後の文字列(&P):"_s, this);
    m_withLabel->setBuddy(m_with);

    m_matchCase = new QCheckBox(u"大文字と小文字を区別する(&C)"_s, this);
    m_matchCase->setObjectName(u"matchCase"_s);
    m_wholeWord = new QCheckBox(u"単語単位で探す(&W)"_s, this);
    m_wholeWord->setObjectName(u"wholeWord"_s);
    auto* direction = new QGroupBox(u"方向"_s, this);
    m_up = new QRadioButton(u"上へ(&U)"_s, direction);
    m_up->setObjectName(u"up"_s);
    m_down = new QRadioButton(u"下へ(&D)"_s, direction);
    m_down->setObjectName(u"down"_s);
    m_down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    m_findNext = button(u"次を検索(&F)"_s, u"findNext"_s, this);
    m_findNext->setDefault(true);
    m_replace = button(u"置換(&R)"_s, u"replace"_s, this);
    m_replaceAll = button(u"すべて置換(&A)"_s, u"replaceAll"_s, this);
    auto* close = button(u"キャンセル"_s, u"close"_s, this);

    m_note = new QLabel(this);
    m_note->setObjectName(u"note"_s);
    m_count = new QLabel(this);
    m_count->setObjectName(u"count"_s);

    auto* fields = new QGridLayout;
    fields->addWidget(whatLabel, 0, 0);
    fields->addWidget(m_what, 0, 1);
    fields->addWidget(m_withLabel, 1, 0);
    fields->addWidget(m_with, 1, 1);
    fields->addWidget(m_matchCase, 2, 0, 1, 2);
    fields->addWidget(m_wholeWord, 3, 0, 1, 2);
    fields->addWidget(direction, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_findNext, m_replace, m_replaceAll, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_note);
    layout->addWidget(m_count);
    // The dialog keeps to its size hint, so it grows or shrinks as openAs() shows or hides the
    // replace row and as the labels change.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_replace, &QPushButton::clicked, this, &FindDialog::replace);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing to look for, nothing to press.
    const auto follow = [this] {
        const bool any = !m_what->currentText().isEmpty();
        for (QPushButton* b : {m_findNext, m_replace, m_replaceAll})
            b->setEnabled(any);
    };
    connect(m_what, &QComboBox::editTextChanged, this, follow);
    // Called once by hand, since the signal comes only when the text changes and the field starts
    // empty.
    follow();
}

void FindDialog::openFind()
{
    openAs(false);
}

void FindDialog::openReplace()
{
    openAs(true);
}

void FindDialog::openAs(bool replacing)
{
    setWindowTitle(replacing ? u"置換"_s : u"検索"_s);
    for (QWidget* w : {static_cast<QWidget*>(m_withLabel), static_cast<QWidget*>(m_with),
                       static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_replaceAll)})
        w->setVisible(replacing);
    const QString selected = m_area.selectedText();
    // An empty selection, or one with a line break, leaves the field as it was, so the last search
    // text is still there on reopening.
    if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(u'\r'))
        m_what->setCurrentText(selected);
    m_note->clear();
    m_count->clear();
    // Placed as it opens, and again when the replace row makes it taller or shorter.
    const bool opening = !isVisible() || replacing != m_replacing;
    // Set only after `opening` has compared it with the new mode; set earlier, a switch between
    // find and replace in a visible dialog would not place it again.
    m_replacing = replacing;
    show();
    // Applies the new rows to the dialog's size now rather than at the next event, so that
    // placeBeside() works with the final size.
    layout()->activate();
    if (opening) {
        const QRect area = onScreen(m_area.editor());
        placeBeside(this, {area, matchLines(area, selectionOnScreen(m_area.editor()))});
    }
    raise();
    activateWindow();
    m_what->setFocus(Qt::ShortcutFocusReason);
    m_what->lineEdit()->selectAll();
}

// The direction comes from the caller, not from the radio buttons. The dialog need not be visible:
// its fields keep their values while it is hidden, and clearMatch() then does nothing.
void FindDialog::findAgain(bool upward)
{
    if (m_what->currentText().isEmpty()) {
        openFind();
        return;
    }
    ++m_generation;
    report(m_finder.findNext(request(upward)), upward);
}

document::FindRequest FindDialog::request(bool upward) const
{
    return {m_what->currentText(), {m_matchCase->isChecked(), m_wholeWord->isChecked()}, upward};
}

// Moves the sought text to the top of the drop-down, without duplicates. With the list "b", "a",
// seeking "a" finds it at 1, removes it and inserts it at 0, giving "a", "b". Case counts, so "A"
// would be a separate entry. The text is copied first because removing an item can change the
// field; setCurrentIndex(0) puts it back.
void FindDialog::remember()
{
    const QString what = m_what->currentText();
    const int earlier = m_what->findText(what, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (earlier == 0)
        return;
    if (earlier > 0)
        m_what->removeItem(earlier);
    m_what->insertItem(0, what);
    while (m_what->count() > kHistory)
        m_what->removeItem(m_what->count() - 1);
    m_what->setCurrentIndex(0);
}

void FindDialog::findNext()
{
    remember();
    ++m_generation;
    report(m_finder.findNext(request(m_up->isChecked())), m_up->isChecked());
}

void FindDialog::replace()
{
    remember();
    ++m_generation;
    report(m_finder.replace(request(m_up->isChecked()), m_with->text()), m_up->isChecked());
}

// Ignores the chosen direction. Raising m_generation matters here although no count follows: one
// still queued by an earlier find would otherwise fill the label cleared below.
void FindDialog::replaceAll()
{
    remember();
    ++m_generation;
    const qsizetype replaced = m_finder.replaceAll(request(false), m_with->text());
    m_note->setText(replaced ? u"%1 件置換しました。"_s.arg(replaced)
                             : u"「%1」が見つかりません。"_s.arg(m_what->currentText()));
    m_count->clear();
    if (replaced)
        clearMatch();
}

// `upward` must be the direction the search ran in, as it picks the wrap message. When nothing is
// found there is no match to uncover or count, so it returns early.
void FindDialog::report(document::TextFinder::Outcome outcome, bool upward)
{
    using Outcome = document::TextFinder::Outcome;
    switch (outcome) {
    case Outcome::NotFound:
        m_note->setText(u"「%1」が見つかりません。"_s.arg(m_what->currentText()));
        m_count->clear();
        return;
    case Outcome::Wrapped:
        m_note->setText(upward ? u"先頭まで検索しました。末尾から続けました。"_s
                               : u"末尾まで検索しました。先頭から続けました。"_s);
        break;
    case Outcome::Found:
        m_note->clear();
        break;
    }
    clearMatch();
    countLater();
}

// A match found under the dialog would be hidden by it: the dialog gives way.
void FindDialog::clearMatch()
{
    if (isVisible())
        keepClearOf(this, onScreen(m_area.editor()), selectionOnScreen(m_area.editor()));
}

// The count reads the whole text; it waits until the match found is painted.
void FindDialog::countLater()
{
    m_count->clear();
    // Captured by value to be compared when the timer fires. If two finds run before that, with
    // generations 5 and 6, the first timer sees 6 and does nothing, and the text is counted once.
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            showCount();
    });
}

// An ordinal of 0 or less means there is no current match to number, and the total stands alone; a
// total of 5 with ordinal 2 reads "5 件中 2 件目".
void FindDialog::showCount()
{
    const document::MatchCount count = m_finder.count(request(false));
    m_count->setText(count.ordinal > 0 ? u"%1 件中 %2 件目"_s.arg(count.total).arg(count.ordinal)
                                       : u"%1 件"_s.arg(count.total));
}

} // namespace qtui
