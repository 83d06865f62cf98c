#include "qtui/findings_window.h"

#include "qtui/dialog_places.h"
#include "qtui/findings_model.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/text_check.h"

#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

constexpr QSize kPreferredSize(640, 320);
// The list is still of use this small: a few rows of findings and their texts.
constexpr QSize kLeastSize(360, 150);

const QString kChanged = u"検査の後で本文が変更されています。再検査して下さい"_s;

} // namespace

QString severityText(check::Severity severity)
{
    switch (severity) {
    case check::Severity::Error:
        return u"エラー"_s;
    case check::Severity::Warning:
        return u"警告"_s;
    case check::Severity::Note:
        break;
    }
    return u"情報"_s;
}

FindingsWindow::FindingsWindow(TextCheck& check, ScintillaOriginalArea& area, QWidget* parent)
    : QDialog(parent), m_check(check), m_area(area), m_model(new FindingsModel(this))
{
    setObjectName(u"FindingsWindow"_s);
    setWindowTitle(u"検査結果"_s);
    setModal(false);
    resize(kPreferredSize);

    m_list = new QTreeView(this);
    m_list->setObjectName(u"findings"_s);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setModel(m_model);
    m_list->header()->setStretchLastSection(true);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(FindingsModel::KindColumn, Qt::AscendingOrder);
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex& index) {
        m_fresh = false;
        jumpTo(index.row());
    });
    // A row the user moves to is where F8 goes on from.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_fresh = false; });

    m_state = new QLabel(this);
    m_state->setObjectName(u"state"_s);
    m_again = new QPushButton(u"再検査"_s, this);
    m_again->setObjectName(u"again"_s);
    m_again->setAutoDefault(false);
    connect(m_again, &QPushButton::clicked, this, &FindingsWindow::checkText);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_state, 1);
    bottom->addWidget(m_again);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    connect(&m_area, &ui::OriginalArea::textChanged, this, [this] {
        m_changed = true;
        // Where the text is checked as the user types, the list follows by itself.
        if (!m_asked && !m_check.isLive())
            m_state->setText(kChanged);
    });
    connect(&m_check, &TextCheck::replacing, this, [this] {
        if (isVisible() && !m_asked)
            keepCurrentRow();
    });
    connect(&m_check, &TextCheck::checked, this, [this] {
        if (m_asked || isVisible())
            showFindings();
    });
}

void FindingsWindow::checkText()
{
    m_asked = true;
    m_kept = {};
    m_state->setText(u"検査中です…"_s);
    m_again->setEnabled(false);
    m_check.checkNow();
}

int FindingsWindow::currentRow() const
{
    return m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
}

void FindingsWindow::setCurrentRow(int row)
{
    m_list->setCurrentIndex(m_model->index(row, FindingsModel::LineColumn));
}

// Before the findings are replaced: the finding of the row the user stands on, and where its
// text is now.
void FindingsWindow::keepCurrentRow()
{
    const int row = currentRow();
    const int index = m_model->findingOf(row);
    if (index < 0) {
        m_kept = {};
        return;
    }
    m_kept = {m_model->findings()[index], m_check.where(index), row};
}

int FindingsWindow::keptRow() const
{
    if (m_kept.row < 0)
        return -1;
    const QList<check::Finding>& findings = m_model->findings();
    const auto same = [&](int index) {
        const check::Finding& f = findings[index];
        return f.kind == m_kept.finding.kind && f.subject() == m_kept.finding.subject() &&
               f.other() == m_kept.finding.other();
    };
    // The same finding of the same text; failing that, of the same line (its text was typed
    // in); else the row that stood there.
    const QsciScintilla* editor = m_area.editor();
    const long keptLine =
        m_kept.place.isValid()
            ? editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION,
                                    static_cast<unsigned long>(m_kept.place.start))
            : -1;
    int onLine = -1;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const int index = m_model->findingOf(row);
        if (!same(index))
            continue;
        if (m_kept.place.isValid() && m_check.where(index) == m_kept.place)
            return row;
        if (onLine < 0 && findings[index].line - 1 == keptLine)
            onLine = row;
    }
    if (onLine >= 0)
        return onLine;
    return qMin(m_kept.row, rows - 1);
}

void FindingsWindow::showFindings()
{
    const bool asked = std::exchange(m_asked, false);
    const QList<check::Finding>& findings = m_check.findings();
    m_changed = false;
    m_again->setEnabled(true);
    m_model->setFindings(findings);
    m_list->resizeColumnToContents(FindingsModel::LineColumn);
    m_list->resizeColumnToContents(FindingsModel::KindColumn);
    // After a check the user asked for, from the top; after one as the user types, where the
    // user stood, unless nothing was gone to yet.
    const bool fresh = asked || m_fresh;
    const int current = fresh ? 0 : keptRow();
    m_kept = {};
    if (current >= 0 && current < m_model->rowCount())
        setCurrentRow(current);
    m_fresh = fresh;

    const check::Counts counts = check::countFindings(findings);
    setWindowTitle(u"検査結果 - "_s + check::formatCounts(counts));
    m_state->setText(findings.isEmpty() ? u"何も見つかりませんでした"_s : QString());
    if (asked) {
        const bool opening = !isVisible();
        // At its own size again where a small screen's room made it smaller last time.
        if (opening)
            resize(kPreferredSize);
        QDialog::show();
        // Beside the main window, or at least beside the original area, so that the text it
        // points into stays in sight; made smaller where only that fits.
        if (opening)
            if (const QWidget* main = parentWidget())
                placeBeside(this, {main->frameGeometry(), onScreen(m_area.editor())}, kLeastSize);
        raise();
    }
    emit checked();
}

void FindingsWindow::step(int direction)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const int current = currentRow();
    int next = current < 0 || m_fresh ? (direction > 0 ? 0 : count - 1)
                                      : (current + direction + count) % count;
    // Past the findings whose text is gone; where every one is, the last row tried.
    for (int tried = 1; tried < count && !m_check.where(m_model->findingOf(next)).isValid();
         ++tried)
        next = (next + direction + count) % count;
    setCurrentRow(next);
    m_fresh = false;
    jumpTo(next);
}

bool FindingsWindow::jumpTo(int row)
{
    const int index = m_model->findingOf(row);
    if (index < 0)
        return false;
    const ui::Utf8Range place = m_check.where(index);
    // The main window comes forward with the keys in the area, at the finding.
    if (QWidget* main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
    m_area.setFocus();
    if (!place.isValid()) {
        // Its text was deleted: the line it stood on is all there is to go to.
        m_area.goToLine(m_model->findings()[index].line - 1);
        return false;
    }
    m_area.showUtf8(place);
    return true;
}

} // namespace qtui
