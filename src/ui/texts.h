#pragma once

#include <QString>
#include <QStringList>

namespace ui {

inline constexpr int kValueBoxMaxLength = 7;

// Texts of the form itself that more than one place needs.
namespace texts {

// The caption of a value label whose box is not in use.
inline QString noSettingArea()
{
    return QStringLiteral("設定エリアなし");
}

// The title a message box shows when it is given none.
inline QString applicationTitle()
{
    return QStringLiteral("DazezerAV");
}

// A prompt of several lines: joined by CR LF, none after the last.
inline QString joinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace texts
} // namespace ui
