/*
 * Turns a set's two checkbox states into script words, each with its opposite taken from the same
 * pair.
 */
#include "script/modifier_words.h"

#include "ui/edit_set.h"

using namespace Qt::StringLiterals;

namespace script {

namespace {

struct WordPair {
    QString ticked;
    QString notTicked;
};

QString wordFor(bool ticked, const WordPair& pair)
{
    return ticked ? pair.ticked : pair.notTicked;
}

} // namespace

ModifierWords modifierWords(const ui::EditSet& set)
{
    static const WordPair direction{u"Add"_s, u"Sub"_s};
    static const WordPair switchWords{u"Enable"_s, u"Disable"_s};
    const bool directionTicked = set.directionCheck().isTicked();
    const bool switchTicked = set.switchCheck().isTicked();
    // The order must match the fields of ModifierWords: a ticked direction box yields "Add" then
    // "Sub", an unticked one the reverse.
    return {
        wordFor(directionTicked, direction),
        wordFor(!directionTicked, direction),
        wordFor(switchTicked, switchWords),
        wordFor(!switchTicked, switchWords),
    };
}

} // namespace script
