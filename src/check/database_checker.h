#pragma once

#include "check/finding.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace check {

// The words the check knows, from the effect catalogue: the event names of the event table
// ("OnAttack" …), and every first word an effect line of the generator can have
// ("AddExtParam", "HealHP" …).
struct Vocabulary {
    QStringList events;
    QStringList commands;
};

// Checks the script database as the server's scripts are written, not only as the generator
// writes them, and changes nothing. `utf8`: the text (line ends CR LF, LF or CR alike);
// `itemHeaders`: the item headers of the item files ("item 501"). The findings come in the
// order of the text.
QList<Finding> checkDatabase(QByteArrayView utf8, const Vocabulary& vocabulary,
                             const QStringList& itemHeaders);

// Whether one edit turns `a` into `b`: a letter changed, added or dropped, or two neighbours
// swapped. Equal words are no edit apart.
bool oneEditApart(QByteArrayView a, QByteArrayView b);

} // namespace check
