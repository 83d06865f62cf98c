#pragma once

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ui {

inline constexpr int kValueBoxMaxLength = 7;

// Texts of the form itself that more than one place needs.
namespace texts {

// The caption of a value label whose box is not in use.
inline QString noSettingArea()
{
    return u"設定エリアなし"_s;
}

// The title a message box shows when it is given none.
inline QString applicationTitle()
{
    return u"DazezerAV"_s;
}

// A prompt of several lines: joined by CR LF, none after the last.
inline QString joinLines(const QStringList& lines)
{
    return lines.join(u"\r\n"_s);
}

} // namespace texts
} // namespace ui
