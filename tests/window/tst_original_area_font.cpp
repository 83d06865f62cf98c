// The original area in the window's own face, whatever the system calls that face. On a
// Japanese system Windows and fontconfig name it in Japanese ("IPA Pゴシック", "ＭＳ Ｐゴシック"),
// and a name that does not reach Scintilla whole leaves it some other face: Latin letters in
// serif, taller lines, fewer of them to a page. Under Wine this class runs once more in a
// Japanese prefix (code page 932), where the window's face is reported by its Japanese name.

#include "support/test_registry.h"

#include "qtui/main_window.h"
#include "qtui/window_layout.h"
#include "ui/dazezer_av.h"

#include <QFontInfo>
#include <QLocale>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

using namespace qtui;
using Sci = QsciScintillaBase;

namespace {

// A page of the original area at the design size, in the window's face, as Linux shows it.
constexpr long kLinesPerPage = 15;

// The family a Scintilla style holds, read back as QScintilla's own readers read it.
QString styleFamily(QsciScintilla* area, int style)
{
    const long length =
        area->SendScintilla(Sci::SCI_STYLEGETFONT, style, static_cast<const char*>(nullptr));
    QByteArray name(length, '\0');
    area->SendScintilla(Sci::SCI_STYLEGETFONT, style, name.data());
    return QString::fromUtf8(name);
}

// A line's height as Scintilla lays the face out: its ascent and descent, each rounded.
int lineHeightOf(const QFont& font, QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    return int(std::lround(metrics.ascent()) + std::lround(metrics.descent()));
}

} // namespace

class OriginalAreaFontTest : public QObject {
    Q_OBJECT

private slots:
    // Every name of the window's face, Latin or Japanese, gives the same lines; a serif face
    // matched in its place would not.
    void aFaceNamedInJapaneseReachesScintilla_data()
    {
        QTest::addColumn<QString>("family");
        const QString face = QFontInfo(layoutFont(9)).family();
        QTest::newRow("as the system reports the window's face") << face;
        // fontconfig knows both names of the IPA face; Windows only the one of its language.
        for (const QString& name : {u"IPA Pゴシック"_s, u"IPAPGothic"_s}) {
            QFont named = layoutFont(9);
            named.setFamily(name);
            if (name != face && QFontInfo(named).family() == face)
                QTest::newRow(name.toUtf8().constData()) << name;
        }
    }
    void aFaceNamedInJapaneseReachesScintilla()
    {
        QFETCH(QString, family);
        QsciScintilla area;
        area.resize(400, 200);
        QFont font = layoutFont(9);
        font.setFamily(family);
        area.setFont(font);
        QCOMPARE(area.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL),
                 long(lineHeightOf(font, area.viewport())));
        // The letters' own widths, not a stand-in face's.
        const QString word = u"VAR_STRAMOUNT"_s;
        const long width =
            area.SendScintilla(Sci::SCI_TEXTWIDTH, uintptr_t(0), word.toUtf8().constData());
        QCOMPARE(width,
                 long(std::lround(QFontMetricsF(font, area.viewport()).horizontalAdvance(word))));
        for (int style : {0, int(Sci::STYLE_DEFAULT)})
            QCOMPARE(styleFamily(&area, style), family);
    }

    // The window's area at the design size: the layout's face, its lines as high as that face
    // makes them, and as many to a page as on every other system.
    void theWindowsAreaHoldsThePageOfTheLayoutsFace()
    {
        ui::DazezerAv form;
        MainWindow window(form);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QsciScintilla* area = window.originalAreaWidget();
        const LayoutEntry* entry = layoutEntry(u"RichTextBox1"_s);
        QVERIFY(area && entry);
        const QFont layout = layoutFont(entry->points);
        const QString face = QFontInfo(layout).family();
        // On a Japanese system the face goes by its Japanese name, the case this is about.
        if (QLocale::system().language() == QLocale::Japanese)
            QVERIFY2(
                std::any_of(face.cbegin(), face.cend(), [](QChar c) { return c.unicode() > 0xFF; }),
                qUtf8Printable(face));
        const int lineHeight = lineHeightOf(layout, area->viewport());
        const long shownHeight = area->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
        const long lines = area->SendScintilla(Sci::SCI_LINESONSCREEN);
        qInfo("the area: %s as %s, lines of %ld px (the face's: %d), %ld to a page",
              qUtf8Printable(styleFamily(area, Sci::STYLE_DEFAULT)), qUtf8Printable(face),
              shownHeight, lineHeight, lines);
        QCOMPARE(shownHeight, long(lineHeight));
        QCOMPARE(lines, long(area->viewport()->height() / lineHeight));
        QCOMPARE(lines, kLinesPerPage);
        QCOMPARE(styleFamily(area, Sci::STYLE_DEFAULT), face);
        QCOMPARE(styleFamily(area, 0), face);
    }
};

EDITOR_TEST(OriginalAreaFontTest)

#include "tst_original_area_font.moc"
