#pragma once

#include "oskel_check/finding_writer.h"

namespace oskelcheck {

// A SARIF 2.1.0 log of one run, as code-scanning pages read it: the tool with a rule for each
// kind (its id the kind's word, its description in the messages' language, and in the other one
// as the run's translation), the files read, and a result for each finding with its rule, level,
// message and region (columns in UTF-16 units, as the check counts them). Folded notes are the
// run's notifications.
class SarifWriter : public FindingWriter {
public:
    explicit SarifWriter(const RunFacts& facts);

    void begin() override;
    void write(const check::Finding& finding) override;
    void end(const FindingFilter& filter) override;

    // A file's artifact location: relative to where the check ran when its folder was typed so
    // (as the repository names it), a file: URI otherwise.
    static QString fileUri(const QString& folderArgument, const QString& folder,
                           const QString& fileName);

private:
    void appendRules(check::Language language, bool translation);

    QString m_databaseUri;
    bool m_first = true;
};

} // namespace oskelcheck
