#pragma once

#include "document/character_index.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

class QsciScintilla;

namespace qtui {

// The original area's buffer as an assistive technology (a screen reader) sees it: positions
// in UTF-16 characters, and the accessibility events of its changes, its caret and its
// selection. It lives beside the editor as its child. Its character positions follow every
// change, since the area converts its own positions here too; the events go out only while an
// assistive technology listens (QAccessible::isActive()), and nothing of them is made before.
class AccessibleBuffer : public QObject {
    Q_OBJECT

public:
    explicit AccessibleBuffer(QsciScintilla* editor);

    // The buffer of `editor`'s original area; none for any other editor.
    static AccessibleBuffer* of(const QObject* editor);

    // A load is no edit of the user's: nothing of it is announced.
    void setLoading(bool loading);

    // Kept up to date from the changes, not counted again.
    int characterCount();
    int characterAt(long byte);
    long byteAt(int character);
    // The text of the bytes from `start` to `end`, both at the start of a character.
    QString text(long start, long end) const;
    QsciScintilla* editor() const { return m_editor; }

private:
    void onModified(int position, int type, int length);
    void onUpdateUi();
    void countPendingInsert();
    void announceChanges();
    QByteArrayView range(qsizetype start, qsizetype length) const;
    long size() const;

    QsciScintilla* m_editor;
    document::CharacterIndex m_index;
    const document::CharacterIndex::ByteReader m_read;
    qsizetype m_characters = 0;
    struct PendingInsert {
        long byte = 0;
        long length = 0;
        int character = 0;
        bool announced = false;
    };
    PendingInsert m_pendingInsert;
    // Changes of one edit of the user's, announced together once it has returned.
    struct Change {
        bool inserted = false;
        int position = 0;
        QString text;
    };
    QList<Change> m_changes;
    bool m_announcePending = false;
    bool m_loading = false;
    // What was last announced, so that a repaint announces nothing again.
    int m_caret = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
};

} // namespace qtui
