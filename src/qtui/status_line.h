#pragma once

#include <QStatusBar>

class QLabel;

namespace qtui {

class ScintillaOriginalArea;

// The line below the window's form: where the caret stands in the original area, how many lines
// the database has, whether it holds unsaved edits, its line ends and its encoding. Each field
// is a label of its own, named for what it shows ("caret", "lines", "modified", "lineEnds",
// "encoding"). Nothing here reads the whole text: the line count is Scintilla's, the column is
// counted from the line's start, the line ends are the area's running counts.
class StatusLine : public QStatusBar {
    Q_OBJECT

public:
    StatusLine(ScintillaOriginalArea& area, QWidget* parent = nullptr);

    QLabel* field(const QString& name) const;
    // Whether the database was read as UTF-8 rather than code page 932 (what is typed is
    // written in code page 932 all the same).
    void setReadAsUtf8(bool utf8);

private:
    QLabel* addField(const QString& name, bool permanent);
    void showCaret();
    void showText();
    void showModified();

    ScintillaOriginalArea& m_area;
    QLabel* m_caret = nullptr;
    QLabel* m_lines = nullptr;
    QLabel* m_modified = nullptr;
    QLabel* m_lineEnds = nullptr;
    QLabel* m_encoding = nullptr;
};

} // namespace qtui
