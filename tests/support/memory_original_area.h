/*
 * Stands in for an editor with a string, a selection and a modified flag. Selection positions are
 * UTF-16 units, while the Utf8 methods take byte offsets and convert through the two private
 * helpers. Methods that change the text settle their state first and emit textChanged last, so a
 * handler can read the area.
 */
#pragma once

#include "document/whole_word.h"
#include "ui/original_area.h"

// The original area as a plain string, for tests without a window.
class MemoryOriginalArea : public ui::OriginalArea {
public:
    QString text() const override { return m_text; }
    int length() const override { return int(m_text.size()); }

    void load(const QString& text) override
    {
        m_text = text;
        m_selection = {0, 0};
        m_modified = false;
        emit textChanged();
    }
    void append(const QString& text) override
    {
        m_text += text;
        m_modified = true;
        emit textChanged();
    }
    // What the user's typing does: replaces the selection.
    void type(const QString& text)
    {
        // With an empty selection this is a plain insertion. Typing X over 1 to 3 of "abcd" gives
        // "aXd" with the caret at 2.
        m_text.replace(m_selection.start, m_selection.end - m_selection.start, text);
        const int caret = m_selection.start + int(text.size());
        m_selection = {caret, caret};
        m_modified = true;
        emit textChanged();
    }

    ui::TextRange findWholeWord(const QString& what) const override
    {
        // The search reports byte offsets, so the text before each end is measured in UTF-16
        // units. A match after one three-byte character starts at byte 3 but at position 1.
        const QByteArray utf8 = m_text.toUtf8();
        const document::ByteRange found = document::findWholeWordUtf8(utf8, what.toUtf8());
        if (!found.isValid())
            return {};
        return {int(document::utf16Length(QByteArrayView(utf8).first(found.start))),
                int(document::utf16Length(QByteArrayView(utf8).first(found.end)))};
    }

    void setSelection(int start, int length) override { m_selection = {start, start + length}; }
    ui::TextRange selection() const override { return m_selection; }
    QString selectedText() const override
    {
        return m_text.mid(m_selection.start, m_selection.end - m_selection.start);
    }

    void setFocus() override { ++focusCount; }

    ui::Utf8Range selectionUtf8() const override
    {
        return {bytesBefore(m_selection.start), bytesBefore(m_selection.end)};
    }
    void showUtf8(ui::Utf8Range range) override
    {
        m_selection = {charactersBefore(range.start), charactersBefore(range.end)};
        ++shownCount;
    }
    // Needs at least one range, in ascending order without overlap. The whole batch counts as one
    // undo step.
    void replaceUtf8(const QList<ui::Utf8Range>& ranges, QByteArrayView with) override
    {
        // Working from the last range back keeps the earlier offsets valid.
        QByteArray utf8 = m_text.toUtf8();
        for (qsizetype i = ranges.size() - 1; i >= 0; --i)
            utf8.replace(ranges[i].start, ranges[i].end - ranges[i].start, with);
        // Sums how far the earlier replacements moved the last one. For ranges 0-2 and 5-7 and
        // three new bytes, shift is 1 and the selection becomes bytes 6 to 9.
        qsizetype shift = 0;
        for (qsizetype i = 0; i + 1 < ranges.size(); ++i)
            shift += with.size() - (ranges[i].end - ranges[i].start);
        // Must precede showUtf8, which converts against m_text.
        m_text = QString::fromUtf8(utf8);
        const qsizetype start = ranges.last().start + shift;
        showUtf8({start, start + with.size()});
        ++undoSteps;
        m_modified = true;
        emit textChanged();
    }
    int lineCount() const override { return int(m_text.count(u'\n')) + 1; }
    int caretLine() const override { return int(m_text.first(m_selection.end).count(u'\n')); }
    // Lines count from zero, as in caretLine, and line must be below lineCount().
    void goToLine(int line) override
    {
        int start = 0;
        for (int i = 0; i < line; ++i)
            start = int(m_text.indexOf(u'\n', start)) + 1;
        m_selection = {start, start};
    }
    bool isModified() const override { return m_modified; }
    void setModified(bool modified) override { m_modified = modified; }

    int focusCount = 0;
    int shownCount = 0;
    int undoSteps = 0;

private:
    // Both helpers expect a position on a character boundary; a cut inside a character would not
    // convert faithfully.
    qsizetype bytesBefore(int character) const { return m_text.first(character).toUtf8().size(); }
    int charactersBefore(qsizetype byte) const
    {
        return int(QString::fromUtf8(m_text.toUtf8().first(byte)).size());
    }

    QString m_text;
    ui::TextRange m_selection{0, 0};
    bool m_modified = false;
};
