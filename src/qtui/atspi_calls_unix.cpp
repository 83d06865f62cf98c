#include "qtui/atspi_calls.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace qtui::atspi_calls {

namespace {

constexpr QStringView kAccessible = u"org.a11y.atspi.Accessible";
constexpr QStringView kAction = u"org.a11y.atspi.Action";
constexpr QStringView kApplication = u"org.a11y.atspi.Application";
constexpr QStringView kComponent = u"org.a11y.atspi.Component";
constexpr QStringView kEditableText = u"org.a11y.atspi.EditableText";
constexpr QStringView kTable = u"org.a11y.atspi.Table";
constexpr QStringView kText = u"org.a11y.atspi.Text";
constexpr QStringView kValue = u"org.a11y.atspi.Value";
constexpr QStringView kIntrospectable = u"org.freedesktop.DBus.Introspectable";
constexpr QStringView kProperties = u"org.freedesktop.DBus.Properties";

struct Method {
    QStringView interface;
    QStringView member;
    QStringView signature;
};

// The methods Qt 6.4's bridge answers, with the arguments each takes: those of its own
// introspection, which are AT-SPI's. Value's SetCurrentValue is not among them, though the
// bridge names it: it reads its value as the third argument of Properties' Set, and a call of
// the method itself, with one, ended the editor. Its value is set as a property (below).
constexpr Method kMethods[] = {
    {kAccessible, u"GetChildAtIndex", u"i"},
    {kAccessible, u"GetChildren", u""},
    {kAccessible, u"GetIndexInParent", u""},
    {kAccessible, u"GetRelationSet", u""},
    {kAccessible, u"GetRole", u""},
    {kAccessible, u"GetRoleName", u""},
    {kAccessible, u"GetLocalizedRoleName", u""},
    {kAccessible, u"GetState", u""},
    {kAccessible, u"GetAttributes", u""},
    {kAccessible, u"GetApplication", u""},
    {kAccessible, u"GetInterfaces", u""},

    {kAction, u"GetDescription", u"i"},
    {kAction, u"GetName", u"i"},
    {kAction, u"GetKeyBinding", u"i"},
    {kAction, u"GetActions", u""},
    {kAction, u"DoAction", u"i"},

    {kApplication, u"GetLocale", u"u"},
    {kApplication, u"GetApplicationBusAddress", u""},

    {kComponent, u"Contains", u"iiu"},
    {kComponent, u"GetAccessibleAtPoint", u"iiu"},
    {kComponent, u"GetExtents", u"u"},
    {kComponent, u"GetPosition", u"u"},
    {kComponent, u"GetSize", u""},
    {kComponent, u"GetLayer", u""},
    {kComponent, u"GetMDIZOrder", u""},
    {kComponent, u"GrabFocus", u""},
    {kComponent, u"GetAlpha", u""},
    {kComponent, u"SetExtents", u"iiiiu"},
    {kComponent, u"SetPosition", u"iiu"},
    {kComponent, u"SetSize", u"ii"},

    {kEditableText, u"SetTextContents", u"s"},
    {kEditableText, u"InsertText", u"isi"},
    {kEditableText, u"CopyText", u"ii"},
    {kEditableText, u"CutText", u"ii"},
    {kEditableText, u"DeleteText", u"ii"},
    {kEditableText, u"PasteText", u"i"},

    {kTable, u"GetAccessibleAt", u"ii"},
    {kTable, u"GetIndexAt", u"ii"},
    {kTable, u"GetRowAtIndex", u"i"},
    {kTable, u"GetColumnAtIndex", u"i"},
    {kTable, u"GetRowDescription", u"i"},
    {kTable, u"GetColumnDescription", u"i"},
    {kTable, u"GetRowExtentAt", u"ii"},
    {kTable, u"GetColumnExtentAt", u"ii"},
    {kTable, u"GetRowHeader", u"i"},
    {kTable, u"GetColumnHeader", u"i"},
    {kTable, u"GetSelectedRows", u""},
    {kTable, u"GetSelectedColumns", u""},
    {kTable, u"IsRowSelected", u"i"},
    {kTable, u"IsColumnSelected", u"i"},
    {kTable, u"IsSelected", u"ii"},
    {kTable, u"AddRowSelection", u"i"},
    {kTable, u"AddColumnSelection", u"i"},
    {kTable, u"RemoveRowSelection", u"i"},
    {kTable, u"RemoveColumnSelection", u"i"},
    {kTable, u"GetRowColumnExtentsAtIndex", u"i"},

    {kText, u"GetText", u"ii"},
    {kText, u"SetCaretOffset", u"i"},
    {kText, u"GetTextBeforeOffset", u"iu"},
    {kText, u"GetTextAtOffset", u"iu"},
    {kText, u"GetTextAfterOffset", u"iu"},
    {kText, u"GetCharacterAtOffset", u"i"},
    {kText, u"GetAttributeValue", u"is"},
    {kText, u"GetAttributes", u"i"},
    {kText, u"GetDefaultAttributes", u""},
    {kText, u"GetCharacterExtents", u"iu"},
    {kText, u"GetOffsetAtPoint", u"iiu"},
    {kText, u"GetNSelections", u""},
    {kText, u"GetSelection", u"i"},
    {kText, u"AddSelection", u"ii"},
    {kText, u"RemoveSelection", u"i"},
    {kText, u"SetSelection", u"iii"},
    {kText, u"GetRangeExtents", u"iiu"},
    {kText, u"GetBoundedRanges", u"iiiiuuu"},
    {kText, u"GetAttributeRun", u"ib"},
    {kText, u"GetDefaultAttributeSet", u""},

    // Answered by Qt's D-Bus layer once the bridge has passed it on.
    {kIntrospectable, u"Introspect", u""},
};

struct Property {
    QStringView interface;
    QStringView name;
    bool writable;
};

// The properties the bridge has. It answers Get and Set by calling its own method named "Get"
// or "Set" and the property's name, with Properties' arguments: any other name might be a
// method that reads arguments those calls do not have (Text's "BoundedRanges" reads seven).
constexpr Property kPropertyTable[] = {
    {kAccessible, u"Name", false},
    {kAccessible, u"Description", false},
    {kAccessible, u"Parent", false},
    {kAccessible, u"ChildCount", false},
    {kAction, u"NActions", false},
    {kApplication, u"ToolkitName", false},
    {kApplication, u"Version", false},
    {kApplication, u"Id", true},
    {kTable, u"NRows", false},
    {kTable, u"NColumns", false},
    {kTable, u"Caption", false},
    {kTable, u"Summary", false},
    {kTable, u"NSelectedRows", false},
    {kTable, u"NSelectedColumns", false},
    {kText, u"CharacterCount", false},
    {kText, u"CaretOffset", false},
    {kValue, u"MinimumValue", false},
    {kValue, u"MaximumValue", false},
    {kValue, u"MinimumIncrement", false},
    {kValue, u"CurrentValue", true},
};

struct PropertiesMethod {
    QStringView member;
    QStringView signature;
};

constexpr PropertiesMethod kPropertiesMethods[] = {
    {u"Get", u"ss"},
    {u"Set", u"ssv"},
    {u"GetAll", u"s"},
};

// What the arguments of the Table methods that take a cell name, in their order.
enum class Place { None, Row, Column, Cell };

struct CellMethod {
    QStringView member;
    Place first;
    Place second;
};

// The other methods look the cell up and see whether there is one, or ask the table's model.
constexpr CellMethod kCellMethods[] = {
    {u"GetRowExtentAt", Place::Row, Place::Column},
    {u"GetColumnExtentAt", Place::Row, Place::Column},
    {u"IsSelected", Place::Row, Place::Column},
    {u"GetRowColumnExtentsAtIndex", Place::Cell, Place::None},
};

bool holds(Place place, int value, const TableShape& table)
{
    switch (place) {
    case Place::None:
        return true;
    case Place::Row:
        return value >= 0 && value < table.rows;
    case Place::Column:
        return value >= 0 && value < table.columns;
    case Place::Cell:
        return value >= 0 && qint64(value) < qint64(table.rows) * table.columns;
    }
    return false;
}

Refusal unknownMethod(const QString& interface, const QString& member)
{
    return {u"org.freedesktop.DBus.Error.UnknownMethod"_s,
            u"No method %1 in %2 is answered here"_s.arg(member, interface)};
}

Refusal wrongArguments(const QString& member, QStringView expected, const QString& signature)
{
    return {QString::fromUtf16(kInvalidArgs),
            u"%1 takes (%2), not (%3)"_s.arg(member, expected, signature)};
}

std::optional<Refusal> propertiesRefusal(const QString& member, const QString& signature,
                                         const QVariantList& arguments)
{
    const PropertiesMethod* method = nullptr;
    for (const PropertiesMethod& candidate : kPropertiesMethods) {
        if (candidate.member == member)
            method = &candidate;
    }
    if (!method)
        return unknownMethod(kProperties.toString(), member);
    if (method->signature != signature)
        return wrongArguments(member, method->signature, signature);
    // The bridge reads all of an object's properties no better than one (GetAll's one argument
    // was taken as two): they are read one at a time.
    if (method->member == u"GetAll")
        return Refusal{u"org.freedesktop.DBus.Error.NotSupported"_s,
                       u"Properties are read one at a time, by interface and name"_s};
    const QString interface = arguments.value(0).toString();
    const QString name = arguments.value(1).toString();
    for (const Property& property : kPropertyTable) {
        if (property.interface != interface || property.name != name)
            continue;
        if (method->member == u"Set" && !property.writable)
            return Refusal{u"org.freedesktop.DBus.Error.PropertyReadOnly"_s,
                           u"%1 is read only"_s.arg(name)};
        return std::nullopt;
    }
    return Refusal{u"org.freedesktop.DBus.Error.UnknownProperty"_s,
                   u"No property %1 in %2 is answered here"_s.arg(name, interface)};
}

} // namespace

bool isForTable(const QString& interface, const QVariantList& arguments)
{
    return interface == kTable ||
           (interface == kProperties && arguments.value(0).toString() == kTable);
}

std::optional<Refusal> tableRefusal(const QString& interface, const QString& member,
                                    const QVariantList& arguments,
                                    const std::optional<TableShape>& table)
{
    if (!table) {
        return Refusal{u"org.freedesktop.DBus.Error.UnknownInterface"_s,
                       u"This object has no table of its own"_s};
    }
    if (interface != kTable)
        return std::nullopt;
    for (const CellMethod& method : kCellMethods) {
        if (method.member != member)
            continue;
        if (!holds(method.first, arguments.value(0).toInt(), *table) ||
            !holds(method.second, arguments.value(1).toInt(), *table)) {
            return Refusal{QString::fromUtf16(kInvalidArgs),
                           u"No cell there in a table of %1 rows and %2 columns"_s.arg(table->rows)
                               .arg(table->columns)};
        }
    }
    return std::nullopt;
}

std::optional<Refusal> refusal(const QString& interface, const QString& member,
                               const QString& signature, const QVariantList& arguments)
{
    // The signature is what is checked: QtDBus gives a call the arguments its signature names,
    // whether it came over the bus or was put together from the direct connection's bytes.
    if (interface == kProperties)
        return propertiesRefusal(member, signature, arguments);
    // A call may leave its interface out; the bridge then answers none but Introspect.
    const QStringView wanted = interface.isEmpty() ? kIntrospectable : QStringView(interface);
    for (const Method& method : kMethods) {
        if (method.interface != wanted || method.member != member)
            continue;
        if (method.signature != signature)
            return wrongArguments(member, method.signature, signature);
        return std::nullopt;
    }
    return unknownMethod(interface, member);
}

} // namespace qtui::atspi_calls
