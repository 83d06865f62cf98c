#pragma once

#include "oskel_check/finding_writer.h"

namespace oskelcheck {

// GitHub Actions' workflow commands, one line per finding, which the run's page and the pull
// request show beside the line: "::error file=data/special_db.txt,line=3,col=2,title=KIND::…"
// (warnings ::warning, notes ::notice), and a ::notice for each kind of folded notes.
class GithubWriter : public FindingWriter {
public:
    explicit GithubWriter(const RunFacts& facts);

    void begin() override {}
    void write(const check::Finding& finding) override;
    void end(const FindingFilter& filter) override;

private:
    void command(check::Kind kind, QStringView properties, QStringView message);

    QString m_file;
};

} // namespace oskelcheck
