#pragma once

// Scintilla's platform header uses these without including them.
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"

#include <QFont>

class QPaintDevice;

// The position after each byte of the UTF-8 run `s`, as QTextLayout would give it for `font` on
// `device`, whose logical resolution is `dpiX` by `dpiY` (0 without a device), from a table of
// the characters' own advances. False, with `positions` left for the caller to fill, where the
// font or a character of the run needs the layout itself.
bool measureSimpleWidths(const QFont& font, const QPaintDevice* device, int dpiX, int dpiY,
                         const char* s, int len, Scintilla::XYPOSITION* positions);
