// The screen readers' direct connection on any bytes, cut anywhere: its reader greets and reads
// calls, and each call it would hand to Qt's accessibility bridge is first checked against the
// table of the bridge's methods. Beside them stands a model of the bridge (Qt 6.4's): which
// arguments, by position, each of its methods reads without counting them. A call let through
// must have every argument the bridge will read, and a call for a table a table with a cell
// wherever the bridge takes one without looking.

#include "fuzz_check.h"
#include "qtui/atspi_calls.h"
#include "qtui/direct_reader.h"

#include <QDBusMetaType>
#include <QStringView>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

struct BridgeMethod {
    QStringView interface;
    QStringView function;
    // How many arguments it reads: it reads the first this many, whatever the call holds.
    int reads;
};

// Transcribed from Qt 6.4's AtSpiAdaptor, its own "function" names: Properties' Get and Set
// reach "Get" or "Set" and the property's name. Those that read nothing are left out.
constexpr BridgeMethod kBridge[] = {
    {u"org.a11y.atspi.Accessible", u"GetChildAtIndex", 1},
    {u"org.a11y.atspi.Application", u"SetId", 3},
    {u"org.a11y.atspi.Component", u"Contains", 3},
    {u"org.a11y.atspi.Component", u"GetAccessibleAtPoint", 3},
    {u"org.a11y.atspi.Component", u"GetExtents", 1},
    {u"org.a11y.atspi.Component", u"GetPosition", 1},
    {u"org.a11y.atspi.Action", u"DoAction", 1},
    {u"org.a11y.atspi.Action", u"GetName", 1},
    {u"org.a11y.atspi.Action", u"GetDescription", 1},
    {u"org.a11y.atspi.Action", u"GetKeyBinding", 1},
    {u"org.a11y.atspi.Text", u"AddSelection", 2},
    {u"org.a11y.atspi.Text", u"GetAttributeRun", 2},
    {u"org.a11y.atspi.Text", u"GetAttributeValue", 2},
    {u"org.a11y.atspi.Text", u"GetAttributes", 1},
    {u"org.a11y.atspi.Text", u"GetBoundedRanges", 7},
    {u"org.a11y.atspi.Text", u"GetCharacterAtOffset", 1},
    {u"org.a11y.atspi.Text", u"GetCharacterExtents", 2},
    {u"org.a11y.atspi.Text", u"GetOffsetAtPoint", 3},
    {u"org.a11y.atspi.Text", u"GetRangeExtents", 3},
    {u"org.a11y.atspi.Text", u"GetSelection", 1},
    {u"org.a11y.atspi.Text", u"GetText", 2},
    {u"org.a11y.atspi.Text", u"GetTextAfterOffset", 2},
    {u"org.a11y.atspi.Text", u"GetTextAtOffset", 2},
    {u"org.a11y.atspi.Text", u"GetTextBeforeOffset", 2},
    {u"org.a11y.atspi.Text", u"RemoveSelection", 1},
    {u"org.a11y.atspi.Text", u"SetCaretOffset", 1},
    {u"org.a11y.atspi.Text", u"SetSelection", 3},
    {u"org.a11y.atspi.EditableText", u"CopyText", 2},
    {u"org.a11y.atspi.EditableText", u"CutText", 2},
    {u"org.a11y.atspi.EditableText", u"DeleteText", 2},
    {u"org.a11y.atspi.EditableText", u"InsertText", 3},
    {u"org.a11y.atspi.EditableText", u"PasteText", 1},
    {u"org.a11y.atspi.EditableText", u"SetTextContents", 1},
    {u"org.a11y.atspi.Value", u"SetCurrentValue", 3},
    {u"org.a11y.atspi.Table", u"GetAccessibleAt", 2},
    {u"org.a11y.atspi.Table", u"GetIndexAt", 2},
    {u"org.a11y.atspi.Table", u"GetColumnAtIndex", 1},
    {u"org.a11y.atspi.Table", u"GetRowAtIndex", 1},
    {u"org.a11y.atspi.Table", u"GetColumnDescription", 1},
    {u"org.a11y.atspi.Table", u"GetRowDescription", 1},
    {u"org.a11y.atspi.Table", u"GetRowColumnExtentsAtIndex", 1},
    {u"org.a11y.atspi.Table", u"GetColumnExtentAt", 2},
    {u"org.a11y.atspi.Table", u"GetRowExtentAt", 2},
    {u"org.a11y.atspi.Table", u"GetColumnHeader", 1},
    {u"org.a11y.atspi.Table", u"GetRowHeader", 1},
    {u"org.a11y.atspi.Table", u"IsColumnSelected", 1},
    {u"org.a11y.atspi.Table", u"IsRowSelected", 1},
    {u"org.a11y.atspi.Table", u"IsSelected", 2},
    {u"org.a11y.atspi.Table", u"AddColumnSelection", 1},
    {u"org.a11y.atspi.Table", u"AddRowSelection", 1},
    {u"org.a11y.atspi.Table", u"RemoveColumnSelection", 1},
    {u"org.a11y.atspi.Table", u"RemoveRowSelection", 1},
};

// One argument as the bridge takes it: by position, unchecked. Past the end is what ended the
// editor.
const QVariant& argumentAt(const QVariantList& arguments, int at)
{
    FUZZ_CHECK(at < arguments.size());
    return arguments[at];
}

// The tables a call may be for: none (a row of a list, which the bridge lets answer for
// Table), an empty one, and one of three rows and two columns.
const std::optional<qtui::atspi_calls::TableShape> kTables[] = {
    std::nullopt, qtui::atspi_calls::TableShape{0, 0}, qtui::atspi_calls::TableShape{3, 2}};

// What the bridge asks of the table: it reads the table an object has, and the cell it takes
// at a row and column, or at an index, whether or not there is one.
void tableBridge(const QString& function, const QVariantList& arguments,
                 const std::optional<qtui::atspi_calls::TableShape>& table)
{
    // The only one that asks whether there is a table.
    if (function == u"GetSummary")
        return;
    FUZZ_CHECK(table.has_value());
    const auto cellThere = [&](int row, int column) {
        FUZZ_CHECK(row >= 0 && row < table->rows && column >= 0 && column < table->columns);
    };
    if (function == u"GetRowExtentAt" || function == u"GetColumnExtentAt" ||
        function == u"IsSelected")
        cellThere(argumentAt(arguments, 0).toInt(), argumentAt(arguments, 1).toInt());
    if (function == u"GetRowColumnExtentsAtIndex" && table->columns > 0) {
        const int index = argumentAt(arguments, 0).toInt();
        cellThere(index / table->columns, index % table->columns);
    }
}

// What Qt 6.4's bridge does with a call's arguments before it answers.
void bridge(const QString& interface, const QString& member, const QVariantList& arguments,
            const std::optional<qtui::atspi_calls::TableShape>& table)
{
    if (member == u"Introspect")
        return;
    QString target = interface;
    QString function = member;
    if (interface == u"org.freedesktop.DBus.Properties") {
        target = argumentAt(arguments, 0).toString();
        function = member + argumentAt(arguments, 1).toString();
    }
    for (const BridgeMethod& method : kBridge) {
        if (method.interface != target || method.function != function)
            continue;
        for (int at = 0; at < method.reads; ++at)
            argumentAt(arguments, at);
    }
    if (target == u"org.a11y.atspi.Table")
        tableBridge(function, arguments, table);
}

// The signature QtDBus gives a call put together from these arguments, as the bridge's front
// sees it.
QString signatureOf(const QVariantList& arguments)
{
    QString signature;
    for (const QVariant& argument : arguments) {
        const char* type = QDBusMetaType::typeToSignature(argument.metaType());
        FUZZ_CHECK(type != nullptr);
        signature += QLatin1StringView(type);
    }
    return signature;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte cuts the rest into pieces, as a socket may hand them over.
    const qsizetype piece = 1 + data[0] % 97;
    const QByteArrayView bytes(data + 1, qsizetype(size) - 1);

    qtui::DirectReader reader("0123456789abcdef0123456789abcdef", [] { return true; });
    qsizetype fed = 0;
    qsizetype steps = 0;
    bool left = false;
    while (!left && fed < bytes.size()) {
        const qsizetype room = reader.room();
        FUZZ_CHECK(room >= 0 && room <= qtui::dbus_wire::kMaxIncoming);
        // A reader that needs more has room for it: a call is never larger than its room.
        FUZZ_CHECK(room > 0);
        const qsizetype taken = std::min({piece, room, bytes.size() - fed});
        reader.take(bytes.sliced(fed, taken));
        fed += taken;
        for (qtui::DirectReader::Step step = reader.next();
             step != qtui::DirectReader::Step::NeedMore; step = reader.next()) {
            // Every step takes some of the bytes: the reader never turns on the spot.
            FUZZ_CHECK(++steps <= fed + 1);
            if (step == qtui::DirectReader::Step::Leave) {
                FUZZ_CHECK(reader.room() == 0 && !reader.waitsForRest());
                left = true;
                break;
            }
            if (step == qtui::DirectReader::Step::Reply) {
                FUZZ_CHECK(reader.reply().endsWith("\r\n"));
                continue;
            }
            const qtui::dbus_wire::Call& call = reader.call();
            // The connection answers these itself, before anything reaches the bridge.
            if (call.unsupportedArguments)
                continue;
            const QString signature = signatureOf(call.arguments);
            FUZZ_CHECK(signature == call.signature);
            if (qtui::atspi_calls::refusal(call.interface, call.member, signature, call.arguments))
                continue;
            if (!qtui::atspi_calls::isForTable(call.interface, call.arguments)) {
                bridge(call.interface, call.member, call.arguments, std::nullopt);
                continue;
            }
            for (const std::optional<qtui::atspi_calls::TableShape>& table : kTables) {
                if (!qtui::atspi_calls::tableRefusal(call.interface, call.member, call.arguments,
                                                     table))
                    bridge(call.interface, call.member, call.arguments, table);
            }
        }
    }
    if (left)
        FUZZ_CHECK(reader.next() == qtui::DirectReader::Step::Leave);
    return 0;
}
