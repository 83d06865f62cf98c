#pragma once

namespace catalogue {

// Rows of the event table. Decisions go by these numbers, never by a label or keyword text.
enum class Event { Cancel = 0, OnAttack = 1, OnConsume = 2, OnStartEquip = 3, OnFinishEquip = 4 };

// Rows of the category table.
enum class Category {
    Cancel = 0,
    BodyAttribute = 1,  // アイテム属性変化
    AttrTolerance = 2,  // 対属性攻撃耐性（％）
    AttrDamage = 3,     // 対属性追加攻撃力（％）
    RaceTolerance = 4,  // 対種族攻撃耐性（％）
    RaceDamage = 5,     // 対種族追加攻撃力（％）
    StateTolerance = 6, // 対ステ異常耐性（％）
    StateAttack = 7,    // 攻撃時異常追加（％）
    ExtParam = 8,       // ステータス変化
    Toggle = 9,         // トグル
    Heal = 10,          // 回復関連
    SizeDamage = 11,    // サイズ修正
    Drain = 12,         // 吸収率
    Other = 13,         // その他
    SkillUsable = 14,   // スキル使用可能
    SkillOnUse = 15,    // 使用時スキル発動
    AutoSkill = 16,     // スキル自動発動
};

inline constexpr int kCategoryCount = 17;

// Rows of the recovery (HL) table that its rule looks at.
enum class HealItem { Cancel = 0, HP = 1, SP = 2, HPSP = 3 };

constexpr int row(Event e)
{
    return static_cast<int>(e);
}
constexpr int row(Category c)
{
    return static_cast<int>(c);
}
constexpr int row(HealItem h)
{
    return static_cast<int>(h);
}

} // namespace catalogue
