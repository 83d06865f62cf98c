#include "data/cp932.h"

#include <QSysInfo>
#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace data {

namespace {

// QString's storage order, so that iconv reads and writes it in place.
constexpr const char* kUtf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_handle(iconv_open(to, from))
    {
        Q_ASSERT(m_handle != reinterpret_cast<iconv_t>(-1));
    }
    ~Iconv() { iconv_close(m_handle); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts as much as it can; returns errno of the stop (0 when all input was taken).
    int convert(char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == size_t(-1))
            return errno;
        return 0;
    }
    void reset() { iconv(m_handle, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_handle;
};

// The line and column (both from 1, in characters) of UTF-16 position `at`.
void locate(const QString& text, qsizetype at, int& line, int& column)
{
    line = 1;
    column = 1;
    for (qsizetype i = 0; i < at; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))) {
            ++line;
            column = 1;
        } else if (c != u'\r' && !c.isLowSurrogate()) {
            ++column;
        }
    }
}

} // namespace

QString decodeCp932(QByteArrayView bytes)
{
    // No character of the code page takes more UTF-16 units than it has bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    Iconv iconv(kUtf16, "CP932");
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* out = reinterpret_cast<char*>(text.data());
    size_t outLeft = size_t(text.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        const int error = iconv.convert(in, inLeft, out, outLeft);
        if (error == 0)
            break;
        // EILSEQ or EINVAL (a lead byte cut off by the end): give the byte up and go on with
        // the next one, so a stray byte never swallows the line end after it.
        Q_ASSERT(error == EILSEQ || error == EINVAL);
        qToUnaligned(char16_t(QChar::ReplacementCharacter), out);
        out += sizeof(char16_t);
        outLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
        iconv.reset();
    }
    text.truncate(qsizetype((out - reinterpret_cast<char*>(text.data())) / sizeof(char16_t)));
    return text;
}

Cp932Encoded encodeCp932(const QString& text)
{
    Cp932Encoded result;
    // At most two bytes for every UTF-16 unit; "?" for an unencodable one takes one.
    result.bytes = QByteArray(text.size() * 2, Qt::Uninitialized);
    Iconv iconv("CP932", kUtf16);
    const char* begin = reinterpret_cast<const char*>(text.constData());
    char* in = const_cast<char*>(begin);
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    char* out = result.bytes.data();
    size_t outLeft = size_t(result.bytes.size());
    while (inLeft > 0) {
        const int error = iconv.convert(in, inLeft, out, outLeft);
        if (error == 0)
            break;
        Q_ASSERT(error == EILSEQ || error == EINVAL);
        const qsizetype at = qsizetype((in - begin) / sizeof(char16_t));
        // A character outside the basic plane is one character of two units; a lone surrogate
        // is one unit.
        const qsizetype units = at + 1 < text.size() && text.at(at).isHighSurrogate() &&
                                        text.at(at + 1).isLowSurrogate()
                                    ? 2
                                    : 1;
        if (result.unencodable++ == 0) {
            locate(text, at, result.firstLine, result.firstColumn);
            result.firstCharacter = text.mid(at, units);
        }
        *out++ = '?';
        --outLeft;
        in += units * sizeof(char16_t);
        inLeft -= units * sizeof(char16_t);
        iconv.reset();
    }
    result.bytes.truncate(out - result.bytes.data());
    return result;
}

} // namespace data
