#include "qtui/scintilla_original_area.h"

#include "data/cp932.h"
#include "document/whole_word.h"
#include "qtui/accessible_buffer.h"
#include "qtui/original_area_accessible.h"
#include "qtui/scintilla_context_menu.h"

#include <QAccessible>
#include <QMouseEvent>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

QByteArrayView bufferRange(const QsciScintilla* editor, long position, long length)
{
    const auto* bytes = reinterpret_cast<const char*>(
        editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, position, length));
    return QByteArrayView(bytes, length);
}

// A byte of the database that is no character of its code page is shown as its value in a box
// ("xED"), the way Scintilla shows a control character, so the user sees that something is
// there, and where, without the editor changing it.
void showByteCharacters(QsciScintilla* editor)
{
    for (const data::ByteCharacter& c : data::byteCharacters()) {
        const QByteArray character = QString(QChar(c.character)).toUtf8();
        const QByteArray label = "x" + QByteArray::number(c.byte, 16).toUpper();
        editor->SendScintilla(Sci::SCI_SETREPRESENTATION, character.constData(), label.constData());
    }
}

// A rectangular selection takes, on every line it crosses, the place at the caret's distance
// from the left, and counts the spaces past a line's end that it would take to get there: from
// the end of a line of hundreds of thousands of characters to a short line, more than Scintilla
// allows for (an assertion ends the program). The area holds a plain text box's text, which has
// no rectangular selection, so the keys that make one do nothing here; Alt with the mouse is
// taken off in the click guard below.
void dropRectangularSelectionKeys(QsciScintilla* editor)
{
    static constexpr QsciCommand::Command kRectangular[] = {
        QsciCommand::LineDownRectExtend, QsciCommand::LineUpRectExtend,
        QsciCommand::CharLeftRectExtend, QsciCommand::CharRightRectExtend,
        QsciCommand::VCHomeRectExtend,   QsciCommand::LineEndRectExtend,
        QsciCommand::PageUpRectExtend,   QsciCommand::PageDownRectExtend,
    };
    for (QsciCommand::Command command : kRectangular) {
        if (QsciCommand* found = editor->standardCommands()->find(command)) {
            found->setKey(0);
            found->setAlternateKey(0);
        }
    }
}

} // namespace

ScintillaOriginalArea::ScintillaOriginalArea(QsciScintilla* editor, QObject* parent)
    : ui::OriginalArea(parent), m_editor(editor)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(OriginalAreaAccessible::create);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    // A document without style bytes: the area shows plain text in one style, and a style byte
    // beside every byte of the text would double what a large database holds in memory. It
    // comes first, since the settings below (code page, line ends) belong to the document.
    const long document = m_editor->SendScintilla(
        Sci::SCI_CREATEDOCUMENT, 0UL, static_cast<long>(Sci::SC_DOCUMENTOPTION_STYLES_NONE));
    m_editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, reinterpret_cast<void*>(document));
    m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, reinterpret_cast<void*>(document));
    m_editor->setUtf8(true);
    m_editor->setWrapMode(QsciScintilla::WrapNone);
    // The area shows no annotations: while they may be shown, every line a load brings in has
    // its height asked again, 360,000 of them in a large database.
    m_editor->setAnnotationDisplay(QsciScintilla::AnnotationHidden);
    // The database is Windows text: a line the user types ends in CR LF, until the text shows
    // that it is written otherwise (followLineEnds). Loaded text keeps the line ends it has;
    // nothing converts them.
    m_editor->setEolMode(QsciScintilla::EolWindows);
    m_editor->setEolVisibility(false);
    for (int margin = 0; margin < 5; ++margin)
        m_editor->setMarginWidth(margin, 0);
    // The horizontal scroll bar appears once a line is wider than the view, and not before.
    m_editor->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    m_editor->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    installJapaneseContextMenu(m_editor);
    showByteCharacters(m_editor);
    dropRectangularSelectionKeys(m_editor);
    m_editor->viewport()->installEventFilter(this);

    // QScintilla answers every insert and delete notification with an accessibility event whose
    // position it counts from the start of the buffer: on a database of several megabytes each
    // keystroke near its end would cost tens of milliseconds. So the editor is asked only for
    // the notifications sent before a change, which carry everything the length needs, and the
    // change itself is announced once the edit that made it has returned.
    m_editor->SendScintilla(
        Sci::SCI_SETMODEVENTMASK,
        static_cast<unsigned long>(Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE));
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                onModified(position, type, length);
            });
    // What a screen reader reads of the area; OriginalAreaAccessible finds it beside the editor.
    m_accessible = new AccessibleBuffer(m_editor);

    m_caretPeriod = int(m_editor->SendScintilla(Sci::SCI_GETCARETPERIOD));
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { followCaretLine(); });
    connect(this, &ui::OriginalArea::textChanged, this, [this] {
        fitLineNumberMargin();
        followLineEnds();
    });
}

// Enter, and a paste's line ends, take the kind the text uses most, so that a database written
// with LF alone does not end up mixed.
void ScintillaOriginalArea::followLineEnds()
{
    static constexpr long kModes[] = {Sci::SC_EOL_CRLF, Sci::SC_EOL_LF, Sci::SC_EOL_CR};
    const long mode = kModes[int(document::mostUsedLineEnd(lineEnds()))];
    if (m_editor->SendScintilla(Sci::SCI_GETEOLMODE) != mode)
        m_editor->SendScintilla(Sci::SCI_SETEOLMODE, static_cast<unsigned long>(mode));
}

char ScintillaOriginalArea::byteAt(long position) const
{
    // NUL outside the text, which is no line end either.
    return char(m_editor->SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(position)));
}

document::LineEndCounts ScintillaOriginalArea::lineEnds() const
{
    countPendingInsert();
    return m_lineEnds;
}

int ScintillaOriginalArea::caretColumn() const
{
    const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long lineStart = m_editor->SendScintilla(
        Sci::SCI_POSITIONFROMLINE, m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    return characterPosition(caret) - characterPosition(lineStart);
}

// The editor's buffer goes with its widget, after this.
ScintillaOriginalArea::~ScintillaOriginalArea()
{
    waitForReaders();
}

// Scintilla lays a line out whole to draw any of it, and a blinking caret redraws its line
// twice a second: on a line of megabytes (a database whose line ends were lost) that would keep
// the processor busy for as long as the caret stays there. On such a line the caret stands
// still.
void ScintillaOriginalArea::followCaretLine()
{
    constexpr long kLongLineBytes = 256 * 1024;
    const long line = m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                              m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS));
    const bool longLine = m_editor->SendScintilla(Sci::SCI_LINELENGTH, line) > kLongLineBytes;
    const int period = longLine ? 0 : m_caretPeriod;
    if (m_editor->SendScintilla(Sci::SCI_GETCARETPERIOD) != period)
        m_editor->SendScintilla(Sci::SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
}

bool ScintillaOriginalArea::eventFilter(QObject* watched, QEvent* event)
{
    // The types first: the filter also sees the events of the editor's destruction, when it is a
    // plain QWidget no more to be asked for its viewport.
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        watched == m_editor->viewport())
        guardClick(static_cast<QMouseEvent*>(event));
    return ui::OriginalArea::eventFilter(watched, event);
}

// Every click asks Scintilla whether it falls inside the selection, and Scintilla answers that
// as if the caret could stand past the end of a line, counting the spaces from the line's end to
// the point. Scrolled along a line of hundreds of thousands of characters, a click on a short
// line counts more of them than Scintilla allows, and an assertion of Debian's build ends the
// program. The click lands on the end of that short line all the same, and the view would
// scroll there after it; so the view scrolls first, to bring that end under the pointer.
void ScintillaOriginalArea::guardClick(QMouseEvent* event)
{
    event->setModifiers(event->modifiers() & ~Qt::AltModifier);
    const long xOffset = m_editor->SendScintilla(Sci::SCI_GETXOFFSET);
    if (xOffset == 0)
        return;
    const QPoint point = event->position().toPoint();
    const long lineHeight = qMax(1L, m_editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    const long visibleLine =
        m_editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) + qMax(0, point.y()) / lineHeight;
    const long line = m_editor->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE,
                                              static_cast<unsigned long>(visibleLine));
    const long lineEnd =
        m_editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const long endX = m_editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, lineEnd);
    if (endX >= 0)
        return;
    const long shownFrom = qMax(0L, xOffset + endX - point.x());
    m_editor->SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(shownFrom));
}

void ScintillaOriginalArea::onModified(int position, int type, int length)
{
    if (!(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
        return;
    waitForReaders();
    // A notification comes only between two changes, so the insert announced before it is in
    // the buffer by now.
    countPendingInsert();
    // Typing, pasting, undo, redo and appends alike. The listener hears of a change before it
    // is made; of a removal while its bytes are still in the buffer, of an insert once its
    // bytes are (QScintilla hands on the text only with the notification after an insert,
    // which this area does not ask for).
    const bool told = m_listener && !m_loading;
    if (told)
        m_listener->changing();
    // Each edit's line ends are taken off as they stand around it and counted again once it is
    // made: no keystroke counts the whole text.
    const char before = m_loading ? 0 : byteAt(position - 1);
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        if (!m_loading)
            m_lineEnds -= document::countLineEnds(before, {}, byteAt(position));
        m_pendingInsert = {position, length, told, m_appending, !m_loading};
    } else {
        if (!m_loading) {
            const char after = byteAt(position + length);
            m_lineEnds -=
                document::countLineEnds(before, bufferRange(m_editor, position, length), after);
            m_lineEnds += document::countLineEnds(before, {}, after);
        }
        if (told)
            m_listener->removing(position, length);
    }
    if (!m_batch && !m_changePending) {
        m_changePending = true;
        QMetaObject::invokeMethod(this, &ScintillaOriginalArea::announceChange,
                                  Qt::QueuedConnection);
    }
}

// The notification before an insert does not carry the text; once the insert is done its bytes
// stand at the announced place.
void ScintillaOriginalArea::countPendingInsert() const
{
    if (m_pendingInsert.length <= 0)
        return;
    const PendingInsert insert = std::exchange(m_pendingInsert, {});
    const QByteArrayView inserted = bufferRange(m_editor, insert.position, insert.length);
    if (insert.counted)
        m_lineEnds += document::countLineEnds(byteAt(insert.position - 1), inserted,
                                              byteAt(insert.position + insert.length));
    if (insert.told && m_listener)
        m_listener->inserted(insert.position, inserted, insert.appended);
}

// Runs after the user's edit (typing, pasting, undo) has reached the buffer. Several changes of
// one edit, such as a paste over a selection, are announced once.
void ScintillaOriginalArea::announceChange()
{
    if (!m_changePending)
        return; // load() or append() has announced it already
    m_changePending = false;
    countPendingInsert();
    emit textChanged();
}

int ScintillaOriginalArea::length() const
{
    // Tells the listener of an insert not told yet, which some callers ask the length for.
    countPendingInsert();
    return m_accessible->characterCount();
}

QString ScintillaOriginalArea::text() const
{
    // Read with its length: the text may hold a NUL byte, where QScintilla's own reading stops.
    return QString::fromUtf8(buffer());
}

void ScintillaOriginalArea::load(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    beginLoad();
    // Given with its length, so that a NUL byte in the text does not end it. The length goes as
    // uintptr_t, QScintilla's type for a length beside a pointer: unsigned long is that type on
    // Linux but only 32 bits on Windows, where it matches no overload better than another.
    m_editor->SendScintilla(Sci::SCI_CLEARALL);
    m_editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(utf8.size()),
                            utf8.constData());
    endLoad(document::countLineEnds(buffer()));
}

void ScintillaOriginalArea::loadUtf8(qsizetype sizeHint,
                                     const std::function<bool(QByteArray&)>& nextPiece)
{
    beginLoad();
    m_editor->SendScintilla(Sci::SCI_CLEARALL);
    // Room for the whole text at once: growing the buffer piece by piece would copy it each
    // time and hold the old and the new buffer together.
    m_editor->SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(sizeHint));
    QByteArray piece;
    long status = Sci::SC_STATUS_OK;
    // Counted piece by piece while each is still in the cache: a pass over a large database
    // once it is whole would read it all from memory again before the first paint.
    document::LineEndCounts lineEnds;
    char last = 0;
    for (piece.resize(0); status == Sci::SC_STATUS_OK && nextPiece(piece); piece.resize(0)) {
        if (!piece.isEmpty()) {
            m_editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(piece.size()),
                                    piece.constData());
            lineEnds += document::countLineEnds(piece);
            // A CR LF cut between two pieces counted as a lone CR and a lone LF.
            if (last == '\r' && piece.front() == '\n')
                lineEnds += {1, -1, -1};
            last = piece.back();
        }
        // Scintilla catches a failed allocation itself and only notes it in its status: the
        // text would then lack a piece without anybody knowing, and a save would write it so.
        status = m_editor->SendScintilla(Sci::SCI_GETSTATUS);
        if (status >= Sci::SC_STATUS_WARN_START)
            status = Sci::SC_STATUS_OK;
    }
    // A piece that did not go in was counted all the same: what the buffer holds is counted then.
    endLoad(status == Sci::SC_STATUS_OK ? lineEnds : document::countLineEnds(buffer()));
    if (status != Sci::SC_STATUS_OK) {
        m_editor->SendScintilla(Sci::SCI_SETSTATUS, static_cast<unsigned long>(Sci::SC_STATUS_OK));
        m_editor->SendScintilla(Sci::SCI_CLEARALL);
        if (status == Sci::SC_STATUS_BADALLOC)
            throw std::bad_alloc();
        throw std::runtime_error("the original area could not take the text");
    }
}

// A load is no edit: no undo step keeps a copy of the loaded text, and the change is announced
// once at the end.
void ScintillaOriginalArea::beginLoad()
{
    // Emptying the text and making room for the new one touch the buffer with no notification.
    waitForReaders();
    m_batch = true;
    m_loading = true;
    m_editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    m_accessible->setLoading(true);
}

void ScintillaOriginalArea::endLoad(const document::LineEndCounts& lineEnds)
{
    m_editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1UL);
    m_batch = false;
    m_loading = false;
    countPendingInsert();
    m_changePending = false;
    m_editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    m_editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    m_accessible->setLoading(false);
    m_forcedModified = false;
    m_lineEnds = lineEnds;
    m_editor->SendScintilla(Sci::SCI_GOTOPOS, 0);
    if (m_listener)
        m_listener->loaded();
    emit textChanged();
}

// Scintilla keeps the character pointer valid until the document next changes; every change
// is told before it is made (the notifications this area asks for), and reading the text moves
// nothing once the pointer has closed the gap at the end. So a thread may read the buffer until
// then, and the change waits for it there.
// Readers of the same text wait side by side: a save's copy and a check's copy may run at once,
// and neither is made to wait for the other before the text changes.
void ScintillaOriginalArea::beforeNextChange(std::function<void()> wait)
{
    m_beforeChange.push_back(std::move(wait));
}

void ScintillaOriginalArea::waitForReaders()
{
    for (const std::function<void()>& wait : std::exchange(m_beforeChange, {}))
        if (wait)
            wait();
}

QByteArray ScintillaOriginalArea::utf8Text() const
{
    const QByteArrayView bytes = buffer();
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}

void ScintillaOriginalArea::append(const QString& text)
{
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    m_batch = true;
    m_appending = true;
    m_editor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    m_editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(utf8.size()),
                            utf8.constData());
    m_editor->SendScintilla(Sci::SCI_ENDUNDOACTION);
    m_batch = false;
    countPendingInsert();
    m_appending = false;
    m_changePending = false;
    emit textChanged();
}

QByteArrayView ScintillaOriginalArea::buffer() const
{
    // The buffer is read where it lies; asking for the character pointer only closes the
    // editor's gap, it copies nothing.
    const auto* bytes =
        static_cast<const char*>(m_editor->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArrayView(bytes, m_editor->length());
}

ui::TextRange ScintillaOriginalArea::findWholeWord(const QString& what) const
{
    const QByteArrayView text = buffer();
    const document::ByteRange found = document::findWholeWordUtf8(text, what.toUtf8());
    if (!found.isValid())
        return {};
    // The end counted on over the match's own bytes rather than converted as a position of its
    // own.
    const int start = characterPosition(long(found.start));
    return {start,
            start + int(document::utf16Length(text.sliced(found.start, found.end - found.start)))};
}

// Scintilla's UTF-16 line index would convert positions too, but keeping it costs more at
// every load of a large database and at every edit than the checkpoints do.
long ScintillaOriginalArea::bytePosition(int character) const
{
    if (character <= 0)
        return 0;
    if (character >= length())
        return m_editor->length();
    return m_accessible->byteAt(character);
}

int ScintillaOriginalArea::characterPosition(long byte) const
{
    return m_accessible->characterAt(byte);
}

void ScintillaOriginalArea::setSelection(int start, int length)
{
    const long anchor = bytePosition(start);
    const long caret =
        anchor + long(document::utf8Offset(buffer().sliced(anchor), qMax(0, length)));
    revealLines(anchor, caret);
    m_editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

ui::TextRange ScintillaOriginalArea::selection() const
{
    const long start = m_editor->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = m_editor->SendScintilla(Sci::SCI_GETSELECTIONEND);
    const int first = characterPosition(start);
    return {first, first + int(document::utf16Length(buffer().sliced(start, end - start)))};
}

QString ScintillaOriginalArea::selectedText() const
{
    return m_editor->selectedText();
}

ui::Utf8Range ScintillaOriginalArea::selectionUtf8() const
{
    return {m_editor->SendScintilla(Sci::SCI_GETSELECTIONSTART),
            m_editor->SendScintilla(Sci::SCI_GETSELECTIONEND)};
}

void ScintillaOriginalArea::showUtf8(ui::Utf8Range range)
{
    revealLines(range.start, range.end);
    m_editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(range.start),
                            static_cast<long>(range.end));
    scrollWithContext();
}

// What the area shows the user (a locate, a match, a line, a finding) is never left inside a
// folded block.
void ScintillaOriginalArea::revealLines(long from, long to)
{
    for (const long position : {from, to})
        m_editor->SendScintilla(
            Sci::SCI_ENSUREVISIBLE,
            static_cast<unsigned long>(m_editor->SendScintilla(
                Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))));
}

// A match or a line shown at the very edge of a fifteen-line view says nothing of where it
// stands: a few lines above and below it stay in view.
void ScintillaOriginalArea::scrollWithContext()
{
    const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long anchor = m_editor->SendScintilla(Sci::SCI_GETANCHOR);
    m_editor->SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(anchor), caret);
    const long line = m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    const long first = m_editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = qMax(1L, m_editor->SendScintilla(Sci::SCI_LINESONSCREEN));
    const long context = qMin(3L, (shown - 1) / 2);
    long top = first;
    if (line < first + context)
        top = line - context;
    else if (line > first + shown - 1 - context)
        top = line - shown + 1 + context;
    if (top != first)
        m_editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE,
                                static_cast<unsigned long>(qMax(0L, top)));
}

void ScintillaOriginalArea::replaceUtf8(const QList<ui::Utf8Range>& ranges, QByteArrayView with)
{
    if (ranges.isEmpty())
        return;
    m_batch = true;
    m_editor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    // From the last range back: the ranges before the one replaced keep their places, and the
    // editor's gap only ever moves a little way towards the start.
    for (qsizetype i = ranges.size() - 1; i >= 0; --i) {
        m_editor->SendScintilla(Sci::SCI_SETTARGETRANGE,
                                static_cast<unsigned long>(ranges[i].start),
                                static_cast<long>(ranges[i].end));
        m_editor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(with.size()),
                                with.data());
    }
    m_editor->SendScintilla(Sci::SCI_ENDUNDOACTION);
    m_batch = false;
    countPendingInsert();
    m_changePending = false;
    qsizetype shift = 0;
    for (qsizetype i = 0; i + 1 < ranges.size(); ++i)
        shift += with.size() - (ranges[i].end - ranges[i].start);
    const qsizetype start = ranges.last().start + shift;
    showUtf8({start, start + with.size()});
    emit textChanged();
}

int ScintillaOriginalArea::lineCount() const
{
    return int(m_editor->SendScintilla(Sci::SCI_GETLINECOUNT));
}

int ScintillaOriginalArea::caretLine() const
{
    return int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                       m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

void ScintillaOriginalArea::goToLine(int line)
{
    const long start = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                               static_cast<unsigned long>(qMax(0, line)));
    revealLines(start, start);
    m_editor->SendScintilla(Sci::SCI_GOTOLINE, static_cast<unsigned long>(qMax(0, line)));
    scrollWithContext();
}

void ScintillaOriginalArea::setLineNumbersShown(bool shown)
{
    m_lineNumbers = shown;
    m_marginDigits = 0;
    m_editor->SendScintilla(Sci::SCI_SETMARGINTYPEN, 0UL, static_cast<long>(Sci::SC_MARGIN_NUMBER));
    fitLineNumberMargin();
}

// Wide enough for the number of the last line, and no wider; refitted only when that number
// gains or loses a digit.
void ScintillaOriginalArea::fitLineNumberMargin()
{
    if (!m_lineNumbers) {
        m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, 0UL, 0L);
        return;
    }
    const int digits = int(QByteArray::number(lineCount()).size());
    if (digits == m_marginDigits)
        return;
    m_marginDigits = digits;
    const QByteArray sample = "_" + QByteArray(qMax(digits, 2), '9');
    const long width = m_editor->SendScintilla(
        Sci::SCI_TEXTWIDTH, static_cast<uintptr_t>(Sci::STYLE_LINENUMBER), sample.constData());
    m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, 0UL, width);
}

void ScintillaOriginalArea::setFocus()
{
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool ScintillaOriginalArea::isModified() const
{
    return m_forcedModified || m_editor->SendScintilla(Sci::SCI_GETMODIFY) != 0;
}

void ScintillaOriginalArea::setModified(bool modified)
{
    m_forcedModified = modified;
    if (!modified)
        m_editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    emit modifiedSet();
}

} // namespace qtui
