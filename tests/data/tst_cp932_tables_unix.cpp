// Linux only: the code page tables compiled into the editor against the iconv("CP932") of the
// glibc the test runs on, for every single byte, every lead byte with every byte after it and
// every unit of the basic plane. Where they part, glibc or the generator has changed: make the
// tables again (cmake --build build --target cp932_tables) and look at what moved.

#include "data/cp932.h"
#include "support/test_registry.h"

#include <QStringList>
#include <QSysInfo>
#include <QtTest>

#include <cstring>
#include <iconv.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the platform maps and glibc refuses, as the editor's documentation states it.
struct PlatformByte {
    uchar byte;
    char16_t unit;
};
constexpr PlatformByte kPlatformBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

std::optional<char16_t> platformUnit(uint b)
{
    for (const PlatformByte& p : kPlatformBytes)
        if (p.byte == b)
            return p.unit;
    return std::nullopt;
}

std::optional<uchar> platformByte(char16_t unit)
{
    for (const PlatformByte& p : kPlatformBytes)
        if (p.unit == unit)
            return p.byte;
    return std::nullopt;
}

bool isLeadByte(uint b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(uint b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

QChar keptByte(uint b)
{
    return QChar(char16_t(0xF700 + b));
}

QString unitText(const QString& text)
{
    QStringList list;
    for (QChar c : text)
        list.append(u"U+%1"_s.arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper());
    return u"\"%1\""_s.arg(list.join(u' '));
}

QString byteText(QByteArrayView bytes)
{
    return u"\"%1\""_s.arg(QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper()));
}

// iconv as the editor used it before its tables were compiled in: one character at a time, in
// the strings' own order of UTF-16, reset before each.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (isOpen())
            iconv_close(m_handle);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool isOpen() const { return m_handle != iconv_t(-1); }

    QByteArray convert(QByteArrayView in, qsizetype most) const
    {
        QByteArray out(most, '\0');
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        char* outPtr = out.data();
        size_t inLeft = size_t(in.size());
        size_t outLeft = size_t(most);
        if (iconv(m_handle, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return {};
        out.truncate(most - qsizetype(outLeft));
        return out;
    }

private:
    iconv_t m_handle;
};

constexpr const char* kUtf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// What glibc reads the bytes as, when that is one unit of the basic plane.
std::optional<char16_t> iconvDecode(const Iconv& fromCp932, QByteArrayView in)
{
    const QByteArray out = fromCp932.convert(in, 4);
    if (out.size() != 2)
        return std::nullopt;
    char16_t unit;
    std::memcpy(&unit, out.constData(), sizeof unit);
    return unit;
}

// What glibc writes for a unit; empty when it writes nothing.
QByteArray iconvEncode(const Iconv& toCp932, char16_t unit)
{
    return toCp932.convert(QByteArrayView(reinterpret_cast<const char*>(&unit), sizeof unit), 4);
}

// Every difference counted and the first few shown, so that one run tells how far the tables
// are off.
void verifyNone(const QStringList& mismatches)
{
    QVERIFY2(mismatches.isEmpty(),
             qPrintable(u"%1 difference(s); the first: %2"_s.arg(mismatches.size())
                            .arg(mismatches.mid(0, 8).join(u"; "))));
}

} // namespace

class Cp932TablesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_toCp932.isOpen());
        QVERIFY(m_fromCp932.isOpen());
    }

    // Every byte but a lead byte reads as glibc reads it, or as the platform maps it where glibc
    // refuses it; a lead byte on its own is a kept byte.
    void singleBytes()
    {
        QStringList mismatches;
        for (uint b = 0; b < 256; ++b) {
            const QByteArray in(1, char(b));
            const std::optional<char16_t> glibc = iconvDecode(m_fromCp932, in);
            if (!isLeadByte(b) && glibc.has_value() == platformUnit(b).has_value()) {
                mismatches.append(glibc ? u"glibc reads platform byte %1"_s.arg(byteText(in))
                                        : u"glibc refuses byte %1"_s.arg(byteText(in)));
                continue;
            }
            const QString text = expectedSingle(b);
            const QString shown = expectedShown(b);
            compare(mismatches, in, text, shown);
        }
        verifyNone(mismatches);
    }

    // Every lead byte with every byte after it: a pair reads as glibc reads it when glibc writes
    // it back as the same pair; any other pair (a duplicate form, or none glibc reads) keeps both
    // bytes, and a duplicate form shows its character in a name; before a byte that is no trail
    // byte, the lead byte is kept and the next byte read on its own.
    void pairs()
    {
        QStringList mismatches;
        for (uint lead = 0; lead < 256; ++lead) {
            if (!isLeadByte(lead))
                continue;
            for (uint second = 0; second < 256; ++second) {
                const QByteArray in = QByteArray(1, char(lead)).append(char(second));
                const std::optional<char16_t> glibc = iconvDecode(m_fromCp932, in);
                if (glibc && !isTrailByte(second)) {
                    mismatches.append(
                        u"glibc reads %1, whose second byte is no trail byte"_s.arg(byteText(in)));
                    continue;
                }
                QString text;
                QString shown;
                if (glibc && iconvEncode(m_toCp932, *glibc) == in)
                    text = QChar(*glibc);
                else if (isTrailByte(second))
                    text = QString(keptByte(lead)) + keptByte(second);
                else
                    text = keptByte(lead) + expectedSingle(second);
                if (glibc)
                    shown = QChar(*glibc);
                else
                    shown = QChar(QChar::ReplacementCharacter) + expectedShown(second);
                compare(mismatches, in, text, shown);
            }
        }
        verifyNone(mismatches);
    }

    // Every unit of the basic plane is written as glibc writes it, by both encoders, except a
    // kept byte and a character the platform maps, which are written as their byte; what glibc
    // cannot write and a lone surrogate are one "?".
    void basicPlaneUnits()
    {
        QStringList mismatches;
        for (uint u = 0; u < 0x10000; ++u) {
            const char16_t unit = char16_t(u);
            QByteArray expected;
            if (QChar::isSurrogate(u))
                expected = "?";
            else if (u >= 0xF740 && u <= 0xF7FC)
                expected = QByteArray(1, char(u - 0xF700));
            else if (const std::optional<uchar> b = platformByte(unit))
                expected = QByteArray(1, char(*b));
            else
                expected = iconvEncode(m_toCp932, unit);
            const int unencodable = expected.isEmpty() || QChar::isSurrogate(u) ? 1 : 0;
            if (expected.isEmpty())
                expected = "?";

            const QString text(QChar{unit});
            const data::Cp932Encoded encoded = data::encodeCp932(text);
            if (encoded.bytes != expected || encoded.unencodable != unencodable) {
                mismatches.append(u"%1 is written as %2, glibc writes %3"_s.arg(
                    unitText(text), byteText(encoded.bytes), byteText(expected)));
                continue;
            }
            if (QChar::isSurrogate(u))
                continue;
            const data::Cp932Encoded fromUtf8 = data::encodeCp932FromUtf8(text.toUtf8());
            if (fromUtf8.bytes != expected || fromUtf8.unencodable != unencodable) {
                mismatches.append(u"%1 from UTF-8 is written as %2, glibc writes %3"_s.arg(
                    unitText(text), byteText(fromUtf8.bytes), byteText(expected)));
            }
        }
        verifyNone(mismatches);
    }

private:
    // What a byte reads as on its own.
    QString expectedSingle(uint b) const
    {
        if (isLeadByte(b))
            return keptByte(b);
        if (const std::optional<char16_t> unit = platformUnit(b))
            return QChar(*unit);
        const std::optional<char16_t> glibc = iconvDecode(m_fromCp932, QByteArray(1, char(b)));
        return glibc ? QString(QChar(*glibc)) : QString();
    }

    // What a byte shows as on its own in a name.
    QString expectedShown(uint b) const
    {
        if (isLeadByte(b) || platformUnit(b))
            return QChar(QChar::ReplacementCharacter);
        return expectedSingle(b);
    }

    // Both decoders, the one for names, and the way back, which must give the bytes again.
    static void compare(QStringList& mismatches, const QByteArray& in, const QString& text,
                        const QString& shown)
    {
        const QString decoded = data::decodeCp932(in);
        if (decoded != text) {
            mismatches.append(u"%1 reads as %2, expected %3"_s.arg(byteText(in), unitText(decoded),
                                                                   unitText(text)));
            return;
        }
        QByteArray utf8;
        data::decodeCp932ToUtf8(in, utf8);
        if (utf8 != text.toUtf8()) {
            mismatches.append(u"%1 reads as UTF-8 %2, expected %3"_s.arg(
                byteText(in), byteText(utf8), byteText(text.toUtf8())));
            return;
        }
        const QString name = data::decodeCp932ForDisplay(in);
        if (name != shown) {
            mismatches.append(u"%1 shows as %2, expected %3"_s.arg(byteText(in), unitText(name),
                                                                   unitText(shown)));
            return;
        }
        const data::Cp932Encoded again = data::encodeCp932(decoded);
        if (again.bytes != in || again.unencodable != 0) {
            mismatches.append(
                u"%1 is written back as %2"_s.arg(byteText(in), byteText(again.bytes)));
        }
    }

    const Iconv m_toCp932{"CP932", kUtf16};
    const Iconv m_fromCp932{kUtf16, "CP932"};
};
EDITOR_TEST(Cp932TablesTest)

#include "tst_cp932_tables_unix.moc"
