// Writes src/data/cp932_tables.cpp, the code page 932 tables the editor is built with, from the
// iconv("CP932") of the glibc it runs on. Linux only, never part of a normal build:
//
//     cmake --build build --target cp932_tables
//
// (or build generate_cp932_tables and run it with the file to write as its one argument). It asks
// iconv one character at a time, resetting it before each, exactly as the editor did when it made
// its tables at run time: every single byte that is no lead byte, every lead byte with every
// trail byte, and every unit of the basic plane but the surrogates. The file is only replaced
// when its text changes; tests/data/tst_cp932_tables_unix.cpp checks the result against iconv.

#include "data/cp932_tables.h"

#include <gnu/libc-version.h>
#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace data::cp932tables;

// The host's order of UTF-16, which is how the editor's strings hold it.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Iconv {
public:
    Iconv(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (handle != iconv_t(-1))
            iconv_close(handle);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    const iconv_t handle;
};

// One character through iconv; returns how many bytes it wrote to `out`, 0 when it could not.
size_t convertOne(iconv_t handle, const void* in, size_t inSize, void* out, size_t outSize)
{
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = static_cast<char*>(const_cast<void*>(in));
    char* outPtr = static_cast<char*>(out);
    size_t inLeft = inSize;
    size_t outLeft = outSize;
    if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return 0;
    return outSize - outLeft;
}

// What iconv writes for a unit: 0 for nothing, a single byte as 0x100 and the byte, a pair as
// itself (lead byte first, so at least 0x8100). Anything longer the tables cannot hold, and
// counts as nothing, as it did for the editor.
constexpr std::uint16_t kNoBytes = 0;
constexpr std::uint16_t oneByte(unsigned b)
{
    return std::uint16_t(0x100 | b);
}

std::uint16_t encodeOne(iconv_t toCp932, char16_t unit)
{
    unsigned char bytes[4];
    const size_t n = convertOne(toCp932, &unit, sizeof unit, bytes, sizeof bytes);
    if (n == 1)
        return oneByte(bytes[0]);
    if (n == 2)
        return std::uint16_t(bytes[0] << 8 | bytes[1]);
    return kNoBytes;
}

// Anything but one unit of the basic plane is no character for the tables.
std::optional<char16_t> decodeOne(iconv_t fromCp932, const unsigned char* bytes, size_t size)
{
    char16_t units[2];
    if (convertOne(fromCp932, bytes, size, units, sizeof units) != sizeof units[0])
        return std::nullopt;
    return units[0];
}

struct Tables {
    std::vector<ByteRun> byteRuns;
    std::vector<PairRow> pairRows;
    std::vector<std::uint16_t> writtenBackDifferently;
    std::vector<OneWayUnit> oneWay;
};

// Fails, with the reason on standard error, where iconv gives what the tables cannot hold.
bool readIconv(Tables& tables)
{
    const Iconv toCp932("CP932", kUtf16);
    const Iconv fromCp932(kUtf16, "CP932");
    if (toCp932.handle == iconv_t(-1) || fromCp932.handle == iconv_t(-1)) {
        std::fprintf(stderr, "iconv cannot convert between CP932 and %s: %s\n", kUtf16,
                     std::strerror(errno));
        return false;
    }

    // What each unit is written as by the bytes that read as it and are written back alike.
    std::vector<std::uint16_t> inverse(0x10000, kNoBytes);

    for (unsigned b = 0; b < 256; ++b) {
        if (isLeadByte(b))
            continue;
        const unsigned char byte = static_cast<unsigned char>(b);
        const std::optional<char16_t> read = decodeOne(fromCp932.handle, &byte, 1);
        if (!read)
            continue;
        const char16_t unit = *read;
        if (encodeOne(toCp932.handle, unit) != oneByte(b)) {
            // The decoder copies single bytes as they read; it has no way to keep this one.
            std::fprintf(stderr, "byte 0x%02X reads as U+%04X, which is not written back as it\n",
                         b, unsigned(unit));
            return false;
        }
        inverse[unit] = oneByte(b);
        std::vector<ByteRun>& runs = tables.byteRuns;
        if (!runs.empty() && runs.back().last + 1u == b &&
            runs.back().unit + (b - runs.back().first) == unit) {
            runs.back().last = static_cast<unsigned char>(b);
        } else {
            runs.push_back({byte, byte, unit});
        }
    }

    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!isLeadByte(lead))
            continue;
        PairRow row{static_cast<unsigned char>(lead), {}};
        bool any = false;
        for (unsigned trail = kFirstTrailByte; trail <= kLastTrailByte; ++trail) {
            if (!isTrailByte(trail))
                continue;
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                            static_cast<unsigned char>(trail)};
            const std::optional<char16_t> read = decodeOne(fromCp932.handle, bytes, 2);
            if (!read)
                continue;
            const char16_t unit = *read;
            const std::uint16_t code = std::uint16_t(lead << 8 | trail);
            if (unit == 0) {
                // A row holds 0 for no character.
                std::fprintf(stderr, "pair 0x%04X reads as U+0000\n", unsigned(code));
                return false;
            }
            row.units[trail - kFirstTrailByte] = unit;
            any = true;
            if (encodeOne(toCp932.handle, unit) == code)
                inverse[unit] = code;
            else
                tables.writtenBackDifferently.push_back(code);
        }
        if (any)
            tables.pairRows.push_back(row);
    }

    for (unsigned u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const std::uint16_t code = encodeOne(toCp932.handle, char16_t(u));
        if (code == inverse[u])
            continue;
        if (inverse[u] != kNoBytes) {
            // Bytes that read as this unit are written back alike only if it is written as them.
            std::fprintf(stderr, "iconv disagrees with itself on U+%04X\n", u);
            return false;
        }
        tables.oneWay.push_back({char16_t(u), code < 0x8100 ? std::uint16_t(code & 0xFF) : code});
    }
    return true;
}

std::string hex(unsigned value, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string sourceText(const Tables& tables)
{
    std::ostringstream out;
    out << "// This file is generated by tools/generate_cp932_tables.cpp from glibc's iconv. Do "
           "not edit.\n"
           "// Made from glibc "
        << gnu_get_libc_version()
        << ". To make it again (Linux only): cmake --build build --target cp932_tables\n"
           "// tests/data/tst_cp932_tables_unix.cpp checks it against the glibc it runs on.\n"
           "\n"
           "#include \"data/cp932_tables.h\"\n"
           "\n"
           "// clang-format off\n"
           "namespace data::cp932tables {\n"
           "\n"
           "namespace {\n"
           "\n"
           "constexpr ByteRun kByteRuns[] = {\n";
    for (const ByteRun& run : tables.byteRuns)
        out << "    {" << hex(run.first, 2) << ", " << hex(run.last, 2) << ", " << hex(run.unit, 4)
            << "},\n";
    out << "};\n"
           "\n"
           "// Sixteen trail bytes to a line, from 0x40.\n"
           "constexpr PairRow kPairRows[] = {\n";
    for (const PairRow& row : tables.pairRows) {
        out << "    {" << hex(row.lead, 2) << ", {";
        for (unsigned i = 0; i < kRowSize; ++i) {
            out << (i % 16 == 0 ? "\n        " : " ") << hex(row.units[i], 4);
            if (i + 1 < kRowSize)
                out << ',';
        }
        out << "}},\n";
    }
    out << "};\n"
           "\n"
           "constexpr std::uint16_t kWrittenBackDifferently[] = {";
    for (size_t i = 0; i < tables.writtenBackDifferently.size(); ++i)
        out << (i % 12 == 0 ? "\n    " : " ") << hex(tables.writtenBackDifferently[i], 4) << ',';
    out << "\n};\n"
           "\n"
           "constexpr OneWayUnit kOneWayUnits[] = {\n";
    for (const OneWayUnit& oneWay : tables.oneWay)
        out << "    {" << hex(oneWay.unit, 4) << ", "
            << hex(oneWay.code, oneWay.code < 0x100 ? 2 : 4) << "},\n";
    out << "};\n"
           "\n"
           "} // namespace\n"
           "\n"
           "std::span<const ByteRun> byteRuns() { return kByteRuns; }\n"
           "std::span<const PairRow> pairRows() { return kPairRows; }\n"
           "std::span<const std::uint16_t> pairsWrittenBackDifferently() { return "
           "kWrittenBackDifferently; }\n"
           "std::span<const OneWayUnit> oneWayUnits() { return kOneWayUnits; }\n"
           "\n"
           "} // namespace data::cp932tables\n";
    return out.str();
}

// Replaces `path` only when the text differs, through a file beside it, so that a failed write
// leaves the old tables whole and an unchanged run rebuilds nothing.
bool writeIfChanged(const std::string& path, const std::string& text)
{
    {
        std::ifstream old(path, std::ios::binary);
        if (old && std::string(std::istreambuf_iterator<char>(old), {}) == text) {
            std::printf("%s is up to date\n", path.c_str());
            return true;
        }
    }
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot create %s: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s: %s\n", temporary.c_str(),
                     std::strerror(written ? errno : writeError));
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot replace %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of src/data/cp932_tables.cpp>\n", argv[0]);
        return 2;
    }
    Tables tables;
    if (!readIconv(tables))
        return 1;
    return writeIfChanged(argv[1], sourceText(tables)) ? 0 : 1;
}
