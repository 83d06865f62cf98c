#pragma once

#include "check/finding.h"
#include "oskel_check/finding_filter.h"
#include "oskel_check/line_finder.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace oskelcheck {

// How the findings are written: lines for a person (as compilers write them), or what a CI
// system reads.
enum class Format { Text, Json, Sarif, Github };

// The format of `--format=NAME`, by the word the help lists.
std::optional<Format> formatNamed(QStringView name);

// What every format says of the run besides its findings.
struct RunFacts {
    check::Language language = check::Language::Japanese;
    // The folder as it was typed (empty for the current folder), and where it is.
    QString folderArgument;
    QString folder;
    // The database's text as it was checked (UTF-8), for where on its line a finding ends.
    QByteArrayView text;
};

// Writes the findings of one run as they come, one at a time, so that the output of a database
// with a million findings is never held whole: begin(), write() for each finding shown, end().
class FindingWriter {
public:
    static std::unique_ptr<FindingWriter> make(Format format, const RunFacts& facts);
    virtual ~FindingWriter() = default;
    FindingWriter(const FindingWriter&) = delete;
    FindingWriter& operator=(const FindingWriter&) = delete;

    // Before the first finding.
    virtual void begin() = 0;
    virtual void write(const check::Finding& finding) = 0;
    // After the last one: what `filter` folded, and everything still held goes out.
    virtual void end(const FindingFilter& filter) = 0;

protected:
    enum class Reader { Person, Program };
    FindingWriter(const RunFacts& facts, Reader reader);

    const RunFacts& facts() const { return m_facts; }
    // "1.2.0.7", the program's file version.
    static QString toolVersion();
    // The files read, in the order the editor's start-up reads them: the database first.
    static QStringList filesRead();
    // The file named as the folder was typed (see shownPath()).
    QString shown(const QString& fileName) const;
    // The column just after what the finding names on its line.
    int endColumn(const check::Finding& finding);

    // The output so far; written out once it is long, and at flush().
    QString& out() { return m_out; }
    void flushIfLong();
    void flush();

private:
    RunFacts m_facts;
    Reader m_reader;
    LineFinder m_lines;
    QString m_out;
};

} // namespace oskelcheck
