#pragma once

namespace qtui {

// Scintilla's text range, as Scintilla.h declares it, for SCI_GETTEXTRANGE: QScintilla's own
// header does not declare it.
struct ScintillaTextRange {
    struct {
        long cpMin;
        long cpMax;
    } chrg;
    char* lpstrText;
};

} // namespace qtui
