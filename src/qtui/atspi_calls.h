#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace qtui::atspi_calls {

// What a call that Qt's accessibility bridge must not see is answered instead.
struct Refusal {
    QString name;
    QString text;
};

inline constexpr auto kInvalidArgs = u"org.freedesktop.DBus.Error.InvalidArgs";

// Whether a call from a screen reader may be handed to Qt's bridge (Qt 6.4): the bridge takes
// its arguments by position without counting them or looking at their types, so a call whose
// arguments are not those its method names ends the editor. Nothing when the call is one of
// those the bridge answers, with the arguments its method takes (`signature`, as the call
// carries it); for properties, the one asked for must be one the bridge has.
std::optional<Refusal> refusal(const QString& interface, const QString& member,
                               const QString& signature, const QVariantList& arguments);

} // namespace qtui::atspi_calls
