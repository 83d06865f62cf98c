/*
 * Turns D-Bus messages from raw bytes into calls, and turns answers into the bytes of a reply.
 * Incoming bytes go through readMessage, which checks the fixed header, walks the header fields
 * with a Reader and then reads the body as its signature directs. Outgoing values go through
 * bodyOf, where a Writer follows the signature type by type, and assemble then puts the header
 * before the finished body. Input may be in either byte order, while output is little-endian. Both
 * directions count padding from the start of their own buffer, so a part handled separately has to
 * begin at a multiple of 8 in the message. The serial counter is the one piece of state that
 * outlasts a call.
 */
#include "qtui/dbus_wire.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringDecoder>
#include <QVariantMap>
#include <QtEndian>

#include <atomic>
#include <cstring>

namespace qtui::dbus_wire {

namespace {

enum class Field : quint8 {
    Path = 1,
    Interface = 2,
    Member = 3,
    ErrorName = 4,
    ReplySerial = 5,
    Destination = 6,
    Sender = 7,
    Signature = 8,
    UnixFds = 9,
};

// A bit of the flags byte: readMessage turns it round into replyExpected, and both kinds of answer
// carry it, since nobody replies to a reply.
constexpr quint8 kNoReplyExpected = 0x1;
// What the wire format allows: arrays of at most 64 MiB, containers 64 deep (32 of arrays and
// 32 of structures).
constexpr qsizetype kMaxArray = 64 * 1024 * 1024;
constexpr int kMaxDepth = 64;

// Atomic, so that two threads building messages at once cannot draw the same number.
std::atomic<quint32> nextSerial{1};

// Zero is not a valid serial, and readMessage refuses it too. After 4294967295 the counter wraps
// to 0; that draw is thrown away and the next one gives 1.
quint32 takeSerial()
{
    quint32 serial = nextSerial.fetch_add(1);
    if (serial == 0)
        serial = nextSerial.fetch_add(1);
    return serial;
}

bool isBasic(char code)
{
    // strchr also finds the string's closing NUL, so a zero code would pass as basic without the
    // second test. The codes 'h' and 'v' are left out, and callers that accept them name them.
    return std::strchr("ybnqiuxtdsog", code) != nullptr && code != '\0';
}

// The multiple at which a value of this type starts. Codes that fall to the default start
// anywhere: a variant, for one, begins with the single length byte of its signature.
int alignmentOf(char code)
{
    switch (code) {
    case 'n':
    case 'q':
        return 2;
    case 'b':
    case 'i':
    case 'u':
    case 'h':
    case 's':
    case 'o':
    case 'a':
        return 4;
    case 'x':
    case 't':
    case 'd':
    case '(':
    case '{':
        return 8;
    default:
        return 1;
    }
}

// The end of the complete type that starts at `at`, or -1 when none does.
qsizetype completeTypeEnd(QByteArrayView signature, qsizetype at, int depth = 0)
{
    // The bounds test also ends the recursion for a signature that stops too early, such as a lone
    // "a". For "a{sv}i" from 0, the key is at 2, the value ends at 4 where '}' stands, and the
    // result is 5.
    if (at >= signature.size() || depth > kMaxDepth)
        return -1;
    const char code = signature[at];
    // A descriptor, 'h', counts as a complete type here although it is not in isBasic. A signature
    // with one is therefore valid, but readArguments marks it unsupported and writeValue refuses
    // it.
    if (isBasic(code) || code == 'v' || code == 'h')
        return at + 1;
    if (code == 'a') {
        if (at + 1 < signature.size() && signature[at + 1] == '{') {
            // A dictionary entry: a basic key and one complete value.
            if (at + 2 >= signature.size() || !isBasic(signature[at + 2]))
                return -1;
            const qsizetype valueEnd = completeTypeEnd(signature, at + 3, depth + 1);
            if (valueEnd < 0 || valueEnd >= signature.size() || signature[valueEnd] != '}')
                return -1;
            return valueEnd + 1;
        }
        return completeTypeEnd(signature, at + 1, depth + 1);
    }
    if (code == '(') {
        qsizetype next = at + 1;
        // A structure needs at least one member, so "()" is refused before the loop, which would
        // otherwise accept it.
        if (next < signature.size() && signature[next] == ')')
            return -1;
        while (next < signature.size() && signature[next] != ')') {
            next = completeTypeEnd(signature, next, depth + 1);
            if (next < 0)
                return -1;
        }
        // Running off the end without meeting ')' is an unfinished structure.
        return next < signature.size() ? next + 1 : -1;
    }
    return -1;
}

// Accepts any run of complete types, including none: an empty signature skips the loop and is
// valid. The limit of 255 comes from the single byte that holds a signature's length.
bool isValidSignature(QByteArrayView signature)
{
    if (signature.size() > 255)
        return false;
    for (qsizetype at = 0; at < signature.size();) {
        at = completeTypeEnd(signature, at);
        if (at < 0)
            return false;
    }
    return true;
}

// An object path: "/", or "/" and names of [A-Za-z0-9_] joined by "/".
bool isValidPath(const QString& path)
{
    if (path.isEmpty() || path[0] != u'/')
        return false;
    if (path.size() == 1)
        return true;
    // The leading slash has been checked already, so the first character must begin a name. The
    // flag catches "//" as soon as the second slash comes, and "/a/" at the return.
    bool afterSlash = true;
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == u'/') {
            if (afterSlash)
                return false;
            afterSlash = true;
        } else if (c.isLetterOrNumber() && c.unicode() < 128) {
            afterSlash = false;
        } else if (c == u'_') {
            afterSlash = false;
        } else {
            return false;
        }
    }
    return !afterSlash;
}

// A member name, or (`dotted`) an interface name: elements of [A-Za-z0-9_], not starting with
// a digit, at most 255 characters.
bool isValidName(const QString& name, bool dotted)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    // For "org.a11y" the dot raises the count to 2 and opens a new element, so the digits inside
    // "a11y" pass while one straight after the dot would not. A dotted name needs two elements and
    // may not end in a dot. Without `dotted`, a dot fails the letter test.
    int elements = 1;
    bool atElementStart = true;
    for (const QChar c : name) {
        if (dotted && c == u'.') {
            if (atElementStart)
                return false;
            ++elements;
            atElementStart = true;
            continue;
        }
        const bool letter = c.unicode() < 128 && (c.isLetter() || c == u'_');
        const bool digit = c.unicode() < 128 && c.isDigit();
        if (!letter && !(digit && !atElementStart))
            return false;
        atElementStart = false;
    }
    return !atElementStart && (!dotted || elements >= 2);
}

// A cursor over bytes it does not own, which must outlive it. Reads check the bounds and return
// false on failure, but padding may already have been stepped over by then, so a caller gives up
// on the message and does not try another read.
class Reader {
public:
    Reader(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    qsizetype position() const { return m_position; }
    // Keeps the reading of header fields from running on into the body. The limit may not exceed
    // the present size, which is why readMessage sets it once the whole message has arrived.
    void setLimit(qsizetype limit) { m_bytes = m_bytes.first(limit); }

    bool align(int n)
    {
        // From position 5 with n = 4 this gives 3, leading to 8; the outer remainder turns a full
        // step into 0 when the position is already aligned.
        const qsizetype padding = (n - m_position % n) % n;
        if (m_position + padding > m_bytes.size())
            return false;
        for (qsizetype i = 0; i < padding; ++i) {
            // Padding has to be zero bytes; anything else makes the message malformed.
            if (m_bytes[m_position + i] != '\0')
                return false;
        }
        m_position += padding;
        return true;
    }

    template <typename T> bool get(T& value)
    {
        if (!align(sizeof(T)) || m_position + qsizetype(sizeof(T)) > m_bytes.size())
            return false;
        T raw;
        // Copied, because a position aligned within the message says nothing about the alignment
        // of the address in memory.
        std::memcpy(&raw, m_bytes.data() + m_position, sizeof(T));
        value = m_bigEndian ? qFromBigEndian(raw) : qFromLittleEndian(raw);
        m_position += sizeof(T);
        return true;
    }

    bool getDouble(double& value)
    {
        // Read as an integer so that any byte swap is done on the plain bits, before they are
        // taken as a double.
        quint64 bits = 0;
        if (!get(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

    // A string (`lengthBytes` 4) or a signature (1): its length, its bytes and a NUL, valid
    // UTF-8 without a NUL inside.
    bool getText(QByteArray& text, int lengthBytes)
    {
        quint32 length = 0;
        if (lengthBytes == 1) {
            quint8 shortLength = 0;
            if (!get(shortLength))
                return false;
            length = shortLength;
        } else if (!get(length)) {
            return false;
        }
        // The size test comes first and counts the closing NUL; without it the lookup of that NUL
        // could index past the view.
        if (qsizetype(length) + 1 > m_bytes.size() - m_position ||
            m_bytes[m_position + length] != '\0')
            return false;
        const QByteArrayView bytes = m_bytes.sliced(m_position, length);
        if (bytes.contains('\0'))
            return false;
        text = bytes.toByteArray();
        m_position += qsizetype(length) + 1;
        return true;
    }

    bool getString(QString& text)
    {
        QByteArray bytes;
        if (!getText(bytes, 4))
            return false;
        // Stateless makes a UTF-8 sequence cut off at the end an error, where the decoder would
        // otherwise keep it for a next call. The conversion happens in the assignment below, so
        // hasError has to be asked after it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        return !decoder.hasError();
    }

    // One basic value of type `code`, as Qt holds it.
    bool getBasic(char code, QVariant& value)
    {
        switch (code) {
        case 'y':
            return getNumber<quint8, uchar>(value);
        case 'b': {
            quint32 v = 0;
            // A boolean takes four bytes on the wire, and no number but 0 or 1 is allowed in them.
            if (!get(v) || v > 1)
                return false;
            value = bool(v);
            return true;
        }
        case 'n':
            return getNumber<qint16, short>(value);
        case 'q':
            return getNumber<quint16, ushort>(value);
        case 'i':
            return getNumber<qint32, int>(value);
        case 'u':
            return getNumber<quint32, uint>(value);
        case 'x':
            return getNumber<qint64, qlonglong>(value);
        case 't':
            return getNumber<quint64, qulonglong>(value);
        case 'd': {
            double v = 0;
            if (!getDouble(v))
                return false;
            value = v;
            return true;
        }
        case 's': {
            QString text;
            if (!getString(text))
                return false;
            value = text;
            return true;
        }
        case 'o': {
            QString text;
            if (!getString(text) || !isValidPath(text))
                return false;
            value = QVariant::fromValue(QDBusObjectPath(text));
            return true;
        }
        case 'g': {
            QByteArray text;
            if (!getText(text, 1) || !isValidSignature(text))
                return false;
            value = QVariant::fromValue(QDBusSignature(QString::fromLatin1(text)));
            return true;
        }
        default:
            return false;
        }
    }

private:
    // `Wire` sets how many bytes are read and swapped, `Held` the type the QVariant reports to
    // whoever takes the argument.
    template <typename Wire, typename Held> bool getNumber(QVariant& value)
    {
        Wire v = 0;
        if (!get(v))
            return false;
        value = QVariant::fromValue(Held(v));
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_bigEndian = false;
};

// Builds little-endian bytes, padding from the start of its own buffer. Nothing is taken back when
// a write fails halfway, so the functions below return false and the buffer is then dropped.
class Writer {
public:
    QByteArray bytes;

    void align(int n)
    {
        while (bytes.size() % n)
            bytes.append('\0');
    }

    template <typename T> void put(T value)
    {
        align(sizeof(T));
        const T raw = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&raw), sizeof raw);
    }

    void putDouble(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }

    void putString(const QByteArray& text)
    {
        // The length counts UTF-8 bytes, not characters, and leaves out the closing NUL.
        put(quint32(text.size()));
        bytes.append(text);
        bytes.append('\0');
    }

    void putSignature(const QByteArray& text)
    {
        // The length is one byte, so a signature holds at most 255 characters and needs no padding
        // before it.
        put(quint8(text.size()));
        bytes.append(text);
        bytes.append('\0');
    }
};

// These two call each other: writeValue hands a QDBusArgument to writeRead, which hands basic
// values and variants back as a plain QVariant.
bool writeValue(Writer& out, QByteArrayView type, const QVariant& value, int depth);
bool writeRead(Writer& out, QByteArrayView type, const QDBusArgument& argument, int depth);

// A QDBusArgument is asked for the type at its reading position; other values are looked up among
// the types known to QtDBus. An unknown type gives an empty signature, which writeVariant refuses.
QByteArray signatureOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature().toLatin1();
    const char* signature = QDBusMetaType::typeToSignature(value.metaType());
    return signature ? QByteArray(signature) : QByteArray();
}

// Numbers may be converted from another type, with `ok` telling whether that worked. The bytes are
// appended before `ok` is looked at, so false means the buffer is no longer usable.
bool writeBasic(Writer& out, char code, const QVariant& value)
{
    bool ok = true;
    switch (code) {
    case 'y':
        out.put(quint8(value.toUInt(&ok)));
        return ok;
    case 'b':
        out.put(quint32(value.toBool() ? 1 : 0));
        // toBool has no way to report a failed conversion, so the type itself is compared.
        return value.metaType() == QMetaType::fromType<bool>();
    case 'n':
        out.put(qint16(value.toInt(&ok)));
        return ok;
    case 'q':
        out.put(quint16(value.toUInt(&ok)));
        return ok;
    case 'i':
        out.put(qint32(value.toInt(&ok)));
        return ok;
    case 'u':
        out.put(quint32(value.toUInt(&ok)));
        return ok;
    case 'x':
        out.put(qint64(value.toLongLong(&ok)));
        return ok;
    case 't':
        out.put(quint64(value.toULongLong(&ok)));
        return ok;
    case 'd':
        out.putDouble(value.toDouble(&ok));
        return ok;
    case 's':
        // toString would turn numbers into text as well, so anything but a real string is refused.
        if (value.metaType() != QMetaType::fromType<QString>())
            return false;
        out.putString(value.toString().toUtf8());
        return true;
    case 'o':
        if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
            out.putString(value.value<QDBusObjectPath>().path().toUtf8());
            return true;
        }
        return false;
    case 'g':
        if (value.metaType() == QMetaType::fromType<QDBusSignature>()) {
            out.putSignature(value.value<QDBusSignature>().signature().toLatin1());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Takes a value with or without its QDBusVariant wrapper and writes the signature, then the value.
// The int 7 at offset 0 becomes 1, 'i', NUL, one byte of padding and 7, 0, 0, 0: eight bytes.
bool writeVariant(Writer& out, const QVariant& held, int depth)
{
    const QVariant inner = held.metaType() == QMetaType::fromType<QDBusVariant>()
                               ? held.value<QDBusVariant>().variant()
                               : held;
    const QByteArray signature = signatureOf(inner);
    // A variant holds exactly one complete type: for "ii" the first type ends at 1, not 2, and it
    // is refused.
    if (signature.isEmpty() || completeTypeEnd(signature, 0) != signature.size())
        return false;
    out.putSignature(signature);
    return writeValue(out, signature, inner, depth + 1);
}

// An array's length stands before its elements and counts neither itself nor the padding after
// it; it is written once the elements are.
template <typename Elements> bool writeArray(Writer& out, char elementCode, Elements elements)
{
    out.put(quint32(0));
    // Worked out after the write, since put may have added padding in front of the length. It is
    // an offset and not a pointer because appending elements can move the buffer.
    const qsizetype lengthAt = out.bytes.size() - 4;
    // This padding is written even when no element follows. For an array of 't' at offset 0, the
    // length fills 0 to 3, padding 4 to 7, and two elements end at 24, giving a length of 16.
    out.align(alignmentOf(elementCode));
    const qsizetype start = out.bytes.size();
    if (!elements())
        return false;
    const qsizetype length = out.bytes.size() - start;
    if (length > kMaxArray)
        return false;
    const quint32 raw = qToLittleEndian(quint32(length));
    std::memcpy(out.bytes.data() + lengthAt, &raw, sizeof raw);
    return true;
}

// `type` must be one complete type, and the value must already have the Qt type that goes with it.
// Containers without a branch here can still be written when they come as a QDBusArgument;
// otherwise the result is false.
bool writeValue(Writer& out, QByteArrayView type, const QVariant& value, int depth)
{
    if (depth > kMaxDepth || type.isEmpty())
        return false;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return writeRead(out, type, value.value<QDBusArgument>(), depth);
    const char code = type[0];
    if (isBasic(code))
        return type.size() == 1 && writeBasic(out, code, value);
    if (code == 'v')
        return writeVariant(out, value, depth);
    if (type == "as" && value.metaType() == QMetaType::fromType<QStringList>()) {
        return writeArray(out, 's', [&] {
            for (const QString& text : value.toStringList())
                out.putString(text.toUtf8());
            return true;
        });
    }
    if (type == "ay" && value.metaType() == QMetaType::fromType<QByteArray>()) {
        return writeArray(out, 'y', [&] {
            // Bytes need no padding between them, so they go in as one block.
            out.bytes.append(value.toByteArray());
            return true;
        });
    }
    if (type == "av" && value.metaType() == QMetaType::fromType<QVariantList>()) {
        return writeArray(out, 'v', [&] {
            for (const QVariant& item : value.toList()) {
                if (!writeVariant(out, item, depth + 1))
                    return false;
            }
            return true;
        });
    }
    if (type == "a{sv}" && value.metaType() == QMetaType::fromType<QVariantMap>()) {
        return writeArray(out, '{', [&] {
            const QVariantMap map = value.toMap();
            for (auto entry = map.begin(); entry != map.end(); ++entry) {
                // Each entry starts at a multiple of 8. The padding between entries falls inside
                // the array and is part of its length.
                out.align(8);
                out.putString(entry.key().toUtf8());
                if (!writeVariant(out, entry.value(), depth + 1))
                    return false;
            }
            return true;
        });
    }
    return false;
}

// A value of `type` taken from where `argument` is being read.
bool writeRead(Writer& out, QByteArrayView type, const QDBusArgument& argument, int depth)
{
    // An argument already at its end has fewer values than the type asks for. Although `argument`
    // is const, reading moves its position, and the calls below depend on taking its values in
    // order.
    if (depth > kMaxDepth || type.isEmpty() || argument.atEnd())
        return false;
    const char code = type[0];
    // asVariant takes the value and steps past it, so the next call sees the one after.
    if (isBasic(code) || code == 'v')
        return writeValue(out, type, argument.asVariant(), depth + 1);
    if (code == 'a' && type.size() > 1 && type[1] == '{') {
        // In "a{sa{sv}}", nine characters long, the key is the "s" at 2 and the value is the five
        // characters from 3, "a{sv}".
        const QByteArrayView key = type.sliced(2, 1);
        const QByteArrayView item = type.sliced(3, type.size() - 4);
        argument.beginMap();
        const bool written = writeArray(out, '{', [&] {
            // Inside beginMap, atEnd speaks of the map and not of the whole argument, so the loop
            // stops after the last entry and an empty map writes none.
            while (!argument.atEnd()) {
                out.align(8);
                argument.beginMapEntry();
                if (!writeRead(out, key, argument, depth + 1) ||
                    !writeRead(out, item, argument, depth + 1))
                    return false;
                argument.endMapEntry();
            }
            return true;
        });
        if (written)
            argument.endMap();
        return written;
    }
    if (code == 'a') {
        const QByteArrayView item = type.sliced(1);
        argument.beginArray();
        // The element's first code is enough to choose the padding, as it alone decides the
        // alignment of a nested type.
        const bool written = writeArray(out, item[0], [&] {
            while (!argument.atEnd()) {
                if (!writeRead(out, item, argument, depth + 1))
                    return false;
            }
            return true;
        });
        if (written)
            argument.endArray();
        return written;
    }
    if (code == '(') {
        // A structure starts at a multiple of 8 even when its first member would need less.
        out.align(8);
        argument.beginStructure();
        // The bounds leave out the parentheses: in "(so)" the members are at 1 and 2, and the loop
        // stops at 3.
        for (qsizetype at = 1; at < type.size() - 1;) {
            const qsizetype end = completeTypeEnd(type, at);
            if (end < 0 || !writeRead(out, type.sliced(at, end - at), argument, depth + 1))
                return false;
            at = end;
        }
        argument.endStructure();
        return true;
    }
    return false;
}

// One header field: its code, then a variant with a basic value. The result of writeBasic is not
// passed on, so `value` must already be of the type that `code` calls for.
void putField(Writer& out, Field field, char code, const QVariant& value)
{
    out.align(8);
    out.put(quint8(field));
    out.putSignature(QByteArray(1, code));
    writeBasic(out, code, value);
}

// What differs between kinds of message. Fields are written in list order, each with the type code
// its value is to have.
struct Header {
    Message::Type type;
    quint8 flags = 0;
    QList<std::pair<Field, std::pair<char, QVariant>>> fields;
};

// The body must have been written from offset 0 of its own buffer. Its length is known by now, so
// the header can be written in one pass.
QByteArray assemble(const Header& header, const QByteArray& body)
{
    Writer out;
    out.bytes.append('l');
    out.put(quint8(header.type));
    out.put(header.flags);
    // The protocol version, the same byte readMessage requires at offset 3.
    out.put(quint8(1));
    out.put(quint32(body.size()));
    out.put(takeSerial());
    Writer fields;
    // The fields array starts at offset 16, a multiple of 8: written on its own from 0, its
    // padding is the same.
    for (const auto& [field, value] : header.fields)
        putField(fields, field, value.first, value.second);
    // The length leaves out the padding after the fields. An answer with signature "s" has 8 bytes
    // for the reply serial and 7 for the signature, so 15 is written; the fields end at 31 and the
    // body starts at 32.
    out.put(quint32(fields.bytes.size()));
    out.align(8);
    out.bytes.append(fields.bytes);
    out.align(8);
    out.bytes.append(body);
    return out.bytes;
}

// Pairs each argument with the next complete type. One argument too many finds no type left, and
// one too few leaves part of the signature over; both give nullopt. No arguments with an empty
// signature give an empty body, which is a success.
std::optional<QByteArray> bodyOf(const QString& signature, const QVariantList& arguments)
{
    const QByteArray types = signature.toLatin1();
    if (!isValidSignature(types))
        return std::nullopt;
    Writer body;
    qsizetype at = 0;
    for (const QVariant& argument : arguments) {
        const qsizetype end = completeTypeEnd(types, at);
        if (end < 0 || !writeValue(body, QByteArrayView(types).sliced(at, end - at), argument, 0))
            return std::nullopt;
        at = end;
    }
    if (at != types.size())
        return std::nullopt;
    return body.bytes;
}

// False means malformed bytes. A type not read here returns true with unsupportedArguments set, so
// the caller can answer with an error and keep the connection. Reading stops there, because the
// start of the next argument is not known; those read before it stay in the call.
bool readArguments(Reader& reader, QByteArrayView signature, Call& call)
{
    for (qsizetype at = 0; at < signature.size(); ++at) {
        const char code = signature[at];
        QVariant value;
        if (code == 'v') {
            QByteArray inner;
            if (!reader.getText(inner, 1))
                return false;
            // A variant is read when it holds one basic value; containers and nested variants
            // count as unsupported.
            if (inner.size() != 1 || !isBasic(inner[0])) {
                call.unsupportedArguments = true;
                return true;
            }
            if (!reader.getBasic(inner[0], value))
                return false;
            value = QVariant::fromValue(QDBusVariant(value));
        } else if (isBasic(code)) {
            if (!reader.getBasic(code, value))
                return false;
        } else {
            call.unsupportedArguments = true;
            return true;
        }
        call.arguments.append(value);
    }
    return true;
}

} // namespace

// With too few bytes the outcome is returned as it was made, and the caller can ask again from the
// same start once more have come. Nothing is remembered between calls.
ReadOutcome readMessage(QByteArrayView bytes)
{
    ReadOutcome outcome;
    constexpr qsizetype kFixed = 16;
    if (bytes.size() < kFixed)
        return outcome;
    const char order = bytes[0];
    if ((order != 'l' && order != 'B') || bytes[3] != 1) {
        outcome.read = Read::Broken;
        return outcome;
    }
    Reader reader(bytes, order == 'B');
    quint8 skipped = 0;
    quint8 type = 0;
    quint8 flags = 0;
    quint32 bodyLength = 0;
    quint32 serial = 0;
    quint32 fieldsLength = 0;
    // The results of these reads need no check: 16 bytes are present, and each number already lies
    // at a multiple of its size.
    reader.get(skipped);
    reader.get(type);
    reader.get(flags);
    reader.get(skipped);
    reader.get(bodyLength);
    reader.get(serial);
    reader.get(fieldsLength);
    const qsizetype headerEnd = kFixed + qsizetype(fieldsLength);
    // Rounds up to a multiple of 8: with 15 bytes of fields the header ends at 31 and the body
    // starts at 32, so a body of 9 bytes makes a total of 41.
    const qsizetype bodyStart = (headerEnd + 7) / 8 * 8;
    const qsizetype total = bodyStart + qsizetype(bodyLength);
    // Checked before the wait for the rest, so that a message over the limit is refused at once
    // and the caller does not gather bytes for it.
    if (serial == 0 || fieldsLength > quint32(kMaxIncoming) || bodyLength > quint32(kMaxIncoming) ||
        total > kMaxIncoming || type < 1 || type > 4) {
        outcome.read = Read::Broken;
        return outcome;
    }
    if (bytes.size() < total)
        return outcome;

    // From here on the whole message is present, so an early return means it is malformed. The
    // outcome changes to a message at the very end.
    outcome.read = Read::Broken;
    Message& message = outcome.message;
    message.type = Message::Type(type);
    Call& call = message.call;
    call.serial = serial;
    call.replyExpected = !(flags & kNoReplyExpected);
    QByteArray signature;
    reader.setLimit(headerEnd);
    while (reader.position() < headerEnd) {
        quint8 code = 0;
        QByteArray fieldType;
        // A field's value must be of one basic type. The padding is taken before a field and not
        // after it, so the bytes between the last field and the body are left unread.
        if (!reader.align(8) || !reader.get(code) || !reader.getText(fieldType, 1) ||
            fieldType.size() != 1 || !isBasic(fieldType[0]))
            return outcome;
        QVariant value;
        // Read before the code is looked at, because a field that is ignored still has to be
        // stepped over. If a field comes twice, the later value replaces the earlier.
        if (!reader.getBasic(fieldType[0], value))
            return outcome;
        const auto expect = [&](char wanted) { return fieldType[0] == wanted; };
        switch (Field(code)) {
        case Field::Path:
            if (!expect('o'))
                return outcome;
            call.path = value.value<QDBusObjectPath>().path();
            break;
        case Field::Interface:
            if (!expect('s') || !isValidName(value.toString(), true))
                return outcome;
            call.interface = value.toString();
            break;
        case Field::Member:
            if (!expect('s') || !isValidName(value.toString(), false))
                return outcome;
            call.member = value.toString();
            break;
        case Field::Signature:
            if (!expect('g'))
                return outcome;
            signature = value.value<QDBusSignature>().signature().toLatin1();
            break;
        case Field::UnixFds:
            // No descriptors are taken over this connection.
            return outcome;
        default:
            // The others (reply serial, error name, sender, destination, and fields of later
            // versions) say nothing this side needs.
            break;
        }
    }
    // A call must name a path and a member; the interface may be left out.
    if (message.type == Message::Type::MethodCall && (call.path.isEmpty() || call.member.isEmpty()))
        return outcome;
    // A signature without a body is refused here. The opposite, a body without a signature, fails
    // the position check below, as nothing is read from it.
    if (!bodyLength && !signature.isEmpty())
        return outcome;
    call.signature = QString::fromLatin1(signature);
    // A new reader counts from 0 again, which keeps the padding right because bodyStart is a
    // multiple of 8.
    Reader body(bytes.sliced(bodyStart, bodyLength), order == 'B');
    if (!readArguments(body, signature, call))
        return outcome;
    // Bytes left over after the last argument make the message malformed, unless reading stopped
    // early at an unsupported type.
    if (!call.unsupportedArguments && body.position() != qsizetype(bodyLength))
        return outcome;
    outcome.read = Read::Message;
    // Includes header and padding, so the caller can step straight to the next message.
    outcome.length = total;
    return outcome;
}

// nullopt means the arguments do not fit the signature or cannot be written; no serial has been
// drawn then, and the caller can send an error in its place.
std::optional<QByteArray> methodReturn(quint32 serial, const QString& signature,
                                       const QVariantList& arguments)
{
    const std::optional<QByteArray> body = bodyOf(signature, arguments);
    if (!body)
        return std::nullopt;
    Header header{Message::Type::MethodReturn, kNoReplyExpected, {}};
    header.fields.append({Field::ReplySerial, {'u', QVariant::fromValue(uint(serial))}});
    // An answer without values has an empty body, and readMessage shows the rule: a signature
    // field may not go with one.
    if (!signature.isEmpty())
        header.fields.append(
            {Field::Signature, {'g', QVariant::fromValue(QDBusSignature(signature))}});
    return assemble(header, *body);
}

// Cannot fail as methodReturn can: the body is one string, so its signature is fixed.
QByteArray error(quint32 serial, const QString& name, const QString& text)
{
    Writer body;
    body.putString(text.toUtf8());
    Header header{Message::Type::Error, kNoReplyExpected, {}};
    header.fields.append({Field::ErrorName, {'s', name}});
    header.fields.append({Field::ReplySerial, {'u', QVariant::fromValue(uint(serial))}});
    header.fields.append(
        {Field::Signature, {'g', QVariant::fromValue(QDBusSignature(QStringLiteral("s")))}});
    return assemble(header, body.bytes);
}

} // namespace qtui::dbus_wire
