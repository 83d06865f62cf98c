#pragma once

#include "ui/clipboard.h"

namespace qtui {

// The system clipboard. Only the plain text is set; whatever else the clipboard holds is
// replaced by it, with no separate emptying first.
class QtClipboard : public ui::Clipboard {
public:
    void setText(const QString& text) override;
};

} // namespace qtui
