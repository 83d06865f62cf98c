/*
 * Holds the built-in label and keyword tables and hands them out by const reference. The tables in
 * the unnamed namespace are built by value and moved into function-local statics, each filled on
 * the first call that needs it and kept until the program ends. Row position is the key
 * throughout: a category row number leads through effectCodeOf() to an effect code, and that code
 * leads through effectTable() to the rows offered for it. Reordering or inserting rows therefore
 * changes what existing numbers mean.
 */
#include "catalogue/table.h"

#include <array>

using namespace Qt::StringLiterals;

namespace catalogue {

namespace {

// One category with its effect code beside it, so that text and code cannot drift apart; nullopt
// marks the row that offers no picker.
struct CategoryRow {
    QString label;
    QString keyword;
    std::optional<EffectCode> offers;
};

// The category table with the effect code each row offers.
const QList<CategoryRow>& categoryRows()
{
    // The order must match the Category enum: ExtParam is 8, and row 8 here offers EP. Rows 3, 5
    // and 11 all carry the keyword Damage and differ only in the code they offer (BA, RA, SC).
    static const QList<CategoryRow> rows = {
        {u"種別設定取消"_s, u""_s, std::nullopt},
        {u"アイテム属性変化"_s, u"BodyAttribute"_s, EffectCode::BA},
        {u"対属性攻撃耐性（％）"_s, u"AttrTolerace"_s, EffectCode::BA},
        {u"対属性追加攻撃力（％）"_s, u"Damage"_s, EffectCode::BA},
        {u"対種族攻撃耐性（％）"_s, u"RaceTolerace"_s, EffectCode::RA},
        {u"対種族追加攻撃力（％）"_s, u"Damage"_s, EffectCode::RA},
        {u"対ステ異常耐性（％）"_s, u"StateTolerace"_s, EffectCode::ST},
        {u"攻撃時異常追加（％）"_s, u"StateAttack"_s, EffectCode::ST},
        {u"ステータス変化"_s, u"ExtParam User"_s, EffectCode::EP},
        {u"トグル"_s, u""_s, EffectCode::TG},
        {u"回復関連"_s, u""_s, EffectCode::HL},
        {u"サイズ修正"_s, u"Damage"_s, EffectCode::SC},
        {u"吸収率"_s, u""_s, EffectCode::DR},
        {u"その他"_s, u""_s, EffectCode::ETC},
        {u"スキル使用可能"_s, u"Skill"_s, EffectCode::SKILL},
        {u"使用時スキル発動"_s, u"Skill"_s, EffectCode::SKILL},
        {u"スキル自動発動"_s, u"AutoSkill"_s, EffectCode::SKILL},
    };
    return rows;
}

// Value and percent forms are separate rows with separate keywords, as with rows 17 and 18 for HP.
Table epTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"ＳＴＲ"_s, u"VAR_STRAMOUNT"_s},
        {u"ＡＧＩ"_s, u"VAR_AGIAMOUNT"_s},
        {u"ＶＩＴ"_s, u"VAR_VITAMOUNT"_s},
        {u"ＩＮＴ"_s, u"VAR_INTAMOUNT"_s},
        {u"ＤＥＸ"_s, u"VAR_DEXAMOUNT"_s},
        {u"ＬＵＫ"_s, u"VAR_LUKAMOUNT"_s},
        {u"ＡＴＫ"_s, u"VAR_ATTPOWER"_s},
        {u"最低ＭＡＴＫ"_s, u"VAR_MIN_MATTPOWER"_s},
        {u"最高ＭＡＴＫ"_s, u"VAR_MAX_MATTPOWER"_s},
        {u"ＤＥＦ（値）"_s, u"VAR_ITEMDEFPOWER"_s},
        {u"ＤＥＦ（％）"_s, u"VAR_DEFPOWERPLUSPERCENT"_s},
        {u"ＨＩＴ"_s, u"VAR_HITSUCCESSVALUE"_s},
        {u"回避"_s, u"VAR_AVOIDSUCCESSVALUE"_s},
        {u"完全回避"_s, u"VAR_PLUSAVOIDSUCCESSVALUE"_s},
        {u"ＡＳＰＤ"_s, u"VAR_ASPD"_s},
        {u"クリティカル"_s, u"VAR_CRITICALSUCCESSVALUE"_s},
        {u"ＨＰ増減（値）"_s, u"VAR_MAXHPAMOUNT"_s},
        {u"ＨＰ増減（％）"_s, u"VAR_MAXHPPERCENT"_s},
        {u"ＨＰ回復率増減"_s, u"VAR_HPACCELERATION"_s},
        {u"ＳＰ増減（値）"_s, u"VAR_MAXSPAMOUNT"_s},
        {u"ＳＰ増減（％）"_s, u"VAR_MAXSPPERCENT"_s},
        {u"ＳＰ回復率増減"_s, u"VAR_SPACCELERATION"_s},
    };
}

Table tgTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"武器破壊無効"_s, u"IndestructibleWeapon"_s},
        {u"鎧破壊無効"_s, u"IndestructibleArmor"_s},
        {u"詠唱妨害無効"_s, u"NoDispell"_s},
        {u"魔法無力化"_s, u"Magicimmune"_s},
        {u"ジェム消費なし"_s, u"NoJamstone"_s},
        {u"復活時全回復"_s, u"Reincarnation"_s},
        {u"武器サイズ修正なし"_s, u"PerfectDamage"_s},
        {u"スプラッシュ攻撃"_s, u"SplashAttack"_s},
    };
}

// Row numbers must match the HealItem enum: HP is 1, SP is 2 and HPSP is 3.
Table hlTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"ＨＰ回復量（値）"_s, u"HealHP"_s},
        {u"ＳＰ回復量（値）"_s, u"HealSP"_s},
        {u"ＨＰＳＰ回復量（値）"_s, u"HealAll"_s},
    };
}

// Serves category rows 1, 2 and 3, which all offer BA. Its label for poison also stands in
// stTable() with another keyword.
Table baTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"無"_s, u"PROPERTY_Nothing"_s},
        {u"水"_s, u"PROPERTY_Water"_s},
        {u"地"_s, u"PROPERTY_Ground"_s},
        {u"火"_s, u"PROPERTY_Fire"_s},
        {u"風"_s, u"PROPERTY_Wind"_s},
        {u"毒"_s, u"PROPERTY_Poison"_s},
        {u"聖"_s, u"PROPERTY_Saint"_s},
        {u"闇"_s, u"PROPERTY_Darkness"_s},
        {u"念"_s, u"PROPERTY_Telekenesis"_s},
        {u"不死"_s, u"PROPERTY_Undead"_s},
    };
}

Table raTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"無形"_s, u"RACE_Nothing"_s},
        {u"不死型"_s, u"RACE_Undead"_s},
        {u"動物型"_s, u"RACE_Animal"_s},
        {u"植物型"_s, u"RACE_Plant"_s},
        {u"昆虫型"_s, u"RACE_Insect"_s},
        {u"魚類型"_s, u"RACE_Fish"_s},
        {u"悪魔形"_s, u"RACE_Demon"_s},
        {u"天使形"_s, u"RACE_Angel"_s},
        {u"人間型"_s, u"RACE_Human"_s},
        {u"竜族"_s, u"RACE_Dragon"_s},
    };
}

// The keyword prefix varies within the table: rows 1 to 4 start with BODY, rows 5 to 9 with
// HEALTH.
Table stTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"凍結"_s, u"BODYFreezing"_s},
        {u"睡眠"_s, u"BODYSleep"_s},
        {u"麻痺"_s, u"BODYStun"_s},
        {u"石化"_s, u"BODYStoneCurse"_s},
        {u"毒"_s, u"HEALTHPoison"_s},
        {u"盲目"_s, u"HEALTHBlind"_s},
        {u"沈黙"_s, u"HEALTHSilence"_s},
        {u"混乱"_s, u"HEALTHConfusion"_s},
        {u"呪い"_s, u"HEALTHCurse"_s},
    };
}

Table scTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"対小型（％）"_s, u"Small"_s},
        {u"対中型（％）"_s, u"Medium"_s},
        {u"対大型（％）"_s, u"Large"_s},
    };
}

Table drTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"ＨＰ吸収率"_s, u"HPdrain"_s},
        {u"ＳＰ吸収率"_s, u"SPdrain"_s},
    };
}

Table etcTable()
{
    return {
        {u"取消"_s, u""_s},
        {u"遠距離攻撃耐性"_s, u"RangeAttackDamage"_s},
        {u"物理攻撃反射"_s, u"MeleeAttackReflect"_s},
        {u"魔法攻撃反射"_s, u"MagicAttackReflect"_s},
        {u"ＳＰ消費量変化"_s, u"SPconsumption"_s},
        {u"詠唱速度変化"_s, u"SpellCastTime"_s},
    };
}

} // namespace

// Row numbers must match the Event enum, so OnStartEquip, 3, finds its keyword in the fourth
// entry.
const Table& eventTable()
{
    static const Table table = {
        {u"イベント取消"_s, u""_s},
        {u"攻撃時"_s, u"event OnAttack:"_s},
        {u"使用時"_s, u"event OnConsume:"_s},
        {u"装備時"_s, u"event OnStartEquip:"_s},
        {u"装備解除時"_s, u"event OnFinishEquip:"_s},
    };
    return table;
}

const Table& categoryTable()
{
    // Copied from categoryRows() in the same order, so a row number picked from this table is also
    // valid for effectCodeOf().
    static const Table table = [] {
        Table rows;
        for (const CategoryRow& row : categoryRows())
            rows.append({row.label, row.keyword});
        return rows;
    }();
    return table;
}

// The first call builds all the tables, whichever code it asks for. Their order must follow
// EffectCode, since index() is the position: HL is 2 and gets hlTable().
const Table& effectTable(EffectCode code)
{
    // Indexed by the effect code; SKILL stays empty.
    static const std::array<Table, kEffectCodeCount> tables = {
        epTable(), tgTable(), hlTable(), baTable(),  raTable(),
        stTable(), scTable(), drTable(), etcTable(), Table{},
    };
    return tables[index(code)];
}

std::optional<EffectCode> effectCodeOf(int categoryRow)
{
    // Checked first because QList::at() requires an index within the list. With 17 rows, -1 and 17
    // stop here, while 0 passes and yields the nullopt stored in its row.
    if (categoryRow < 0 || categoryRow >= categoryRows().size())
        return std::nullopt;
    return categoryRows().at(categoryRow).offers;
}

} // namespace catalogue
