#pragma once

#include "check/finding.h"

#include <QStringList>

#include <array>

namespace oskelcheck {

// Which findings the command line writes: those at least as severe as asked for, and of each
// kind of note only the first hundred unless all are asked for. A large database gives tens of
// thousands of notes of one kind (blocks of items that no item file holds), which would bury
// its few errors.
class FindingFilter {
public:
    static constexpr int kNotesShown = 100;

    FindingFilter(check::Severity least, bool all) : m_least(least), m_all(all) {}

    // Whether `finding` is written; counts it either way.
    bool shows(const check::Finding& finding);
    // How many findings were not written, left out by severity or folded.
    int leftOut() const { return m_leftOut; }
    // For each kind of note with findings folded, in the order of the kinds, the line that says
    // how many ("note: unknown-item: …"), without the file name.
    QStringList foldedLines(check::Language language) const;

    struct Folded {
        check::Kind kind;
        int count;
    };
    // The same, as kinds and counts.
    QList<Folded> folded() const;
    // What the line of `count` folded notes says after its kind.
    static QString foldedMessage(int count, check::Language language);

private:
    check::Severity m_least;
    bool m_all;
    int m_leftOut = 0;
    std::array<int, int(check::Kind::SecondCode) + 1> m_found{};
};

} // namespace oskelcheck
