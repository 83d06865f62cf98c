// What the user sees of the pickers and lists, read back from the pixels the style draws: the
// messages point at controls by these colours, so a style that draws a control from the system
// theme instead of its palette (Windows' own does, for a closed combo box) points at nothing.
// The same cases run under Wine on Qt's Windows platform.

#include "support/test_registry.h"

#include "qtui/choice_list_widget.h"
#include "qtui/main_window.h"
#include "ui/dazezer_av.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

int distance(QRgb a, QColor b)
{
    const int red = qRed(a) - b.red();
    const int green = qGreen(a) - b.green();
    const int blue = qBlue(a) - b.blue();
    return red * red + green * green + blue * blue;
}

// The share of the pixels of `area` that are nearer to `colour` than to any of `others` and to
// the colours a themed control is drawn in (white, the button face, the disabled grey). A style
// shades a colour (Fusion draws a picker with a gradient of it), so the pixels are not the
// layout's colour exactly; they are still nearer to it than to anything else.
double shareOf(const QImage& image, const QRect& area, QColor colour, QList<QColor> others = {})
{
    others << QColor(255, 255, 255) << QColor(240, 240, 240) << QColor(204, 204, 204);
    int hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int own = distance(pixel, colour);
            hits += std::all_of(others.cbegin(), others.cend(),
                                [&](QColor other) { return own < distance(pixel, other); });
        }
    return double(hits) / double(area.width() * area.height());
}

QImage drawn(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString rgbText(QRgb colour)
{
    return u"RGB(%1,%2,%3)"_s.arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// What the design's colours become on the screen, in one strip of a control's face (a closed
// picker left of its arrow, a row of a list): every pixel is the design's background exactly,
// but for one run across the strip no wider than the text it holds, which has pixels of the
// design's text colour exactly (`text`, when it is valid), so that the two read with the contrast
// of the design's pair. Empty when it is so; else what is wrong, with the first pixel that shows
// it.
QString offTheDesign(const QImage& image, const QRect& strip, QColor background, QColor text,
                     int textWidth)
{
    int left = strip.right() + 1;
    int right = strip.left() - 1;
    int inTextColour = 0;
    QString first;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel == (background.rgb() & 0xFFFFFF))
                continue;
            inTextColour += pixel == (text.rgb() & 0xFFFFFF);
            left = std::min(left, x);
            right = std::max(right, x);
            if (first.isEmpty())
                first = u"%1 at %2,%3"_s.arg(rgbText(pixel)).arg(x).arg(y);
        }
    if (right - left + 1 > textWidth + 4)
        return u"%1 px of %2 not %3 (a text of %4 px), first %5"_s.arg(right - left + 1)
            .arg(strip.width())
            .arg(rgbText(background.rgb()))
            .arg(textWidth)
            .arg(first);
    if (textWidth > 0 && text.isValid() && inTextColour == 0)
        return u"no pixel of the text in %1"_s.arg(rgbText(text.rgb()));
    return QString();
}

// Rows of the kind the effect pickers hold; the longest is longer than any picker is wide.
const QStringList& pickerRows()
{
    static const QStringList rows = [] {
        QStringList list{u"取消"_s, u"ＳＴＲ"_s,
                         u"対属性追加ダメージ増加力（％）・無属性から念属性まで"_s};
        for (int i = list.size(); i < 17; ++i)
            list << u"効果 %1"_s.arg(i);
        return list;
    }();
    return rows;
}

} // namespace

class PickerColoursTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<ui::DazezerAv>();
        m_window = std::make_unique<qtui::MainWindow>(*m_form);
    }
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
    }

    void closedPickerShowsItsColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("chosen");

        const QColor yellow(255, 255, 128);
        const QColor green(0, 192, 0);
        const QColor darkRed(192, 0, 0);
        struct Picker {
            QString name;
            QColor background;
            QColor text;
        };
        std::vector<Picker> pickers{{u"Combo2A"_s, yellow, QColor(0, 0, 255)},
                                    {u"Combo2A_SEL"_s, green, Qt::black},
                                    {u"Combo2B_SEL"_s, green, Qt::black}};
        for (const char* set : {"2A", "2B"})
            for (const char* table :
                 {"EP", "TG", "HL", "BA", "RA", "ST", "SC", "DR", "ETC", "SKILL"})
                pickers.push_back(
                    {u"Combo%1_%2"_s.arg(QLatin1StringView(set), QLatin1StringView(table)), darkRed,
                     yellow});
        for (const Picker& picker : pickers)
            for (const bool enabled : {true, false})
                for (const bool chosen : {false, true})
                    QTest::addRow("%s %s %s", qPrintable(picker.name),
                                  enabled ? "enabled" : "disabled", chosen ? "chosen" : "empty")
                        << picker.name << picker.background << picker.text << enabled << chosen;
    }
    void closedPickerShowsItsColours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(bool, enabled);
        QFETCH(bool, chosen);

        QComboBox* combo = shownPicker(name, enabled, chosen);
        QVERIFY(combo);
        const QImage image = drawn(combo);
        // Inside the frame, left of the arrow: the field that holds the chosen row's text.
        const QRect field(3, 3, image.width() - 24, image.height() - 6);
        const double share = shareOf(image, field, background, {text});
        QVERIFY2(share > 0.4, qPrintable(u"%1 of the field in the picker's colour"_s.arg(share)));
        // The text of an enabled picker is drawn in its colour; a disabled one's stays grey.
        if (chosen && enabled)
            QVERIFY2(shareOf(image, field, text, {background}) > 0.02,
                     "the chosen row's text is not in its colour");
    }

    // The face of a closed picker in the design's colours exactly: no tint of the style's over
    // its background, whatever its state, and its text at the contrast of the design's pair.
    void closedPickerFaceIsTheDesignsColour_data() { closedPickerShowsItsColours_data(); }
    void closedPickerFaceIsTheDesignsColour()
    {
        QFETCH(QString, name);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(bool, enabled);
        QFETCH(bool, chosen);

        QComboBox* combo = shownPicker(name, enabled, chosen);
        QVERIFY(combo);
        const QImage image = drawn(combo);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.frame = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxArrow, combo);
        // Inside the frame and its rounded corners, left of the arrow.
        QRect face = image.rect().adjusted(2, 2, -2, -2);
        face.setRight(arrow.left() - 1);
        const int textWidth =
            chosen ? combo->fontMetrics().horizontalAdvance(pickerRows().at(1)) : 0;
        // A disabled picker's text is the system's grey, whatever the design's colour.
        const QString wrong =
            offTheDesign(image, face, background, enabled ? text : QColor(), textWidth);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The open list of a picker, and the item list, in the design's colours too: every row but
    // the highlighted one, and the list below its rows.
    void openListsAreTheDesignsColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("Combo2A") << u"Combo2A"_s << QColor(255, 255, 128) << QColor(0, 0, 255);
        QTest::newRow("Combo2A_SEL") << u"Combo2A_SEL"_s << QColor(0, 192, 0) << QColor(Qt::black);
        QTest::newRow("Combo2B_BA")
            << u"Combo2B_BA"_s << QColor(192, 0, 0) << QColor(255, 255, 128);
        QTest::newRow("List1A") << u"List1A"_s << QColor(0, 0, 255) << QColor(255, 255, 128);
    }
    void openListsAreTheDesignsColour()
    {
        QFETCH(QString, name);
        QFETCH(QColor, background);
        QFETCH(QColor, text);

        auto* control = m_form->find<ui::ListControl>(name);
        QVERIFY(control);
        // Few enough rows for the item list to show empty space below them.
        const QStringList rows = pickerRows().first(5);
        for (const QString& row : rows)
            control->addRow(row);
        control->setVisible(true);
        control->setEnabled(true);
        control->setSelectedRow(1);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        QAbstractItemView* view = nullptr;
        auto* combo = qobject_cast<QComboBox*>(m_window->widgetFor(name));
        const auto closePopup = qScopeGuard([combo] {
            if (combo)
                combo->hidePopup();
        });
        if (combo) {
            combo->showPopup();
            view = combo->view();
            QTRY_VERIFY(view->isVisible());
        } else {
            view = qobject_cast<QAbstractItemView*>(m_window->widgetFor(name));
        }
        QVERIFY(view);
        const QImage image = drawn(view->viewport());
        int below = 0;
        for (int row = 0; row < rows.size(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QRect rect = view->visualRect(index).intersected(image.rect());
            below = std::max(below, rect.bottom() + 1);
            if (rect.isEmpty() || view->selectionModel()->isSelected(index))
                continue;
            const int textWidth = view->fontMetrics().horizontalAdvance(rows.at(row));
            const QString wrong = offTheDesign(image, rect, background, text, textWidth);
            QVERIFY2(wrong.isEmpty(), qPrintable(u"row %1: %2"_s.arg(row).arg(wrong)));
        }
        if (below < image.height()) {
            const QRect empty(0, below, image.width(), image.height() - below);
            const QString wrong = offTheDesign(image, empty, background, text, 0);
            QVERIFY2(wrong.isEmpty(), qPrintable(u"below the rows: %1"_s.arg(wrong)));
        }
    }

    void openPickerShowsEveryRowWhole()
    {
        auto* control = m_form->find<ui::ListControl>(u"Combo2A_BA"_s);
        for (const QString& row : pickerRows())
            control->addRow(row);
        control->setVisible(true);
        control->setEnabled(true);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        auto* combo = qobject_cast<QComboBox*>(m_window->widgetFor(u"Combo2A_BA"_s));
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QTRY_VERIFY(view->isVisible());
        const auto closePopup = qScopeGuard([combo] { combo->hidePopup(); });

        const int longest = combo->fontMetrics().horizontalAdvance(pickerRows().at(2));
        QVERIFY2(
            view->viewport()->width() > longest,
            qPrintable(u"%1 px for a row of %2 px"_s.arg(view->viewport()->width()).arg(longest)));
        const QRect last = view->visualRect(view->model()->index(pickerRows().size() - 1, 0));
        QVERIFY2(last.top() >= 0 && last.bottom() < view->viewport()->height(),
                 qPrintable(u"the last row at %1, the list %2 px high"_s.arg(last.top())
                                .arg(view->viewport()->height())));
        QVERIFY(!view->verticalScrollBar()->isVisible());
    }

    // The item list's chosen row in the highlight colour, also while another window is the
    // active one and the list has lost its focus.
    void chosenRowStaysVisibleWithoutFocus()
    {
        auto* control = m_form->find<ui::ListControl>(u"List1A"_s);
        for (const QString& row : pickerRows())
            control->addRow(row);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* list = qobject_cast<qtui::ChoiceListWidget*>(m_window->widgetFor(u"List1A"_s));
        QVERIFY(list);
        control->setSelectedRow(1);
        const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);

        QWidget elsewhere;
        elsewhere.setWindowTitle(u"他の窓"_s);
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        QVERIFY(!list->hasFocus());

        const QImage image = drawn(list->viewport());
        const QRect row = list->visualRowRect(1).intersected(image.rect());
        QVERIFY(!row.isEmpty());
        const double share =
            shareOf(image, row, highlight, {list->palette().color(QPalette::Base)});
        QVERIFY2(share > 0.5, qPrintable(u"%1 of the chosen row in the highlight"_s.arg(share)));
    }

private:
    // The picker `name` filled with the rows, shown in the window as the state asks, with the
    // second row chosen if `chosen`; nothing if it cannot be.
    QComboBox* shownPicker(const QString& name, bool enabled, bool chosen)
    {
        auto* control = m_form->find<ui::ListControl>(name);
        if (!control)
            return nullptr;
        for (const QString& row : pickerRows())
            control->addRow(row);
        control->setVisible(true);
        control->setEnabled(enabled);
        if (chosen)
            control->setSelectedRow(1); // "ＳＴＲ"
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return qobject_cast<QComboBox*>(m_window->widgetFor(name));
    }

    std::unique_ptr<ui::DazezerAv> m_form;
    std::unique_ptr<qtui::MainWindow> m_window;
};

EDITOR_TEST(PickerColoursTest)
#include "tst_picker_colours.moc"
