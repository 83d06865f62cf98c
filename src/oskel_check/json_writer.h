#pragma once

#include "oskel_check/finding_writer.h"

namespace oskelcheck {

// One JSON object: the tool and its version, the files read and the findings, each with its
// file, line, column, end column (just after what it names), severity, kind and message; then
// the notes folded, by kind. A finding to a line, so that a diff of two runs reads well.
class JsonWriter : public FindingWriter {
public:
    explicit JsonWriter(const RunFacts& facts);

    void begin() override;
    void write(const check::Finding& finding) override;
    void end(const FindingFilter& filter) override;

private:
    QString m_file;
    bool m_first = true;
};

} // namespace oskelcheck
