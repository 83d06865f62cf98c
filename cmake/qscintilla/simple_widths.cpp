// Character positions for runs of text whose characters each take their own advance, without a
// QTextLayout for every piece.
//
// Scintilla measures a line whole, in pieces of about a hundred bytes, before it draws any of
// it or places the caret on it; QScintilla lays each piece out with QTextLayout, some tens of
// microseconds apiece. On a line of megabytes (a database whose line ends were lost) that is
// seconds for every keystroke. A character of the scripts the database holds (ASCII, kana,
// kanji, full-width forms) takes the same advance wherever it stands, as long as the font
// neither kerns nor joins them: its position is then the sum of the advances before it, in the
// same 1/64 pixel steps that QTextLayout adds up, so carets and clicks land where they did.
// Whether a font kerns or joins is tried once per font on every pair of the characters most
// runs are made of, once it has measured more than a screenful; a font that does is measured
// with QTextLayout as before.
//
// The rest of what code page 932 holds (its symbols, circled and Roman numbers, squared words,
// Greek and Cyrillic, the IBM and NEC kanji, the user-defined area) is taken from the table too,
// each character once it has been laid out beside the common ones and found to keep its own
// advance there: a symbol may come from a fallback font, which Qt picks by the script of the
// text around it. Hand-written comments hold one or two of them in every block, so that nearly
// every piece of a long line went back to QTextLayout before. A run with a character of any
// other script (combining marks, controls, right-to-left text) keeps Qt's layout, for its
// piece alone.
#include "simple_widths.h"

#include <QHash>
#include <QPaintDevice>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {

constexpr qint32 kUnknown = -1;
constexpr qint32 kNotSimple = -2;

// The characters whose advance does not depend on their neighbours in a font that neither
// kerns nor joins. Left out: controls, combining marks (U+3099, U+309A, U+302A..U+302F), the
// half-width sound marks that follow a kana (U+FF9E, U+FF9F), and everything above the BMP.
bool simpleCharacter(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF && c != 0xAD) ||
           (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x303F) ||
           (c >= 0x3041 && c <= 0x3096) || (c >= 0x309B && c <= 0x30FF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9D) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c == 0x2010 || (c >= 0x2015 && c <= 0x2026) ||
           c == 0x2030 || c == 0x203B || (c >= 0x2190 && c <= 0x2193) ||
           (c >= 0x25A0 && c <= 0x25CF) || (c >= 0x2605 && c <= 0x2606);
}

// The blocks the rest of code page 932 comes from: Greek and Cyrillic, the symbols from U+2000
// to U+2BFF, CJK symbols, enclosed and squared forms, the kanji beyond U+4E00..U+9FFF, the
// private use area (the user-defined characters) and the half-width and full-width forms. A
// character of these is taken from the table once it has been tried (triedAlone); their marks,
// controls and separators never are.
bool characterToTry(char32_t c)
{
    const bool block = (c >= 0x0370 && c <= 0x04FF) || (c >= 0x2000 && c <= 0x2BFF) ||
                       (c >= 0x3000 && c <= 0x4DBF) || (c >= 0xE000 && c <= 0xFAFF) ||
                       (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFFEF);
    if (!block)
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// Greek and Cyrillic letters, which a font may kern among themselves as it kerns Latin ones.
bool casedLetter(char32_t c)
{
    return c >= 0x0370 && c <= 0x04FF && QChar::isLetter(c);
}

// The half-width sound marks join the character before them into one cluster, as a combining
// mark would, though they take an advance of their own: the layout puts no cursor between the
// two, and gives the position after the mark to both.
bool extendsCluster(char32_t c)
{
    return c == 0xFF9E || c == 0xFF9F;
}

// Advances of one font on one kind of device, in 1/64 pixel, filled as characters are met.
class AdvanceTable {
public:
    // The font as resolved for the device, as QTextLayout resolves it: the device itself (a
    // widget, a pixmap drawn into) may be gone by the next measure.
    AdvanceTable(const QFont& font, const QPaintDevice* device)
        : m_font(device ? QFont(font, device) : font), m_advances(0x10000, kUnknown)
    {
    }

    // Whether the table may measure a run of `len` bytes. The trial of the font's pairs costs as
    // much as a few hundred pieces laid out, so it is made only once the font has measured more
    // text than a window shows: ordinary lines are laid out as they always were.
    bool usable(int len)
    {
        if (m_state == State::Counting) {
            m_counted += len;
            if (m_counted > kTrialAfterBytes)
                m_state = laysOutAsSummed() ? State::Usable : State::Refused;
        }
        return m_state == State::Usable;
    }

    qint32 advance(char32_t c)
    {
        const qint32 known = m_advances[c];
        return known != kUnknown ? known : firstAdvance(c);
    }

private:
    // Kept out of the loop over a piece's characters, which nearly always finds them known.
    Q_DECL_COLD_FUNCTION Q_NEVER_INLINE qint32 firstAdvance(char32_t c)
    {
        qint32& known = m_advances[c];
        if (simpleCharacter(c)) {
            known = measure(QString(QChar(char16_t(c))));
        } else if (characterToTry(c)) {
            // Measured first, so that the trials find it; dropped if one fails.
            known = measure(QString(QChar(char16_t(c))));
            if (!triedAlone(c) || (casedLetter(c) && !casedLettersLayOutAsSummed()))
                known = kNotSimple;
        } else {
            known = kNotSimple;
        }
        return known;
    }

    qint32 measure(const QString& text) const
    {
        QTextLayout layout(text, m_font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return qRound(line.cursorToX(text.size()) * 64);
    }

    // Whether `text`, laid out in one run, puts every cursor where the sums of the characters'
    // own advances do, a sound mark's cluster taken as one.
    bool laidOutAsSummed(const QString& text)
    {
        QTextLayout layout(text, m_font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        std::vector<qint64> sums(size_t(text.size()) + 1, 0);
        qsizetype clusterStart = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qint32 own = advance(text[i].unicode());
            if (own < 0)
                return false;
            if (!extendsCluster(text[i].unicode()))
                clusterStart = i;
            sums[size_t(i) + 1] = sums[size_t(i)] + own;
            for (qsizetype j = clusterStart; j < i; ++j)
                sums[size_t(j) + 1] = sums[size_t(i) + 1];
        }
        for (qsizetype i = 0; i < text.size(); ++i)
            if (qRound64(line.cursorToX(int(i + 1)) * 64) != sums[size_t(i) + 1])
                return false;
        return true;
    }

    // A character beyond the common ones, laid out before and after each kind of them and beside
    // itself: a fallback font chosen by the script around it, a kerning pair with a letter or a
    // mark that joins shows as a position that differs.
    bool triedAlone(char32_t c)
    {
        const QChar own = QChar(char16_t(c));
        QString text;
        for (char16_t neighbour :
             {u'a', u'A', u'V', u'1', u' ', u'.', u'あ', u'ア', u'ｱ', u'一', u'（', u'ー', u'＋'}) {
            text += QChar(neighbour);
            text += own;
        }
        text += own;
        text += own;
        text += u'a';
        return laidOutAsSummed(text);
    }

    // Every pair of the printable ASCII characters, kana and the common Japanese punctuation,
    // laid out in one run as a piece would be, against the sum of their own advances: a kerning
    // pair or a ligature among them shows as a position that differs.
    bool laysOutAsSummed()
    {
        QString characters;
        for (char16_t c = 0x20; c <= 0x7E; ++c)
            characters += QChar(c);
        for (char16_t c : {u'あ', u'ア', u'ッ', u'ー', u'、', u'。', u'「', u'」', u'（', u'）',
                           u'・', u'％', u'＋', u'ｱ', u'ｰ', u'一', u'攻'})
            characters += QChar(c);
        return pairsLayOutAsSummed(characters, QStringLiteral("a  ")); // a run may end in spaces
    }

    // The Greek and Cyrillic letters of code page 932 in every pair, tried once a font meets
    // the first of them.
    bool casedLettersLayOutAsSummed()
    {
        if (m_casedLetters == State::Counting) {
            m_casedLetters = State::Usable; // the letters' own trials come back here meanwhile
            QString letters;
            for (char16_t c = 0x391; c <= 0x3C9; ++c)
                if (QChar::isLetter(c) && c != 0x3A2 && c != 0x3C2 && (c <= 0x3A9 || c >= 0x3B1))
                    letters += QChar(c);
            for (char16_t c = 0x410; c <= 0x44F; ++c)
                letters += QChar(c);
            letters += QString::fromUtf16(u"Ёё");
            m_casedLetters =
                pairsLayOutAsSummed(letters, QString()) ? State::Usable : State::Refused;
            // The letters measured during the trial took it as passed.
            if (m_casedLetters == State::Refused)
                for (char32_t c = 0x370; c <= 0x4FF; ++c)
                    if (casedLetter(c))
                        m_advances[c] = kNotSimple;
        }
        return m_casedLetters == State::Usable;
    }

    bool pairsLayOutAsSummed(const QString& characters, const QString& tail)
    {
        QString pairs;
        for (QChar first : characters)
            for (QChar second : characters)
                pairs += QString(first) + second;
        pairs += tail;
        // In pieces of the size Scintilla measures, each starting on a pair: a position is
        // found from the start of its line, so one line of all of them would cost its length
        // squared.
        constexpr qsizetype kPiece = 100;
        for (qsizetype start = 0; start < pairs.size(); start += kPiece)
            if (!laidOutAsSummed(pairs.mid(start, kPiece)))
                return false;
        return true;
    }

    static constexpr qint64 kTrialAfterBytes = 64 * 1024;
    enum class State { Counting, Usable, Refused };

    QFont m_font;
    std::vector<qint32> m_advances;
    State m_state = State::Counting;
    State m_casedLetters = State::Counting;
    qint64 m_counted = 0;
};

// The next character of UTF-8 text and its length, or a length of 0 for what is not a whole
// character of the BMP (a four-byte character, a broken sequence).
int nextCharacter(const unsigned char* s, int len, char32_t& c)
{
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0 && len >= 2 && (s[1] & 0xC0) == 0x80) {
        c = char32_t(lead & 0x1F) << 6 | (s[1] & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0 && len >= 3 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
        c = char32_t(lead & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? 3 : 0;
    }
    return 0;
}

AdvanceTable* tableFor(const QFont& font, const QPaintDevice* device, int dpiX, int dpiY)
{
    // One table a font and resolution; a zoom makes a new font, so the tables are few, and
    // dropped all together should many sizes have been shown. A line is measured in one font
    // piece after piece: the last table is taken again without building the font's key.
    static QHash<QString, std::shared_ptr<AdvanceTable>> tables;
    static struct {
        QFont font;
        int dpiX = -1;
        int dpiY = -1;
        AdvanceTable* table = nullptr;
    } last;
    if (last.table && last.dpiX == dpiX && last.dpiY == dpiY && last.font == font)
        return last.table;
    const QString key = font.key() + u'/' + QString::number(dpiX) + u'x' + QString::number(dpiY);
    if (!tables.contains(key) && tables.size() >= 16)
        tables.clear();
    std::shared_ptr<AdvanceTable>& table = tables[key];
    if (!table)
        table = std::make_shared<AdvanceTable>(font, device);
    last = {font, dpiX, dpiY, table.get()};
    return table.get();
}

} // namespace

bool measureSimpleWidths(const QFont& font, const QPaintDevice* device, int dpiX, int dpiY,
                         const char* s, int len, Scintilla::XYPOSITION* positions)
{
    AdvanceTable* table = tableFor(font, device, dpiX, dpiY);
    if (!table->usable(len))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s);
    qint64 sum = 0;
    int clusterStart = 0;
    for (int i = 0; i < len;) {
        char32_t c = 0;
        const int size = nextCharacter(bytes + i, len - i, c);
        if (size == 0)
            return false;
        const qint32 advance = table->advance(c);
        if (advance < 0)
            return false;
        sum += advance;
        if (!extendsCluster(c))
            clusterStart = i;
        const auto position = static_cast<Scintilla::XYPOSITION>(double(sum) / 64);
        const int end = i + size;
        for (int b = clusterStart; b < end; ++b)
            positions[b] = position;
        i = end;
    }
    return true;
}
