#pragma once

#include <QByteArrayView>

namespace oskelcheck {

// The lines of the database's text by number, its line ends CR LF, LF or CR alike as the check
// reads them. Findings come in the order of the text, so each line is found by reading on from
// the last one: the whole text is read once, however many findings there are.
class LineFinder {
public:
    explicit LineFinder(QByteArrayView text) : m_text(text) {}

    // Line `number` (from 1) without its line end; empty past the text's end.
    QByteArrayView line(int number);

private:
    qsizetype lineEnd(qsizetype from);

    QByteArrayView m_text;
    int m_number = 1;
    qsizetype m_start = 0;
    // The next CR and LF at or after the current line's start, as last looked up.
    qsizetype m_cr = -1;
    qsizetype m_lf = -1;
};

} // namespace oskelcheck
