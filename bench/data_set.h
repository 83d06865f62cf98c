#pragma once

#include <QString>

#include <optional>

namespace bench {

// A made-up, valid set of the five data files at one scale, all in code page 932: item blocks
// with Japanese comment lines in special_db.txt, the three item files and a skill table.
// The database's last block belongs to the last item of the item list, and the first item of
// the list has no block, so that one locate runs to the end of the text and one finds nothing.
struct DataSet {
    QString name;
    int blocks = 0;
    int consumeItems = 0;
    int dropItems = 0;
    int equipItems = 0;
    int skills = 0;
    // When set, the database ends in one line of about this many bytes: blocks of the same kind
    // run together, their line ends lost, their comments holding the symbols, numbers and signs
    // that hand-written comments hold.
    qsizetype longLineBytes = 0;

    // 2,000 blocks (about 250 KB), 2,000 items, 1,000 skills.
    static DataSet typical();
    // 60,000 blocks (about 7.5 MB, 360,000 lines), the item files at capacity, 20,000 skills.
    static DataSet large();
    // The smallest folder the editor starts on: one block, one item with a block and one
    // without, one skill. What a start-up costs here is the fixed cost of the toolkit.
    static DataSet nearlyEmpty();
    // The database at `factor` times 7,500 blocks beside the nearly empty item files and skill
    // table, so that only the database grows along the series.
    static DataSet growth(int factor);

    // The nearly empty item files beside a database of 2,000 blocks that ends in a line of 1 MB,
    // and beside a database that is one line of 32 MB.
    static DataSet longLine();
    static DataSet oneLine();

    // "typical", "large", "empty", "growthN", "longline" or "oneline".
    static std::optional<DataSet> named(const QString& name);

    int items() const { return consumeItems + dropItems + equipItems; }

    // Writes the five files into `dir` (made if missing); false when a file cannot be written.
    bool write(const QString& dir) const;
};

} // namespace bench
