#include "qtui/findings_window.h"

#include "check/finding_extent.h"
#include "qtui/dialog_places.h"
#include "qtui/finding_places.h"
#include "qtui/scintilla_original_area.h"
#include "script/line_form.h"
#include "ui/list_control.h"

#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

enum Column { LineColumn, KindColumn, MessageColumn };

constexpr QSize kPreferredSize(640, 320);
// The list is still of use this small: a few rows of findings and their texts.
constexpr QSize kLeastSize(360, 150);

const QString kChanged = u"検査の後で本文が変更されています。再検査して下さい"_s;

// What a row sorts by, in each column: the line as a number, the severity and then the line,
// the text.
constexpr int kSortRole = Qt::UserRole;
// The finding's number in the check's order, which names its place.
constexpr int kPlaceRole = Qt::UserRole + 1;

int placeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(LineColumn, kPlaceRole).toInt() : -1;
}

class FindingItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : KindColumn;
        return data(column, kSortRole).toULongLong() <
                   other.data(column, kSortRole).toULongLong() ||
               (column == MessageColumn && text(column) < other.text(column));
    }
};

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

} // namespace

FindingsWindow::FindingsWindow(ScintillaOriginalArea& area, const ui::ListControl& itemHeaders,
                               QWidget* parent)
    : QDialog(parent), m_area(area), m_places(new FindingPlaces(area.editor())),
      m_itemHeaders(itemHeaders), m_vocabulary{script::eventNames(), script::lineFirstWords()}
{
    setObjectName(u"FindingsWindow"_s);
    setWindowTitle(u"検査結果"_s);
    setModal(false);
    resize(kPreferredSize);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"findings"_s);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({u"行"_s, u"種類"_s, u"内容"_s});
    m_list->header()->setStretchLastSection(true);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(KindColumn, Qt::AscendingOrder);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        m_fresh = false;
        jumpTo(item);
    });
    // A row the user moves to is where F8 goes on from.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { m_fresh = false; });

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
        if (!m_checking)
            m_state->setText(kChanged);
    });
}

FindingsWindow::~FindingsWindow()
{
    if (m_worker.joinable())
        m_worker.join();
}

void FindingsWindow::checkText()
{
    // The copy is the worker's own: the area's buffer changes under the user's typing.
    const QByteArray shown = m_area.utf8Text();
    QByteArray text(shown.constData(), shown.size());
    m_changed = false;
    // A check still running is waited for: it takes a few dozen milliseconds even on a large
    // database, and what it finds is dropped.
    if (m_worker.joinable())
        m_worker.join();
    const int generation = ++m_generation;
    m_checking = true;
    m_state->setText(u"検査中です…"_s);
    m_again->setEnabled(false);
    m_worker = std::thread([this, text = std::move(text), headers = m_itemHeaders.rows(),
                            vocabulary = m_vocabulary, generation] {
        QList<check::Finding> findings = check::checkDatabase(text, vocabulary, headers);
        // Delivered on the window's thread; dropped with the window if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, findings = std::move(findings), generation] {
                if (generation == m_generation)
                    showFindings(findings);
            },
            Qt::QueuedConnection);
    });
}

void FindingsWindow::showFindings(const QList<check::Finding>& findings)
{
    m_checking = false;
    m_again->setEnabled(true);
    m_list->setSortingEnabled(false);
    m_list->clear();
    markPlaces(findings);
    QList<QTreeWidgetItem*> items;
    items.reserve(findings.size());
    for (const check::Finding& f : findings) {
        const check::Severity severity = check::severityOf(f.kind);
        auto* item =
            new FindingItem({QString::number(f.line), severityText(severity), check::message(f)});
        const quint64 line = quint64(f.line);
        item->setData(LineColumn, kSortRole, line);
        item->setData(KindColumn, kSortRole, quint64(severity) << 32 | line);
        item->setData(MessageColumn, kSortRole, 0);
        item->setData(LineColumn, kPlaceRole, int(items.size()));
        item->setTextAlignment(LineColumn, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_list->setSortingEnabled(true);
    m_list->resizeColumnToContents(LineColumn);
    m_list->resizeColumnToContents(KindColumn);
    if (!items.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_fresh = true;

    const check::Counts counts = check::countFindings(findings);
    setWindowTitle(u"検査結果 - "_s + check::formatCounts(counts));
    m_state->setText(m_changed            ? kChanged
                     : findings.isEmpty() ? u"何も見つかりませんでした"_s
                                          : QString());
    const bool opening = !isVisible();
    // At its own size again where a small screen's room made it smaller last time.
    if (opening)
        resize(kPreferredSize);
    QDialog::show();
    // Beside the main window, or at least beside the original area, so that the text it points
    // into stays in sight; made smaller where only that fits.
    if (opening)
        if (const QWidget* main = parentWidget())
            placeBeside(this, {main->frameGeometry(), onScreen(m_area.editor())}, kLeastSize);
    raise();
    emit checked();
}

void FindingsWindow::step(int direction)
{
    const int count = m_list->topLevelItemCount();
    if (count == 0)
        return;
    const int current = m_list->indexOfTopLevelItem(m_list->currentItem());
    int next = current < 0 || m_fresh ? (direction > 0 ? 0 : count - 1)
                                      : (current + direction + count) % count;
    // Past the findings whose text is gone; where every one is, the last row tried.
    for (int tried = 1;
         tried < count && !m_places->where(placeOf(m_list->topLevelItem(next))).isValid(); ++tried)
        next = (next + direction + count) % count;
    m_list->setCurrentItem(m_list->topLevelItem(next));
    m_fresh = false;
    jumpTo(m_list->topLevelItem(next));
}

// From the text as it is now: an edit during the check moved nothing yet, and at worst a
// finding marks a little beside what it named.
void FindingsWindow::markPlaces(const QList<check::Finding>& findings)
{
    QsciScintilla* editor = m_area.editor();
    const QByteArrayView text = QByteArrayView(m_area.utf8Text());
    const long lines = editor->SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    QList<ui::Utf8Range> ranges;
    ranges.reserve(findings.size());
    for (const check::Finding& f : findings) {
        const auto line = static_cast<unsigned long>(f.line - 1);
        if (f.line < 1 || f.line > lines) {
            ranges.append(ui::Utf8Range{});
            continue;
        }
        const long start = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        const long end = editor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
        const check::Extent extent = check::findingExtent(f, text.sliced(start, end - start));
        ranges.append(ui::Utf8Range{start + extent.start, start + extent.end});
    }
    m_places->mark(ranges);
}

bool FindingsWindow::jumpTo(const QTreeWidgetItem* item)
{
    if (!item)
        return false;
    const ui::Utf8Range place = m_places->where(placeOf(item));
    // The main window comes forward with the keys in the area, at the finding.
    if (QWidget* main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
    m_area.setFocus();
    if (!place.isValid()) {
        // Its text was deleted: the line it stood on is all there is to go to.
        m_area.goToLine(int(item->data(LineColumn, kSortRole).toULongLong()) - 1);
        return false;
    }
    m_area.showUtf8(place);
    return true;
}

} // namespace qtui
