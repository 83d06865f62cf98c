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

// The rows and columns of the table a call is for.
struct TableShape {
    int rows = 0;
    int columns = 0;
};

// Whether a call (one refusal() lets through) is for AT-SPI's Table, as a method or a property.
bool isForTable(const QString& interface, const QVariantList& arguments);

// Whether such a call may go on to the bridge, for an object with `table`, or with no table of
// its own (a cell, which the bridge lets answer for a table it then reads without having one).
// The bridge takes the cell at a row and column it is given, or at an index, without asking
// whether there is one there.
std::optional<Refusal> tableRefusal(const QString& interface, const QString& member,
                                    const QVariantList& arguments,
                                    const std::optional<TableShape>& table);

} // namespace qtui::atspi_calls
