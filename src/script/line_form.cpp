#include "script/line_form.h"

#include "catalogue/category.h"
#include "catalogue/effect_code.h"
#include "catalogue/table.h"
#include "script/modifier_words.h"
#include "ui/edit_set.h"

#include <QList>
#include <QSet>

#include <string_view>

using namespace Qt::StringLiterals;

namespace script {

namespace {

using catalogue::EffectCode;

// Where a piece of a line comes from. Pieces are joined with nothing between them: every space
// of a line is a Text piece of its own, and an empty keyword or value stays in the line as the
// empty string, so a missing part shows as a doubled or trailing space.
enum class Source {
    Text,                // the fixed text of the piece
    CategoryKeyword,     // the set's category keyword list
    JoinedEffectKeyword, // the ten effect keyword lists joined, EP first
    Keyword,             // the keyword list of the piece's effect code
    ToggleKeyword,       // the EP and TG keyword lists joined
    LeftValue,           // the left value box, as typed
    RightValue,          // the right value box, as typed
    Direction,
    OppositeDirection,
    Switch,
    OppositeSwitch,
    SwitchDigit, // "1" or "0" from the switch checkbox
};

struct Piece {
    Source source;
    std::u16string_view text{};
    EffectCode code = EffectCode::EP;
};

constexpr Piece text(std::u16string_view t)
{
    return {Source::Text, t};
}
constexpr Piece keyword(EffectCode code)
{
    return {Source::Keyword, {}, code};
}
constexpr Piece kSpace = text(u" ");
constexpr Piece kCategory{Source::CategoryKeyword};
constexpr Piece kJoined{Source::JoinedEffectKeyword};
constexpr Piece kToggle{Source::ToggleKeyword};
constexpr Piece kLeft{Source::LeftValue};
constexpr Piece kRight{Source::RightValue};
constexpr Piece kDirection{Source::Direction};
constexpr Piece kOppositeDirection{Source::OppositeDirection};
constexpr Piece kSwitch{Source::Switch};
constexpr Piece kOppositeSwitch{Source::OppositeSwitch};
constexpr Piece kSwitchDigit{Source::SwitchDigit};

using Pieces = QList<Piece>;

// An empty list of pieces is no line at all.
struct LineForm {
    Pieces effect;
    Pieces unequip;
    bool firstSetOnly = false;
};

// The line forms by category row. Rows 3, 5 and 11 share the keyword "Damage": the qualifier
// before the direction word is what tells them apart in the script. The "その他" line ends after
// its left value: its right box is hidden and not asked for, and may still hold a text typed
// under an earlier category, which must not reach the script unseen.
const QList<LineForm>& lineForms()
{
    static const LineForm none{};
    static const LineForm direction{
        {kDirection, kCategory, kSpace, kJoined, kSpace, kLeft},
        {kOppositeDirection, kCategory, kSpace, kJoined, kSpace, kLeft},
    };
    const auto qualified = [](std::u16string_view qualifier, EffectCode code) {
        return LineForm{
            {text(qualifier), kDirection, kCategory, kSpace, keyword(code), kSpace, kLeft},
            {text(qualifier), kOppositeDirection, kCategory, kSpace, keyword(code), kSpace, kLeft},
        };
    };
    static const QList<LineForm> forms = {
        none, // 種別設定取消
        {
            // アイテム属性変化: the attribute goes back to none on unequipping.
            {kCategory, kSpace, keyword(EffectCode::BA)},
            {text(u"BodyAttribute PROPERTY_Nothing")},
            true,
        },
        direction,                          // 対属性攻撃耐性（％）
        qualified(u"Attr", EffectCode::BA), // 対属性追加攻撃力（％）
        direction,                          // 対種族攻撃耐性（％）
        qualified(u"Race", EffectCode::RA), // 対種族追加攻撃力（％）
        direction,                          // 対ステ異常耐性（％）
        direction,                          // 攻撃時異常追加（％）
        direction,                          // ステータス変化
        {{kCategory, kSpace, kToggle, kSpace, kSwitchDigit}, {}}, // トグル
        {{keyword(EffectCode::HL), kSpace, kLeft}, {}},           // 回復関連
        qualified(u"Size", EffectCode::SC),                       // サイズ修正
        {
            // 吸収率
            {kDirection, keyword(EffectCode::DR), kSpace, kLeft, kSpace, kRight},
            {kOppositeDirection, keyword(EffectCode::DR), kSpace, kLeft, kSpace, kRight},
        },
        {
            // その他
            {kDirection, keyword(EffectCode::ETC), kSpace, kLeft},
            {kOppositeDirection, keyword(EffectCode::ETC), kSpace, kLeft},
        },
        {
            // スキル使用可能
            {kSwitch, kCategory, kSpace, keyword(EffectCode::SKILL), kSpace, kLeft},
            {kOppositeSwitch, kCategory, kSpace, keyword(EffectCode::SKILL), kSpace, kLeft},
        },
        {{kCategory, kSpace, keyword(EffectCode::SKILL), kSpace, kLeft}, {}}, // 使用時スキル発動
        {{kCategory, kSpace, keyword(EffectCode::SKILL), kSpace, kLeft, kSpace, kRight},
         {}}, // スキル自動発動
    };
    Q_ASSERT(forms.size() == catalogue::kCategoryCount);
    return forms;
}

const LineForm& lineForm(int categoryRow)
{
    static const LineForm none{};
    const QList<LineForm>& forms = lineForms();
    return categoryRow >= 0 && categoryRow < forms.size() ? forms.at(categoryRow) : none;
}

QString pieceText(const Piece& piece, const ui::EditSet& set, const ModifierWords& words)
{
    switch (piece.source) {
    case Source::Text:
        return QStringView(piece.text.data(), qsizetype(piece.text.size())).toString();
    case Source::CategoryKeyword:
        return set.categoryKeywords().currentText();
    case Source::JoinedEffectKeyword: {
        QString joined;
        for (EffectCode code : catalogue::kEffectCodes)
            joined += set.keywordList(code).currentText();
        return joined;
    }
    case Source::Keyword:
        return set.keywordList(piece.code).currentText();
    case Source::ToggleKeyword:
        return set.keywordList(EffectCode::EP).currentText() +
               set.keywordList(EffectCode::TG).currentText();
    case Source::LeftValue:
        return set.leftValue().text();
    case Source::RightValue:
        return set.rightValue().text();
    case Source::Direction:
        return words.direction;
    case Source::OppositeDirection:
        return words.oppositeDirection;
    case Source::Switch:
        return words.switchWord;
    case Source::OppositeSwitch:
        return words.oppositeSwitch;
    case Source::SwitchDigit:
        return set.switchCheck().isTicked() ? u"1"_s : u"0"_s;
    }
    return QString();
}

QString join(const Pieces& pieces, const ui::EditSet& set, const ModifierWords& words)
{
    QString body;
    for (const Piece& piece : pieces)
        body += pieceText(piece, set, words);
    return body;
}

const Pieces& piecesFor(const ui::EditSet& set, Pieces LineForm::*column)
{
    static const Pieces noLine;
    const LineForm& form = lineForm(set.categoryPicker().selectedRow());
    if (form.firstSetOnly && set.number() != 1)
        return noLine;
    return form.*column;
}

} // namespace

QString effectLine(const ui::EditSet& set, const ModifierWords& words)
{
    const Pieces& pieces = piecesFor(set, &LineForm::effect);
    if (pieces.isEmpty())
        return QString();
    return u'\t' + join(pieces, set, words) + u"\r\n"_s;
}

QString unequipBody(const ui::EditSet& set, const ModifierWords& words)
{
    return join(piecesFor(set, &LineForm::unequip), set, words);
}

bool hasUnequipLine(int categoryRow)
{
    return !lineForm(categoryRow).unequip.isEmpty();
}

} // namespace script

namespace script {

namespace {

// The texts a piece can give a line, before the values: a value ends the first word if nothing
// before it did.
QStringList pieceTexts(const Piece& piece, int categoryRow)
{
    // The generate operation refuses a cancelled effect picker, so the cancel rows start no
    // line.
    const auto keywords = [](EffectCode code) {
        QStringList texts;
        const catalogue::Table& table = catalogue::effectTable(code);
        for (qsizetype row = 1; row < table.size(); ++row)
            texts.append(table[row].keyword);
        return texts;
    };
    switch (piece.source) {
    case Source::Text:
        return {QStringView(piece.text.data(), qsizetype(piece.text.size())).toString()};
    case Source::CategoryKeyword:
        return {catalogue::categoryTable().at(categoryRow).keyword};
    case Source::JoinedEffectKeyword:
        if (const auto code = catalogue::effectCodeOf(categoryRow))
            return keywords(*code);
        return {QString()};
    case Source::Keyword:
        return keywords(piece.code);
    case Source::ToggleKeyword:
        // The toggle category offers the TG picker alone; the EP list has no row chosen then.
        return keywords(EffectCode::TG);
    case Source::Direction:
    case Source::OppositeDirection:
        return {u"Add"_s, u"Sub"_s};
    case Source::Switch:
    case Source::OppositeSwitch:
        return {u"Enable"_s, u"Disable"_s};
    case Source::LeftValue:
    case Source::RightValue:
    case Source::SwitchDigit:
        break;
    }
    return {};
}

} // namespace

QStringList lineFirstWords()
{
    QSet<QString> words;
    const QList<LineForm>& forms = lineForms();
    for (int row = 0; row < forms.size(); ++row) {
        for (const Pieces* pieces : {&forms[row].effect, &forms[row].unequip}) {
            // Every start the pieces can give, up to the first value; the first word of each is
            // what stands before its first space, leading spaces aside.
            QStringList starts{QString()};
            for (const Piece& piece : *pieces) {
                const QStringList texts = pieceTexts(piece, row);
                if (texts.isEmpty())
                    break;
                QStringList longer;
                for (const QString& start : starts)
                    for (const QString& text : texts)
                        longer.append(start + text);
                starts = longer;
            }
            for (const QString& start : starts) {
                const QString word = start.trimmed().section(u' ', 0, 0);
                if (!word.isEmpty())
                    words.insert(word);
            }
        }
    }
    QStringList sorted(words.begin(), words.end());
    sorted.sort();
    return sorted;
}

QStringList eventNames()
{
    QStringList names;
    for (const catalogue::Row& row : catalogue::eventTable()) {
        // "event OnAttack:"
        const QString name = row.keyword.section(u' ', 1).chopped(row.keyword.isEmpty() ? 0 : 1);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList catalogueKeywords()
{
    QStringList keywords;
    const auto take = [&](const catalogue::Table& table) {
        for (const catalogue::Row& row : table)
            if (!row.keyword.isEmpty() && !keywords.contains(row.keyword))
                keywords.append(row.keyword);
    };
    take(catalogue::categoryTable());
    for (catalogue::EffectCode code : catalogue::kEffectCodes)
        take(catalogue::effectTable(code));
    return keywords;
}

} // namespace script
