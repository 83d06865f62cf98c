#pragma once

#include "oskel_check/finding_writer.h"

namespace oskelcheck {

// One line per finding as compilers write them, after the file's name:
// "data/special_db.txt:3:2: error: missing-return: …", and one line per kind of folded notes.
class TextWriter : public FindingWriter {
public:
    explicit TextWriter(const RunFacts& facts);

    void begin() override {}
    void write(const check::Finding& finding) override;
    void end(const FindingFilter& filter) override;

private:
    QString m_prefix;
};

} // namespace oskelcheck
