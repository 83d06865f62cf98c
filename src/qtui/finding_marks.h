#pragma once

#include "check/finding.h"
#include "ui/original_area.h"

#include <QList>
#include <QObject>

class QsciScintilla;

namespace qtui {

class FindingPlaces;

// The findings shown in the original area's text: what each names underlined (an error with a
// red wavy line, a warning with an amber one, a note with a dotted grey line), and beside each
// line that has any, in a narrow margin, a mark of the most severe. Indicators and markers of
// the editor, which follow the text through every edit; none of it is part of the text.
class FindingMarks : public QObject {
    Q_OBJECT

public:
    // The indicators that underline, one per severity, by check::Severity; after the places'.
    static constexpr int kFirstIndicator = 16;
    // The margin beside the line numbers, and its markers, one per severity.
    static constexpr int kMargin = 1;
    static constexpr int kFirstMarker = 20;

    explicit FindingMarks(QsciScintilla* editor);

    // Shows each finding where its place stands now, in place of what was shown.
    void show(const QList<check::Finding>& findings, const FindingPlaces& places);
    // The same in steps: nothing shown yet, with the margin; then one finding at a time. The
    // margin stays while anything may be shown, so that the text does not move when the last
    // finding goes.
    void begin();
    // The marks in the bytes from `from` to `to`, and those of the lines that start there,
    // cleared: with showMargin() in place of begin(), what was shown is cleared a range at a
    // time ahead of the fills there.
    void clearRange(qsizetype from, qsizetype to);
    void fill(check::Severity severity, ui::Utf8Range range);
    // Nothing shown, and no margin.
    void clear();
    // The margin, shown from the start of the check as the user types, so that the text does
    // not move when the first findings come.
    void showMargin();

private:
    void clearMarks();

    QsciScintilla* m_editor;
};

} // namespace qtui
