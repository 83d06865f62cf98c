/*
 * Holds the window's control table, the Tab order and the shared font as code. The table is built
 * once, on the first windowLayout() call, by expanding a few row templates for both sets and every
 * effect code; layoutEntry() then searches that same table by name. tabOrder() doesn't read the
 * table: it composes its names again from the same set tags and effect-code suffixes, so a control
 * renamed in one place must be renamed in the other too.
 */
#include "qtui/window_layout.h"

#include "catalogue/effect_code.h"
#include "ui/edit_set.h"
#include "ui/texts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

using Source = LayoutColour::Source;

// The default source is System, so a control given this keeps the widget's own colour.
constexpr LayoutColour kSystem{};
constexpr LayoutColour rgb(int r, int g, int b)
{
    return {Source::Rgb, qRgb(r, g, b)};
}
// For a named source the rgb member is ignored; resolved() picks the colour from the source alone.
constexpr LayoutColour kDesktop{Source::Desktop, 0};
constexpr LayoutColour kMenuText{Source::MenuText, 0};

constexpr LayoutColour kBlack = rgb(0, 0, 0);
constexpr LayoutColour kBlue = rgb(0, 0, 255);
constexpr LayoutColour kRed = rgb(255, 0, 0);
constexpr LayoutColour kLightYellow = rgb(255, 255, 128);
constexpr LayoutColour kLightRed = rgb(255, 128, 128);
constexpr LayoutColour kGreen = rgb(0, 192, 0);
constexpr LayoutColour kDarkRed = rgb(192, 0, 0);
constexpr LayoutColour kCyan = rgb(0, 255, 255);
constexpr LayoutColour kPink = rgb(255, 128, 255);
constexpr LayoutColour kDarkGrey = rgb(64, 64, 64);

// The ten effect pickers of a set and its two checkboxes lie on top of one another; every
// other set control is one of its own. Set 2 repeats set 1 660 twips lower.
constexpr int kSetStep = 660;

// A set control of set 1; "%1" in the name stands for the set's tag ("2A"), "%2" for an effect
// code's suffix (the row is repeated for each code).
struct SetRow {
    QString name;
    WidgetKind kind;
    int x, y, width, height;
    LayoutColour text, background;
    double points;
    Alignment alignment;
};

// The heading of each set, left of its category picker.
struct SetHeading {
    QString name;
    QString caption;
};

QString noteText()
{
    // Four sentences joined by runs of ideographic spaces, which is how the note breaks into
    // paragraphs at its narrow width.
    const QStringList sentences{
        u"上記のチェックボックスには「上昇」や「増加」などと書かれていますが、選択する内容（組み合わせ）によっては、コメントとは全く逆の効果が出る事があります"_s,
        u"ですから設定後は変更されたアイテムをご自身でどの様に効果が適応されているか確認して下さい"_s,
        u"また一般公開を目的として作り直した為、設定には「制限」を設けてます。"_s,
        u"設定したいのに設定出来ないとコメントが出た場合は、テストエリアとコピーを併用しオリジナルエリアへペーストするなどで柔軟に編集を行って下さい。"_s,
    };
    // gaps[i - 1] goes before sentence i, so 14 spaces part the first two sentences and 6 the last
    // two. There must be one gap fewer than sentences; another sentence without another gap would
    // read past the array.
    const int gaps[] = {14, 14, 6};
    QString note = sentences.first();
    for (int i = 1; i < sentences.size(); ++i)
        note += QString(gaps[i - 1], QChar(0x3000)) + sentences.at(i);
    return note;
}

// Fills an entry from positional arguments. The four ints are left, top, width and height, and a
// swapped pair still compiles. The wrapped flag isn't a parameter and stays false unless the
// caller sets it afterwards.
LayoutEntry control(const QString& name, WidgetKind kind, int x, int y, int width, int height,
                    LayoutColour text, LayoutColour background, double points,
                    const QString& caption = QString(), Alignment alignment = Alignment::Left)
{
    LayoutEntry e;
    e.name = name;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.text = text;
    e.background = background;
    e.points = points;
    e.caption = caption;
    e.alignment = alignment;
    return e;
}

std::vector<LayoutEntry> buildLayout()
{
    using K = WidgetKind;
    using A = Alignment;
    std::vector<LayoutEntry> all;
    auto add = [&all](LayoutEntry e) { all.push_back(std::move(e)); };

    add(control(u"Frame1"_s, K::Frame, 0, 0, 12435, 7515, kSystem, kSystem, 9, u"Frame1"_s));

    add(control(u"Label2(3)"_s, K::Label, 180, 270, 3045, 285, kSystem, kSystem, 11.25,
                u"設定を行うアイテム"_s, A::Centre));
    add(control(u"List1A"_s, K::ListBox, 150, 570, 3195, 4740, kLightYellow, kBlue, 9.75));
    add(control(u"List1"_s, K::ListBox, 150, 5370, 3195, 255, kLightRed, kDesktop, 9.75));
    // Names count from 1 while the offset counts from 0: the tops are 5730, 6180, 6630 and 7080.
    // The last button ends at 7395, level with the bottom of the test area and the note.
    for (int i = 0; i < 4; ++i)
        add(control(u"Command%1"_s.arg(i + 1), K::CommandButton, 120, 5730 + 450 * i, 3255, 315,
                    kSystem, kSystem, 9));

    add(control(u"Label2(0)"_s, K::Label, 3330, 270, 1125, 285, kSystem, kSystem, 11.25,
                u"イベント"_s, A::Right));
    add(control(u"Combo2A"_s, K::DropDown, 4530, 210, 1395, 315, kBlue, kLightYellow, 9.75));
    add(control(u"Check2A"_s, K::CheckBox, 6060, 210, 2835, 285, kSystem, kSystem, 9.75));

    // Indexed by the zero-based set number, whereas EditSet::tag() is given that number plus one.
    const SetHeading headings[] = {{u"Label2(1)"_s, u"セット＃１"_s},
                                   {u"Label2(2)"_s, u"セット＃２"_s}};
    const SetRow setRows[] = {
        {u"Combo%1_SEL"_s, K::DropDown, 4530, 540, 2415, 315, kBlack, kGreen, 9.75, A::Left},
        {u"Combo%1_%2"_s, K::DropDown, 6990, 540, 3000, 315, kLightYellow, kDarkRed, 9.75, A::Left},
        {u"Check%1_1"_s, K::CheckBox, 10080, 540, 2265, 285, kSystem, kSystem, 9.75, A::Left},
        {u"Check%1_2"_s, K::CheckBox, 10080, 540, 2265, 285, kSystem, kSystem, 9.75, A::Left},
        {u"Label%1_1"_s, K::Label, 3360, 930, 3735, 285, kBlue, kSystem, 11.25, A::Right},
        {u"Text%1_1"_s, K::TextBox, 7170, 870, 975, 315, kBlack, kCyan, 9.75, A::Left},
        {u"Label%1_2"_s, K::Label, 8250, 930, 2985, 285, kRed, kSystem, 11.25, A::Right},
        {u"Text%1_2"_s, K::TextBox, 11310, 870, 975, 315, kBlack, kCyan, 9.75, A::Left},
    };
    for (int set = 0; set < 2; ++set) {
        // Zero for the first set. For the second, the pickers move from 540 to 1200, just below
        // the first set's text boxes, which end at 870 + 315 = 1185.
        const int dy = kSetStep * set;
        const QString tag = ui::EditSet::tag(set + 1);
        add(control(headings[set].name, K::Label, 3330, 600 + dy, 1125, 285, kSystem, kSystem,
                    11.25, headings[set].caption, A::Right));
        for (const SetRow& row : setRows) {
            // A row without "%2" gives exactly one control: with the tag "2A", "Text%1_1" becomes
            // "Text2A_1".
            QStringList names{row.name.arg(tag)};
            if (row.name.contains(u"%2"_s)) {
                names.clear();
                // The two-argument arg() fills both markers in one pass. All the resulting pickers
                // share the row's position, so they are told apart by name only.
                for (catalogue::EffectCode code : catalogue::kEffectCodes)
                    names.append(row.name.arg(tag, catalogue::effectCodeSuffix(code)));
            }
            for (const QString& name : names)
                add(control(name, row.kind, row.x, row.y + dy, row.width, row.height, row.text,
                            row.background, row.points, QString(), row.alignment));
        }
    }

    add(control(u"Label1(2)"_s, K::Label, 3510, 1920, 6975, 255, kRed, kMenuText, 11.25,
                u"↓オリジナルエリア↓編集後は保存をお忘れずに"_s, A::Centre));
    add(control(u"RichTextBox1"_s, K::RichTextBox, 3480, 2220, 7035, 3105, kSystem, kSystem, 9));
    add(control(u"Label1(3)"_s, K::Label, 3510, 5370, 6975, 255, kLightRed, kBlue, 11.25,
                u"↓テストエリア↓挿入前やテスト出力などに使用して下さい"_s, A::Centre));
    add(control(u"Text1TEST"_s, K::TestArea, 3480, 5670, 7035, 1725, kPink, kDarkGrey, 9));
    LayoutEntry note =
        control(u"Label3"_s, K::Label, 10620, 2460, 1725, 4935, kBlue, kSystem, 9, noteText());
    // The only entry that wraps; the note is far too long for one line of its 1725 twips. It has
    // to be set before add(), which stores a copy.
    note.wrapped = true;
    add(note);
    return all;
}

} // namespace

QColor LayoutColour::resolved() const
{
    switch (source) {
    case Source::Rgb:
        // Here rgb is the member, which hides the file's rgb() function.
        return QColor::fromRgb(rgb);
    case Source::Desktop:
        // The desktop colour of the classic Windows scheme the window was drawn for.
        return QColor(58, 110, 165);
    case Source::MenuText:
        // Menu text is black in every standard scheme, so the heading reads red on black.
        return QColor(0, 0, 0);
    // Falls out to the invalid QColor below, which is no colour to paint with; callers test
    // isSystem() first.
    case Source::System:
        break;
    }
    return QColor();
}

const std::vector<LayoutEntry>& windowLayout()
{
    // A function-local static is initialised once, even with several threads calling. As the
    // vector is const and never grows afterwards, references and entry pointers into it stay valid
    // until the program's static data is destroyed.
    static const std::vector<LayoutEntry> layout = buildLayout();
    return layout;
}

// Compares names exactly, case included, in table order, and would return the first of two equal
// names. The pointer refers into the shared table, so the caller must not delete it.
const LayoutEntry* layoutEntry(const QString& name)
{
    for (const LayoutEntry& entry : windowLayout())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

const QStringList& tabOrder()
{
    static const QStringList order = [] {
        QStringList names{u"List1A"_s, u"Combo2A"_s, u"Check2A"_s};
        for (int set = 1; set <= 2; ++set) {
            const QString tag = ui::EditSet::tag(set);
            names.append(u"Combo%1_SEL"_s.arg(tag));
            // Every picker of the stack is listed, hidden or not, so the order needn't change when
            // another effect code's picker is shown.
            for (catalogue::EffectCode code : catalogue::kEffectCodes)
                names.append(u"Combo%1_%2"_s.arg(tag, catalogue::effectCodeSuffix(code)));
            // These are plain char strings, so they become QStrings before arg() can fill in the
            // tag. The text boxes come before the checkboxes here, unlike in the table's rows.
            for (const char* rest : {"Text%1_1", "Text%1_2", "Check%1_1", "Check%1_2"})
                names.append(QString::fromLatin1(rest).arg(tag));
        }
        for (int i = 1; i <= 4; ++i)
            names.append(u"Command%1"_s.arg(i));
        names.append({u"RichTextBox1"_s, u"Text1TEST"_s});
        return names;
    }();
    return order;
}

QFont layoutFont(double points)
{
    QFont font;
    // Qt tries the families in this order, so the second is used only where the first isn't
    // installed.
    font.setFamilies({u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s});
    font.setBold(true);
    // The layout uses fractional sizes such as 9.75 and 11.25, which the integer setPointSize()
    // would cut short. Qt requires a size above zero.
    font.setPointSizeF(points);
    return font;
}

} // namespace qtui
