/*
 * Remembers the last text set and counts writes; no value means nothing was written.
 */
#pragma once

#include "ui/clipboard.h"

#include <optional>

class MemoryClipboard : public ui::Clipboard {
public:
    void setText(const QString& text) override
    {
        this->text = text;
        ++writes;
    }

    std::optional<QString> text;
    int writes = 0;
};
