// The database check on any bytes as the original area's text: it ends; every finding lies in
// the text, on a line that is there and at a column of it; and the text with every line end
// made LF, or read in pieces, gives the same findings.

#include "check/database_checker.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// Bytes of each line: CR LF, a lone CR and a lone LF each end one.
QList<qsizetype> lineLengths(QByteArrayView text)
{
    QList<qsizetype> lengths;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lengths.append(i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lengths.append(text.size() - start);
    return lengths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const check::Vocabulary vocabulary{
        {u"OnAttack"_s, u"OnConsume"_s, u"OnStartEquip"_s, u"OnFinishEquip"_s},
        {u"HealHP"_s, u"AddExtParam"_s, u"EnableSkill"_s, u"Skill"_s, u"AttrAddDamage"_s}};
    static const QStringList items{u"item 501"_s, u"ITEM 502"_s, u"item ｱ"_s};
    const QByteArrayView text(data, qsizetype(size));
    const QList<check::Finding> findings = check::checkDatabase(text, vocabulary, items);

    const QList<qsizetype> lengths = lineLengths(text);
    for (const check::Finding& f : findings) {
        FUZZ_CHECK(f.line >= 1 && f.line <= lengths.size());
        // A character takes a byte at least, and one of two UTF-16 units four bytes.
        FUZZ_CHECK(f.column >= 1 && f.column <= lengths[f.line - 1] + 1);
        FUZZ_CHECK(!check::message(f).isEmpty());
        FUZZ_CHECK(!check::message(f, check::Language::English).isEmpty());
    }

    QByteArray lf;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lf.append('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lf.append(text[i]);
        }
    }
    FUZZ_CHECK(check::checkDatabase(lf, vocabulary, items) == findings);

    // Read in three pieces as the text comes, cut anywhere, the item files known after the
    // first, it gives the same findings.
    check::DatabaseCheck pieces(vocabulary);
    pieces.read(text.first(qsizetype(size / 3)), false);
    pieces.knowItems(items);
    pieces.read(text.first(qsizetype(size / 3 * 2)), false);
    pieces.read(text, true);
    FUZZ_CHECK(pieces.finish() == findings);
    return 0;
}
