#pragma once

#include "ui/original_area.h"
#include "document/whole_word.h"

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
        m_text.replace(m_selection.start, m_selection.end - m_selection.start, text);
        const int caret = m_selection.start + int(text.size());
        m_selection = {caret, caret};
        m_modified = true;
        emit textChanged();
    }

    ui::TextRange findWholeWord(const QString& what) const override
    {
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
    bool isModified() const override { return m_modified; }
    void setModified(bool modified) override { m_modified = modified; }

    int focusCount = 0;

private:
    QString m_text;
    ui::TextRange m_selection{0, 0};
    bool m_modified = false;
};
