#include "qtui/script_view/script_completion.h"

#include "qtui/script_view/scintilla_text_range.h"

#include "check/script_reader.h"
#include "check/script_text.h"

#include <QShortcut>
#include <Qsci/qsciscintilla.h>

#include <cstdint>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

using TextRange = ScintillaTextRange;

// A copy of the text from `from` to `to`: a pointer into the buffer would move its gap, under a
// reader of the text on another thread.
QByteArray textBetween(QsciScintilla* editor, long from, long to)
{
    QByteArray bytes(to - from + 1, Qt::Uninitialized);
    TextRange range{{from, to}, bytes.data()};
    editor->SendScintilla(Sci::SCI_GETTEXTRANGE, 0UL, &range);
    bytes.chop(1);
    return bytes;
}

} // namespace

ScriptCompletion::ScriptCompletion(QsciScintilla* editor, const check::ScriptReader& reader,
                                   QObject* parent)
    : QObject(parent), m_editor(editor), m_reader(reader)
{
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), m_editor);
    key->setContext(Qt::WidgetShortcut);
    connect(key, &QShortcut::activated, this, &ScriptCompletion::complete);
    m_editor->SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
    m_editor->SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, 1UL);
    m_editor->SendScintilla(Sci::SCI_AUTOCSETORDER,
                            static_cast<unsigned long>(Sci::SC_ORDER_PERFORMSORT));
}

void ScriptCompletion::complete()
{
    const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long lineStart = m_editor->SendScintilla(
        Sci::SCI_POSITIONFROMLINE, m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    const QByteArray before = textBetween(m_editor, qMax(lineStart, caret - 64), caret);
    qsizetype start = before.size();
    while (start > 0 && check::isWordByte(before[start - 1]))
        --start;
    const QString prefix = QString::fromLatin1(before.sliced(start));
    const QByteArray text = textBetween(m_editor, 0, m_editor->SendScintilla(Sci::SCI_GETLENGTH));
    const QStringList words = m_reader.completions(prefix, check::ScriptReader::usedWords(text));
    if (words.isEmpty())
        return;
    // The length as uintptr_t, QScintilla's type for a number beside a pointer: unsigned long
    // is only 32 bits on Windows, where it matches no overload better than another.
    m_editor->SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<uintptr_t>(prefix.size()),
                            words.join(u'\n').toUtf8().constData());
}

} // namespace qtui
