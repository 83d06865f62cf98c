#pragma once

#include <cstdint>
#include <span>

// What glibc's iconv("CP932") makes of code page 932, compiled into the program so that the
// editor reads and writes the files alike wherever it runs, glibc or not. The data stands in
// cp932_tables.cpp, written by tools/generate_cp932_tables.cpp (which includes this header, so
// the two cannot disagree on the shapes) and committed; cp932.cpp fills its tables from it and
// adds what the platform maps beyond glibc. Plain C++ only: the generator does not link Qt.
namespace data::cp932tables {

constexpr bool isLeadByte(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool isTrailByte(unsigned b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
inline constexpr unsigned kFirstTrailByte = 0x40;
inline constexpr unsigned kLastTrailByte = 0xFC;
// 0x7F is no trail byte; its place in a row is always empty.
inline constexpr unsigned kRowSize = kLastTrailByte - kFirstTrailByte + 1;

// The bytes first to last, none of them a lead byte, read on their own as unit, unit + 1, ...
struct ByteRun {
    unsigned char first;
    unsigned char last;
    char16_t unit;
};

// What each pair of one lead byte reads as, by trail byte from kFirstTrailByte on; 0 where iconv
// reads none.
struct PairRow {
    unsigned char lead;
    char16_t units[kRowSize];
};

// A character iconv writes as bytes that read back as another character; `code` is a single byte
// (below 0x100) or a pair, lead byte first.
struct OneWayUnit {
    char16_t unit;
    std::uint16_t code;
};

// Every byte iconv reads on its own, in ascending runs; a byte in none of them it refuses.
std::span<const ByteRun> byteRuns();
// The lead bytes with at least one pair, ascending.
std::span<const PairRow> pairRows();
// The pairs iconv reads but writes back as other bytes (duplicate forms), ascending.
std::span<const std::uint16_t> pairsWrittenBackDifferently();
// Every character iconv writes that none of the bytes it reads and writes back alike reads as,
// ascending.
std::span<const OneWayUnit> oneWayUnits();

} // namespace data::cp932tables
