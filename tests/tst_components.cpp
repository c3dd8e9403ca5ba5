/*
 * Drives the scrolling line, the themes, the message box, an editor's file opening and the
 * calendar's entry tile as real widgets, and checks their state and the pixels they paint. QtTest
 * runs each private slot once per row of its _data function, with init() building a new scrolling
 * line before each run. Tests of late answers first take the reader's key with a HeldRequest, then
 * start the component, then release the request and wait for its answer before checking that
 * nothing changed. The applied theme belongs to the whole application and outlasts a test, so
 * tests that depend on one apply it themselves.
 */
#include "common/inistore.h"
#include "components/dialogframe.h"
#include "components/dialogs.h"
#include "components/entrytile.h"
#include "components/fileopening.h"
#include "components/loadingcover.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "framecheck.h"
#include "model/filereader.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The line as the main screen builds it.
QFont lineFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(35);
    font.setBold(true);
    return font;
}

// Every line under test gets this height, except where a test makes it taller on purpose to force
// a new rendering.
constexpr int LineHeight = 47;
// Negative moves the text up: with -8 the topmost glyph row lies 8 pixels above where offset 0
// puts it.
constexpr int LineOffset = -8;

// Builds 1500 characters with a space at every seventh place (i = 6, 13, ...). The others step by
// 5 through the 64 code points from U+0410, so i = 1 gives U+0415. As 5 and 64 share no factor,
// neighbours differ and the glyphs vary along the whole line, which makes a piece painted at the
// wrong place visible.
QString longCyrillicText()
{
    QString text;
    for (int i = 0; i < 1500; ++i)
        text += QChar(i % 7 == 6 ? 0x0020 : 0x0410 + (i * 5) % 64);
    return text;
}

// Counts exact matches only, so the blended pixels at antialiased glyph edges belong to neither
// the text colour nor the background.
int countPixels(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    // Clipping keeps pixelColor() inside the image. An area wholly outside becomes an empty
    // rectangle, whose bottom lies above its top, and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (image.pixelColor(x, y) == color)
                ++count;
        }
    }
    return count;
}

// Scans from the top one row at a time and returns -1 when no pixel has exactly this colour, so
// callers must check for that before they calculate with the row.
int firstRowWith(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y) {
        if (countPixels(image, QRect(0, y, image.width(), 1), color) > 0)
            return y;
    }
    return -1;
}

// Brings every grab to one format, so that whole images can be compared with each other and with
// an image painted in RGB32 by the test.
QImage grabImage(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor &color)
{
    // Turns a gamma-coded channel from 0 to 1 into linear light; the weights below hold only for
    // linear values.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
}

// Does not depend on the order of its arguments. Equal colours give 1, and black with white gives
// (1 + 0.05) / (0 + 0.05) = 21.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The side of the scale a theme's window colour must fall on; themeTone() holds the limits for
// both.
enum class Tone { Dark, Light };

using Snapshot = std::shared_ptr<const IniSnapshot>;

// A request to the reader held until released: a file on a share that stopped answering.
// Requests under the same key join it, so they wait as well.
template<typename T>
class HeldRequest
{
public:
    // Must be built before the component under test asks for the same key, as only a later request
    // joins this one and waits with it. The member initialisers have run by the time the body
    // does, so m_gate is ready though it is not in the list.
    HeldRequest(const QString &key, std::function<T()> work) : m_key(key)
    {
        // The answer goes to an empty callback: this request only occupies the key. The work holds
        // its own reference to the gate, so the semaphore lives as long as the work needs it, even
        // after this object is gone.
        FileReader::instance().request<T>(
            key,
            [gate = m_gate, work = std::move(work)] {
                // Blocks the thread that runs the work until release(). This relies on the reader
                // working off the calling thread; otherwise the test could never get as far as
                // releasing it.
                gate->acquire();
                return work();
            },
            nullptr, [](std::optional<T>) {});
    }
    // A failing QVERIFY returns from the test early. Releasing here keeps the work from staying
    // blocked for the tests that follow.
    ~HeldRequest() { release(); }
    HeldRequest(const HeldRequest &) = delete;
    HeldRequest &operator=(const HeldRequest &) = delete;

    // May be called repeatedly: exchange() hands back the old flag, so only the first call adds a
    // permit, and the destructor does nothing after an explicit release.
    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release();
    }
    // Every request joined to it has had its answer.
    bool answered() const { return !FileReader::instance().isPending<T>(m_key); }

private:
    QString m_key;
    // Starts with no permits, so the first acquire() waits.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// The reader's read of an INI file, held.
struct HeldRead : HeldRequest<Snapshot>
{
    // The key must be spelled exactly as the one the reader uses for INI files. With any other key
    // the opening's read would not join this one and would be answered at once. The file itself is
    // read only after the release.
    explicit HeldRead(const QString &path)
        : HeldRequest(QStringLiteral("ini:") + path,
                      [path] { return std::make_shared<const IniSnapshot>(path); })
    { }
};

// An editor in its window with its file opening, and what the opening filled in.
struct OpeningFixture
{
    OpeningFixture()
    {
        window.resize(400, 300);
        editor->setGeometry(10, 10, 300, 200);
        // A child counts as visible only while its window is shown, so covered() could never be
        // true without this.
        window.show();
    }
    // Stores the value under the section and key that fill() reads back, and returns the full path
    // for open().
    QString write(const QString &name, const QString &value) const
    {
        QString path = dir.filePath(name);
        // Empty when it cannot be written: nothing a test expects is then filled in.
        if (!IniStore(path).writeString(QStringLiteral("s"), QStringLiteral("k"), value))
            return {};
        return path;
    }
    // Appends instead of assigning, so a second fill shows up as a second entry. The callback
    // keeps a pointer to the fixture, which therefore has to outlive any opening still under way.
    FileOpening::Fill fill()
    {
        return [this](const Snapshot &file) {
            filled.append(file->readString(QStringLiteral("s"), QStringLiteral("k"), QString()));
        };
    }
    // Searches the whole window below its top, and gives null when there is no cover.
    LoadingCover *cover() const { return window.findChild<LoadingCover *>(); }
    // Needs a visible cover and a disabled editor together. Its negation holds as soon as one of
    // them is missing, so tests that need the editor usable again also check isEnabled().
    bool covered() const { return cover() && cover()->isVisible() && !editor->isEnabled(); }

    QTemporaryDir dir;
    QWidget window;
    QWidget *editor = new QWidget(&window);
    // Declared after the window, so it is destroyed first, while the editor it was given still
    // exists; the window deletes the editor as its child.
    FileOpening opening { editor };
    QStringList filled;
};

} // namespace

class TestComponents : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // ScrollingText
    void positionsOverFrames_data();
    void positionsOverFrames();
    void stepNotPositiveStandsStill_data();
    void stepNotPositiveStandsStill();
    void stopKeepsPositionStartRestartsAtRightEdge();
    void setTextKeepsPosition();
    void lineBreaksDoNotCutText();
    void frameTimerFollowsVisibility();
    void frameTimerMovesTheLine();
    void emptyTextShowsOnlyBackground();
    void colorsApplied_data();
    void colorsApplied();
    void textOffsetMovesText();
    void cacheRenderedOnlyOnChange_data();
    void cacheRenderedOnlyOnChange();
    void longTextMatchesDirectDrawing_data();
    void longTextMatchesDirectDrawing();
    void longTextWraps();
    void longTextKeepsOnlyTheTilesInView_data();
    void longTextKeepsOnlyTheTilesInView();
    void hugeTextStillShows();

    // Themes
    void themeNames();
    void applyTheme_data();
    void applyTheme();
    void themeContrast_data();
    void themeContrast();
    void themeTone_data();
    void themeTone();
    void themeAccent_data();
    void themeAccent();
    void unknownThemeChangesNothing_data();
    void unknownThemeChangesNothing();
    void applyRestylesExistingButton();
    void buttonFontsSurviveThemeChanges();
    void focusedButtonHasNoFocusFrame();

    // Message boxes
    void messageBoxFramedInEveryTheme_data();
    void messageBoxFramedInEveryTheme();

    // An editor's file opening
    void fileOpeningFills_data();
    void fileOpeningFills();
    void fileOpeningDropsAStaleAnswer_data();
    void fileOpeningDropsAStaleAnswer();
    void fileOpeningUnreadable_data();
    void fileOpeningUnreadable();

    // The calendar's entry tile
    void entryTilePictureComesWhenDecoded();
    void entryTileDropsAStalePicture_data();
    void entryTileDropsAStalePicture();

private:
    // Replaced by init() before every run, so no position, text or size carries over from one row
    // to the next.
    std::unique_ptr<ScrollingText> m_line;
};

// QtTest calls this before each test function and again before each of its data rows. Font, offset
// and height are set to the same values every time because the pixel checks depend on them.
void TestComponents::init()
{
    m_line = std::make_unique<ScrollingText>();
    m_line->setFont(lineFont());
    m_line->setTextOffset(LineOffset);
    m_line->resize(400, LineHeight);
    m_line->setColors(Qt::darkBlue, Qt::yellow);
    m_line->setText(QStringLiteral("Расписание занятий"));
}

void TestComponents::positionsOverFrames_data()
{
    QTest::addColumn<int>("step");
    // Widen the line so that the distance to travel is a whole number of steps.
    QTest::addColumn<bool>("alignDistance");

    QTest::newRow("one pixel") << 1 << false;
    QTest::newRow("three pixels") << 3 << false;
    QTest::newRow("distance a multiple of the step") << 7 << true;
    // With large steps the text can pass the left edge by far in one frame, which tests the wrap
    // with a big overshoot.
    QTest::newRow("step wider than the text") << 350 << false;
    QTest::newRow("step wider than line and text") << 1000 << false;
}

void TestComponents::positionsOverFrames()
{
    QFETCH(int, step);
    QFETCH(bool, alignDistance);

    const int textWidth = m_line->textWidth();
    QVERIFY(textWidth > 0);
    if (alignDistance) {
        const int distance = m_line->width() + textWidth;
        // Widens by what is missing to the next multiple. With step 7 and a distance of 703 the
        // remainder is 3, so 4 pixels are added and the distance is 707. The outer remainder turns
        // a full step into 0 when the distance already fits.
        m_line->resize(m_line->width() + (step - distance % step) % step, LineHeight);
        QCOMPARE((m_line->width() + textWidth) % step, 0);
    }
    // Read after the widening, since start() puts the text at the right edge of the line as it is
    // now.
    const int width = m_line->width();
    m_line->setStep(step);
    m_line->start();
    QCOMPARE(m_line->position(), width);

    // The first frame on which the right end of the text reaches the left edge.
    const int wrapFrame = (width + textWidth + step - 1) / step;
    // The wrap frame is the distance divided by the step, rounded up. A line of 400, a text of 300
    // and a step of 350 give 1049 / 350 = 2: position 50 after one frame, then -300, where the
    // right end touches 0. For a step of 1000 it is 1 and this loop does not run.
    for (int frame = 1; frame < wrapFrame; ++frame) {
        m_line->advanceFrame();
        QCOMPARE(m_line->position(), width - frame * step);
        QVERIFY(m_line->position() + textWidth > 0);
    }
    // The wrap puts the text exactly at the right edge; what the step overshot is not carried into
    // the next pass.
    m_line->advanceFrame();
    QCOMPARE(m_line->position(), width);

    // The second pass runs like the first.
    m_line->advanceFrame();
    // When a single step covers the whole distance, every frame wraps, so the position stays at
    // the right edge.
    QCOMPARE(m_line->position(), wrapFrame == 1 ? width : width - step);
}

void TestComponents::stepNotPositiveStandsStill_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestComponents::stepNotPositiveStandsStill()
{
    QFETCH(int, step);

    // Shown before anything else, because isAnimating() is true only for a visible line. The wait
    // runs the event loop and so comes before start(); afterwards only the explicit calls move the
    // text.
    m_line->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_line.get()));
    m_line->setStep(3);
    m_line->start();
    m_line->advanceFrame();
    const int position = m_line->position();
    QVERIFY(m_line->isAnimating());

    m_line->setStep(step);
    // Zero and negative steps are both stored as 0, so a negative one does not send the text
    // backwards.
    QCOMPARE(m_line->step(), 0);
    for (int frame = 0; frame < 5; ++frame)
        m_line->advanceFrame();
    QCOMPARE(m_line->position(), position);
    // Running records that start() was called and stop() was not; animating also needs a step,
    // some text and visibility. A step of 0 ends only the second.
    QVERIFY(m_line->isRunning());
    QVERIFY(!m_line->isAnimating());

    // A positive step is enough to set the line moving again, without another start().
    m_line->setStep(2);
    QVERIFY(m_line->isAnimating());
}

void TestComponents::stopKeepsPositionStartRestartsAtRightEdge()
{
    m_line->setStep(5);
    m_line->start();
    for (int frame = 0; frame < 10; ++frame)
        m_line->advanceFrame();
    // Ten frames of 5 pixels are 50. The same value after stop() shows that stopping leaves the
    // text where it is, while start() always goes back to the right edge.
    QCOMPARE(m_line->position(), m_line->width() - 50);

    m_line->stop();
    QVERIFY(!m_line->isRunning());
    QCOMPARE(m_line->position(), m_line->width() - 50);

    m_line->start();
    QVERIFY(m_line->isRunning());
    QCOMPARE(m_line->position(), m_line->width());
}

void TestComponents::setTextKeepsPosition()
{
    m_line->setStep(4);
    m_line->start();
    for (int frame = 0; frame < 6; ++frame)
        m_line->advanceFrame();
    const int oldWidth = m_line->textWidth();

    // Six frames of 4 pixels have moved the text 24 to the left, and the new text must go on from
    // there. The wider result proves that the width was measured again.
    m_line->setText(QStringLiteral("Отсутствует файл бегущей строки"));
    QCOMPARE(m_line->position(), m_line->width() - 24);
    QVERIFY(m_line->textWidth() > oldWidth);
}

void TestComponents::lineBreaksDoNotCutText()
{
    m_line->setText(QStringLiteral("Занятия отменены. Приходите завтра"));
    const int oneLine = m_line->textWidth();
    // Differs from the first text only in the line break that stands for the space. Equal widths
    // mean that the break takes the room of a space and that the words after it still count.
    m_line->setText(QStringLiteral("Занятия отменены.\nПриходите завтра"));
    QCOMPARE(m_line->textWidth(), oneLine);
}

void TestComponents::frameTimerFollowsVisibility()
{
    QWidget window;
    window.resize(500, 100);
    // Needs a line inside a parent window, as hiding the parent must stop the timer just as hiding
    // the line itself does.
    auto *line = new ScrollingText(&window);
    line->setGeometry(0, 0, 500, LineHeight);
    line->setText(m_line->text());
    line->setStep(1);

    line->start();
    QVERIFY2(!line->isAnimating(), "started while its window is hidden");

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(line->isAnimating());

    line->hide();
    QVERIFY(!line->isAnimating());
    line->show();
    QVERIFY(line->isAnimating());

    window.hide();
    QVERIFY2(!line->isAnimating(), "its window was hidden");
    window.show();
    QVERIFY(line->isAnimating());

    // Hiding and showing again must restore only a line that was running, so the stop has to win
    // over the show that follows.
    line->stop();
    QVERIFY(!line->isAnimating());
    line->hide();
    line->show();
    QVERIFY2(!line->isAnimating(), "showing must not restart a stopped line");
}

void TestComponents::frameTimerMovesTheLine()
{
    m_line->setStep(2);
    m_line->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_line.get()));
    m_line->start();
    // The only movement here comes from the line's own timer: the test never calls advanceFrame(),
    // and the macro keeps the event loop running until the position changes.
    QTRY_VERIFY_WITH_TIMEOUT(m_line->position() < m_line->width(), 2000);
    // However many frames have passed, the text can only have moved by whole steps of 2.
    QCOMPARE((m_line->width() - m_line->position()) % 2, 0);
}

void TestComponents::emptyTextShowsOnlyBackground()
{
    m_line->setText(QString());
    QCOMPARE(m_line->textWidth(), 0);
    m_line->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_line.get()));
    // Started and visible, yet with nothing to move the timer stays off.
    m_line->start();
    QVERIFY(!m_line->isAnimating());

    const QImage image = grabImage(m_line.get());
    // Every pixel has to be background, so not even a stray edge of the previous text may remain.
    QCOMPARE(countPixels(image, image.rect(), QColor(Qt::darkBlue)),
             image.width() * image.height());
}

void TestComponents::colorsApplied_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("foreground");

    QTest::newRow("light on dark") << QColor(0x1c, 0x1f, 0x24) << QColor(0xf2, 0xf4, 0xf7);
    QTest::newRow("dark on light") << QColor(Qt::white) << QColor(0x1b, 0x1d, 0x21);
    QTest::newRow("yellow on red") << QColor(0x80, 0, 0) << QColor(Qt::yellow);
}

void TestComponents::colorsApplied()
{
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);

    // Wide enough for the whole text with plain background on both sides, which the three areas
    // below rely on.
    m_line->resize(1280, LineHeight);
    m_line->setColors(background, foreground);
    QCOMPARE(m_line->backgroundColor(), background);
    QCOMPARE(m_line->textColor(), foreground);

    // One frame puts the text 20 px from the left edge.
    m_line->setStep(m_line->width() - 20);
    // The step is 1280 - 20 = 1260, so a single frame from the right edge at 1280 lands on 20.
    m_line->start();
    m_line->advanceFrame();
    QCOMPARE(m_line->position(), 20);
    const int textEnd = 20 + m_line->textWidth();
    QVERIFY(textEnd < m_line->width());

    const QImage image = grabImage(m_line.get());
    // The image is split into the strips before and after the text, which must be pure background,
    // and the text's own strip. There only a minimum of pure text colour is asked for, since
    // blended edge pixels match neither colour.
    const QRect left(0, 0, 20, image.height());
    const QRect right(textEnd, 0, image.width() - textEnd, image.height());
    const QRect text(20, 0, m_line->textWidth(), image.height());
    QCOMPARE(countPixels(image, left, background), left.width() * left.height());
    QCOMPARE(countPixels(image, right, background), right.width() * right.height());
    QVERIFY2(countPixels(image, text, foreground) > 200, "no glyph pixels in the text colour");
}

void TestComponents::textOffsetMovesText()
{
    m_line->resize(1280, LineHeight);
    m_line->setStep(m_line->width() - 20);
    m_line->start();
    m_line->advanceFrame();

    // The horizontal position is the same for both grabs, so the offset alone decides the first
    // yellow row.
    m_line->setTextOffset(0);
    const int topAtZero = firstRowWith(grabImage(m_line.get()), Qt::yellow);
    m_line->setTextOffset(LineOffset);
    const int topAtOffset = firstRowWith(grabImage(m_line.get()), Qt::yellow);

    // A row of -1 means that no text was painted. The glyph tops must also stay inside the line at
    // offset -8: cut off, they would start at row 0 and the difference would come out smaller.
    QVERIFY(topAtZero >= 0);
    QVERIFY(topAtOffset >= 0);
    QCOMPARE(topAtOffset, topAtZero + LineOffset);
}

// What is done to a line that has already been rendered. The data rows give the renderings each
// change may cost: one where the look of the text or the line's height changes, none where it only
// moves, widens or gets the values it already has.
enum class LineChange {
    Frames,
    SameText,
    NewText,
    SameColors,
    NewColors,
    NewOffset,
    NewFont,
    Taller,
    WiderOnly,
    NewStep,
    Restart,
};

void TestComponents::cacheRenderedOnlyOnChange_data()
{
    QTest::addColumn<LineChange>("change");
    QTest::addColumn<int>("expectedRenders");

    QTest::newRow("frames only") << LineChange::Frames << 0;
    QTest::newRow("same text again") << LineChange::SameText << 0;
    QTest::newRow("new text") << LineChange::NewText << 1;
    QTest::newRow("same colours again") << LineChange::SameColors << 0;
    QTest::newRow("new colours") << LineChange::NewColors << 1;
    QTest::newRow("new text offset") << LineChange::NewOffset << 1;
    QTest::newRow("new font") << LineChange::NewFont << 1;
    QTest::newRow("taller") << LineChange::Taller << 1;
    QTest::newRow("wider only") << LineChange::WiderOnly << 0;
    QTest::newRow("new step") << LineChange::NewStep << 0;
    QTest::newRow("restart") << LineChange::Restart << 0;
}

void TestComponents::cacheRenderedOnlyOnChange()
{
    QFETCH(LineChange, change);
    QFETCH(int, expectedRenders);

    m_line->setStep(3);
    m_line->start();
    // Painting fills the cache, so the first rendering is out of the way before the count is
    // taken.
    m_line->grab();
    const int before = m_line->renderCount();
    QVERIFY(before > 0);

    switch (change) {
    case LineChange::Frames:
        break;
    case LineChange::SameText:
        m_line->setText(m_line->text());
        break;
    case LineChange::NewText:
        m_line->setText(QStringLiteral("Фотоматериалы"));
        break;
    case LineChange::SameColors:
        m_line->setColors(m_line->backgroundColor(), m_line->textColor());
        break;
    case LineChange::NewColors:
        m_line->setColors(Qt::black, Qt::white);
        break;
    case LineChange::NewOffset:
        m_line->setTextOffset(0);
        break;
    case LineChange::NewFont: {
        QFont font = m_line->font();
        font.setPointSize(20);
        m_line->setFont(font);
        break;
    }
    case LineChange::Taller:
        m_line->resize(m_line->width(), LineHeight + 10);
        break;
    case LineChange::WiderOnly:
        m_line->resize(m_line->width() + 100, LineHeight);
        break;
    case LineChange::NewStep:
        m_line->setStep(7);
        break;
    case LineChange::Restart:
        m_line->stop();
        m_line->start();
        break;
    }

    // The grabs make the line paint, so a rendering put off until painting is counted too. Over 20
    // frames, a cache rebuilt on each paint would give 20 instead of 0 or 1.
    for (int frame = 0; frame < 20; ++frame) {
        m_line->advanceFrame();
        m_line->grab();
    }
    QCOMPARE(m_line->renderCount() - before, expectedRenders);
}

void TestComponents::longTextMatchesDirectDrawing_data()
{
    // A row of -1 stands for a count that depends on the measured text width; the test works it
    // out.
    QTest::addColumn<int>("frames");

    // The cache is cut into pieces some thousand pixels wide; these positions put a seam
    // inside the line, the text's start and its end.
    QTest::newRow("start entering") << 100;
    QTest::newRow("first seams in view") << 4300;
    QTest::newRow("deep inside") << 20011;
    QTest::newRow("end leaving") << -1;
}

// The line must show exactly what painting the whole text at its position would show.
void TestComponents::longTextMatchesDirectDrawing()
{
    QFETCH(int, frames);

    m_line->resize(1280, LineHeight);
    m_line->setText(longCyrillicText());
    // Makes sure the text is long enough for the case to mean anything.
    QVERIFY2(m_line->textWidth() > 32767, "wider than a 16-bit pixmap size");
    m_line->setStep(1);
    m_line->start();
    // The position is the line's width minus the frames, here 300 - textWidth, so the last 300
    // pixels of the text are still in view.
    if (frames < 0)
        frames = m_line->width() + m_line->textWidth() - 300;
    // Moving there frame by frame changes nothing that matters here: jump with one step.
    m_line->setStep(frames);
    m_line->advanceFrame();
    const int position = m_line->position();
    // For 4300 frames this is 1280 - 4300 = -3020: the text's start lies 3020 pixels left of the
    // line.
    QCOMPARE(position, 1280 - frames);

    QImage expected(m_line->size(), QImage::Format_RGB32);
    expected.fill(m_line->backgroundColor());
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setFont(m_line->font());
        painter.setPen(m_line->textColor());
        QTextLayout layout(m_line->text(), m_line->font());
        QTextOption option;
        // Without this the layout could break the text into lines, and createLine() is called only
        // once, so the rest would be missing from the expected image.
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // Uses the same offset that init() gave the line; the two must agree for the images to
        // match.
        layout.draw(&painter, QPointF(position, LineOffset));
    }
    const QImage actual = grabImage(m_line.get());
    // Two images of bare background would be equal as well, so some text has to be visible first.
    QVERIFY(countPixels(actual, actual.rect(), m_line->textColor()) > 100);
    QCOMPARE(actual, expected);
}

void TestComponents::longTextWraps()
{
    m_line->resize(1280, LineHeight);
    m_line->setText(longCyrillicText());
    const int textWidth = m_line->textWidth();
    m_line->setStep(1000);
    m_line->start();

    int frames = 0;
    // The check comes after the step because the text already stands at the right edge before the
    // first frame. The limit of 1000 ends the loop if it never gets back there.
    do {
        m_line->advanceFrame();
        ++frames;
    } while (m_line->position() != m_line->width() && frames < 1000);
    // The distance divided by the step, rounded up: a text of 40000 would give 42279 / 1000 = 42
    // frames.
    QCOMPARE(frames, (1280 + textWidth + 999) / 1000);
}

void TestComponents::longTextKeepsOnlyTheTilesInView_data()
{
    QTest::addColumn<int>("frames");

    QTest::newRow("entering") << 100;
    QTest::newRow("middle") << 20000;
    QTest::newRow("leaving") << -1;
}

// A text file of some megabytes would otherwise be rendered whole, gigabytes of pixmaps.
void TestComponents::longTextKeepsOnlyTheTilesInView()
{
    QFETCH(int, frames);

    m_line->resize(1280, LineHeight);
    // Three times the text of the other tests, so that a cache holding all of it would need far
    // more than the two tiles allowed.
    m_line->setText(longCyrillicText() + longCyrillicText() + longCyrillicText());
    m_line->setStep(1);
    m_line->start();
    if (frames < 0)
        frames = m_line->width() + m_line->textWidth() - 300;
    // Taken after the text is set but before the first paint, so the one rendering the new text
    // costs falls between this count and the last check.
    const int renders = m_line->renderCount();
    m_line->grab();
    m_line->setStep(frames);
    m_line->advanceFrame();
    m_line->grab();
    // The line is 1280 wide: at most two tiles show, whatever the text's length.
    QVERIFY2(m_line->cachedTiles() >= 1 && m_line->cachedTiles() <= 2,
             qPrintable(QString::number(m_line->cachedTiles())));
    // Goes on pixel by pixel from the jump, painting each time, as the line does in normal use.
    m_line->setStep(1);
    for (int frame = 0; frame < 20; ++frame) {
        m_line->advanceFrame();
        m_line->grab();
    }
    // Tiles coming into view are not a new rendering of the text.
    QCOMPARE(m_line->renderCount(), renders + 1);
}

// Megabytes of text are wider than the text engine can measure (its widths are fixed-point
// numbers): the line must still show text and move, not a negative width.
void TestComponents::hugeTextStillShows()
{
    // Grows in chunks of 1500 characters and stops at the first size not below two million, which
    // is 1334 chunks or 2001000 characters.
    QString text;
    const QString chunk = longCyrillicText();
    while (text.size() < 2000000)
        text += chunk;
    m_line->resize(1280, LineHeight);
    m_line->setText(text);
    // Rules out a negative or overflowed width, and makes sure that the position reached below
    // still lies inside the text.
    QVERIFY(m_line->textWidth() > 1000000);
    m_line->setStep(1);
    m_line->start();
    // One frame from the right edge at 1280 lands on 1280 - 501280 = -500000.
    m_line->setStep(1280 + 500000);
    m_line->advanceFrame();
    QCOMPARE(m_line->position(), -500000);
    const QImage shown = grabImage(m_line.get());
    QVERIFY(countPixels(shown, shown.rect(), m_line->textColor()) > 100);
}

void TestComponents::themeNames()
{
    const QStringList expected = {
        "Windows",
        "Amakrits",
        "Amethyst Kamri",
        "Aqua Graphite",
        "Aqua Light Slate",
        "Auric",
        "Carbon",
        "Charcoal Dark Slate",
        "Cobalt XEMedia",
        "Cyan Dusk",
        "Cyan Night",
        "Emerald Light Slate",
        "Glossy",
        "Golden Graphite",
        "Iceberg Classico",
        "Lavender Classico",
        "Light",
        "Luna",
        "Metropolis UI Black",
        "Metropolis UI Blue",
        "Metropolis UI Dark",
        "Metropolis UI Green",
        "Obsidian",
        "Ruby Graphite",
        "Sapphire Kamri",
        "Silver",
        "Slate Classico",
        "Smokey Quartz Kamri",
        "TabletDark",
        "Turquoise Gray",
    };
    const QStringList names = Themes::names();
    // The order counts as well: "Windows" comes first and the rest follow alphabetically. A theme
    // added, renamed or moved has to be entered in the list above.
    QCOMPARE(names, expected);
    // A set drops duplicates, so 30 entries show that no name occurs twice.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 30);
    for (const QString &name : names)
        QVERIFY2(Themes::exists(name), qPrintable(name));
}

// Makes one row per theme, tagged with its name, so a new theme is tested without touching the
// tests that use this and a failure names the theme.
static void addThemeRows()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : Themes::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestComponents::applyTheme_data()
{
    addThemeRows();
}

void TestComponents::applyTheme()
{
    QFETCH(QString, name);

    QVERIFY(Themes::apply(name));
    QCOMPARE(Themes::current(), name);
    QVERIFY(Themes::windowColor(name).isValid());
    // The palette that widgets really get must agree with the colours reported for the name; the
    // calls without a name must report the theme just applied.
    QCOMPARE(QApplication::palette().color(QPalette::Window), Themes::windowColor(name));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), Themes::windowTextColor(name));
    QCOMPARE(Themes::windowColor(), Themes::windowColor(name));
    QCOMPARE(Themes::windowTextColor(), Themes::windowTextColor(name));
}

void TestComponents::themeContrast_data()
{
    addThemeRows();
}

void TestComponents::themeContrast()
{
    QFETCH(QString, name);

    QVERIFY(Themes::apply(name));
    const QPalette palette = QApplication::palette();
    // Each background is paired with the text colour that is drawn on it, so every check concerns
    // colours that meet on the screen.
    const struct
    {
        QPalette::ColorRole background;
        QPalette::ColorRole foreground;
    } pairs[] = {
        { QPalette::Window, QPalette::WindowText },
        { QPalette::Base, QPalette::Text },
        { QPalette::Button, QPalette::ButtonText },
        { QPalette::Highlight, QPalette::HighlightedText },
    };
    for (const auto &pair : pairs) {
        const double ratio =
            contrastRatio(palette.color(pair.background), palette.color(pair.foreground));
        // A ratio of exactly 4.5 passes. The message names both roles and the ratio, as the row's
        // tag tells only the theme.
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3:1")
                                .arg(QVariant::fromValue(pair.foreground).toString(),
                                     QVariant::fromValue(pair.background).toString())
                                .arg(ratio, 0, 'f', 2)));
    }
}

void TestComponents::themeTone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Tone>("tone");

    QTest::newRow("TabletDark") << "TabletDark" << Tone::Dark;
    QTest::newRow("Light") << "Light" << Tone::Light;
    QTest::newRow("Windows") << "Windows" << Tone::Light;
    QTest::newRow("Carbon") << "Carbon" << Tone::Dark;
    QTest::newRow("Obsidian") << "Obsidian" << Tone::Dark;
    QTest::newRow("Cyan Night") << "Cyan Night" << Tone::Dark;
    QTest::newRow("Metropolis UI Black") << "Metropolis UI Black" << Tone::Dark;
    QTest::newRow("Ruby Graphite") << "Ruby Graphite" << Tone::Dark;
    QTest::newRow("Silver") << "Silver" << Tone::Light;
    QTest::newRow("Luna") << "Luna" << Tone::Light;
    QTest::newRow("Iceberg Classico") << "Iceberg Classico" << Tone::Light;
    QTest::newRow("Emerald Light Slate") << "Emerald Light Slate" << Tone::Light;
}

void TestComponents::themeTone()
{
    QFETCH(QString, name);
    QFETCH(Tone, tone);

    // Asks for the colour by name without applying the theme, so the result does not depend on the
    // theme currently in use.
    const double window = luminance(Themes::windowColor(name));
    // The limits leave a gap: a window colour with a luminance between 0.1 and 0.5 fails as either
    // tone.
    if (tone == Tone::Dark)
        QVERIFY2(window < 0.1, qPrintable(QString::number(window)));
    else
        QVERIFY2(window > 0.5, qPrintable(QString::number(window)));
}

void TestComponents::themeAccent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minHue");
    QTest::addColumn<int>("maxHue");

    // Hue ranges of the colour in the name; ruby wraps around 0.
    QTest::newRow("Ruby Graphite") << "Ruby Graphite" << 335 << 375;
    QTest::newRow("Emerald Light Slate") << "Emerald Light Slate" << 120 << 170;
    QTest::newRow("Sapphire Kamri") << "Sapphire Kamri" << 205 << 240;
    QTest::newRow("Amethyst Kamri") << "Amethyst Kamri" << 260 << 300;
    QTest::newRow("Auric") << "Auric" << 35 << 55;
    QTest::newRow("Golden Graphite") << "Golden Graphite" << 35 << 55;
    QTest::newRow("Cyan Dusk") << "Cyan Dusk" << 180 << 200;
    QTest::newRow("Turquoise Gray") << "Turquoise Gray" << 160 << 185;
    QTest::newRow("Metropolis UI Green") << "Metropolis UI Green" << 100 << 150;
}

void TestComponents::themeAccent()
{
    QFETCH(QString, name);
    QFETCH(int, minHue);
    QFETCH(int, maxHue);

    QVERIFY(Themes::apply(name));
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    // Lifts hues below the range by a full turn, so a range may run past 360. For 335 to 375 a hue
    // of 10 becomes 370 and passes, while 350 stays as it is. For 35 to 55 a hue of 20 becomes 380
    // and fails.
    int hue = accent.hslHue();
    if (hue < minHue)
        hue += 360;
    QVERIFY2(hue >= minHue && hue <= maxHue, qPrintable(QString::number(accent.hslHue())));
    // Also catches grey, whose hue is reported as -1: lifted to 359 it would lie in ruby's range,
    // but its saturation is 0.
    QVERIFY(accent.hslSaturation() > 80);
}

void TestComponents::unknownThemeChangesNothing_data()
{
    QTest::addColumn<QString>("name");

    // Names must match exactly: neither another case nor a space at the end finds the theme.
    QTest::newRow("unknown") << "Aero";
    QTest::newRow("empty") << "";
    QTest::newRow("other case") << "tabletdark";
    QTest::newRow("trailing space") << "TabletDark ";
}

void TestComponents::unknownThemeChangesNothing()
{
    QFETCH(QString, name);

    // Starts from a known theme, so that "nothing changed" can be checked against it.
    QVERIFY(Themes::apply(QStringLiteral("Light")));
    const QPalette palette = QApplication::palette();
    // Kept as a pointer, so even replacing the style by an equal new one would be noticed.
    const QStyle *style = QApplication::style();

    QVERIFY(!Themes::exists(name));
    QVERIFY(!Themes::apply(name));
    QCOMPARE(Themes::current(), QStringLiteral("Light"));
    QCOMPARE(QApplication::palette(), palette);
    QCOMPARE(QApplication::style(), style);
    // An unknown name gives an invalid colour, not the one of the current theme.
    QVERIFY(!Themes::windowColor(name).isValid());
    QVERIFY(!Themes::windowTextColor(name).isValid());
}

void TestComponents::applyRestylesExistingButton()
{
    QVERIFY(Themes::apply(QStringLiteral("Light")));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Has no text, so the pixel at its centre shows the plain fill and not part of a letter.
    auto *button = new QPushButton(&window);
    button->setMinimumSize(320, 80);
    layout->addWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Grabs the button anew on every call. The waiting comparison below calls it repeatedly and so
    // sees the repaint once it has happened.
    const auto centre = [button] {
        const QImage image = grabImage(button);
        return image.pixelColor(image.rect().center());
    };

    const QColor lightButton = centre();
    QCOMPARE(lightButton, QApplication::palette().color(QPalette::Button));

    QVERIFY(Themes::apply(QStringLiteral("TabletDark")));
    // The new palette reaches the widgets through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(centre(), QApplication::palette().color(QPalette::Button), 2000);
    // Taken only after the wait, when the button already has the new theme's colour.
    const QColor darkButton = centre();
    QVERIFY(darkButton != lightButton);
    QVERIFY(luminance(darkButton) < luminance(lightButton));

    // Pressed must stand out from the resting state.
    button->setDown(true);
    // Has to equal the highlight colour, which must itself differ from the resting button in this
    // theme.
    const QColor pressed = centre();
    QCOMPARE(pressed, QApplication::palette().color(QPalette::Highlight));
    QVERIFY(pressed != darkButton);
}

void TestComponents::buttonFontsSurviveThemeChanges()
{
    // Windows give their buttons fonts of their own; no theme change may take them away, also
    // for buttons made after an earlier window with its own fonts was destroyed.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(27);
    font.setItalic(true);
    // Each round destroys its window at the end, so from the second round on the buttons are made
    // after earlier ones with their own fonts are gone.
    for (int round = 0; round < 3; ++round) {
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Кнопка"), &window);
        auto *tool = new QToolButton(&window);
        // Applied before the fonts are set, so that the later change to "Light" is a real switch
        // on buttons that already have their own fonts.
        QVERIFY(Themes::apply(QStringLiteral("TabletDark")));
        button->setFont(font);
        tool->setFont(font);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(Themes::apply(QStringLiteral("Light")));
        QCOMPARE(button->font().pointSize(), 27);
        QVERIFY(button->font().italic());
        QCOMPARE(tool->font().pointSize(), 27);
    }
}

void TestComponents::focusedButtonHasNoFocusFrame()
{
    QVERIFY(Themes::apply(QStringLiteral("TabletDark")));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("Видеоматериалы"), &window);
    auto *other = new QPushButton(QStringLiteral("Фотоматериалы"), &window);
    layout->addWidget(button);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Widgets get the keyboard focus only in the active window, so the focus checks have to wait
    // for the activation.
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());

    // Puts the focus elsewhere, so the first picture shows the button without it. Tab from this
    // last button then goes round to the first one.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QImage unfocused = grabImage(button);
    // Styles frame the focus only after it moved by keyboard.
    QTest::keyClick(other, Qt::Key_Tab);
    QTRY_VERIFY(button->hasFocus());
    // A single differing pixel fails, so no theme may mark the focus in any other way on the
    // button either.
    QCOMPARE(grabImage(button), unfocused);
}

void TestComponents::messageBoxFramedInEveryTheme_data()
{
    addThemeRows();
}

void TestComponents::messageBoxFramedInEveryTheme()
{
    QFETCH(QString, name);
    QVERIFY(Themes::apply(name));
    // The real message box, as the program shows it; looked at while it waits for its OK.
    Dialogs::setInstance(nullptr);
    // Starts as a failure, so the test cannot pass when the function below finds no box to look
    // at.
    QString fault = QStringLiteral("no box shown");
    QString text;
    // Queued before the box is opened: showMessage() returns only after the box is closed, and its
    // event loop is what runs this function. The locals captured by reference are still alive
    // then.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        fault = TestSupport::frameFault(box, Themes::windowColor(name));
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("MessageText")))
            text = label->text();
        // Without an OK button the box is rejected instead, so the test fails on its checks rather
        // than waiting for ever.
        auto *ok = box->findChild<QPushButton *>(QStringLiteral("OK"));
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
    showMessage(nullptr, QStringLiteral("Неверный пароль"), QStringLiteral("Ошибка"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(text, QStringLiteral("Неверный пароль"));
}

void TestComponents::fileOpeningFills_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("read by the window's opening") << true;
    QTest::newRow("read through the reader") << false;
}

void TestComponents::fileOpeningFills()
{
    QFETCH(bool, handedOver);
    OpeningFixture f;
    const QString path = f.write(QStringLiteral("editor.ini"), QStringLiteral("read"));
    const quint64 before = f.opening.generation();

    // With a snapshot there is nothing left to read; with null the file is fetched through the
    // reader and arrives later. Both ways must end in the same state.
    f.opening.open(path, handedOver ? std::make_shared<const IniSnapshot>(path) : nullptr,
                   f.fill());
    QCOMPARE(f.opening.path(), path);
    // Each opening gets a new generation, also when the file was handed over already read.
    QVERIFY(f.opening.generation() != before);
    if (!handedOver) {
        // Meanwhile the editor says what it waits for and takes no input.
        QVERIFY(f.opening.isLoading());
        QVERIFY(!f.opening.isOpen());
        QVERIFY(f.covered());
        // While loading, the cover gives only the file's name, without its folder.
        QCOMPARE(f.cover()->text(), QStringLiteral("Загрузка файла «editor.ini»…"));
        QVERIFY(f.filled.isEmpty());
    }
    // Compared as a whole list, so a second call of the fill would fail too.
    QTRY_COMPARE(f.filled, QStringList { QStringLiteral("read") });
    QVERIFY(f.opening.isOpen());
    QVERIFY(!f.opening.isLoading());
    QVERIFY(!f.covered());
    QVERIFY(f.editor->isEnabled());

    f.opening.close();
    QVERIFY(f.opening.path().isEmpty());
    QVERIFY(!f.opening.isOpen());
}

void TestComponents::fileOpeningDropsAStaleAnswer_data()
{
    QTest::addColumn<bool>("openedAgain");
    QTest::newRow("opened again on another file") << true;
    QTest::newRow("closed") << false;
}

void TestComponents::fileOpeningDropsAStaleAnswer()
{
    QFETCH(bool, openedAgain);
    OpeningFixture f;
    const QString first = f.write(QStringLiteral("first.ini"), QStringLiteral("first"));
    const QString second = f.write(QStringLiteral("second.ini"), QStringLiteral("second"));
    // Taken before the opening, so that the opening's read of the same file joins it and stays
    // unanswered for as long as the test needs.
    HeldRead held(first);

    f.opening.open(first, nullptr, f.fill());
    QVERIFY(f.opening.isLoading());
    if (openedAgain) {
        // The second file has a key of its own and is not held, so it can be answered while the
        // first is still waiting.
        f.opening.open(second, nullptr, f.fill());
        QTRY_COMPARE(f.filled, QStringList { QStringLiteral("second") });
    } else {
        f.opening.close();
        QVERIFY(!f.opening.isLoading());
        QVERIFY(!f.covered());
    }
    // The first file answers late: what is open stays as it is.
    held.release();
    // The checks below mean something only once the late answer has arrived; before that they
    // would pass even if a stale answer were taken.
    QTRY_VERIFY(held.answered());
    QCOMPARE(f.filled, openedAgain ? QStringList { QStringLiteral("second") } : QStringList());
    QCOMPARE(f.opening.path(), openedAgain ? second : QString());
    QCOMPARE(f.opening.isOpen(), openedAgain);
    QVERIFY(!f.opening.isLoading());
    QVERIFY(!f.covered());
}

void TestComponents::fileOpeningUnreadable_data()
{
    QTest::addColumn<bool>("byTheWindow");
    QTest::newRow("the window's opening had no answer") << true;
    QTest::newRow("no answer within the reader's bound") << false;
}

void TestComponents::fileOpeningUnreadable()
{
    QFETCH(bool, byTheWindow);
    OpeningFixture f;
    const QString path = f.write(QStringLiteral("hung.ini"), QStringLiteral("late"));
    HeldRead held(path);
    FileReader &reader = FileReader::instance();
    // Replaces the reader's bound for this test only, so that the held read counts as unanswered
    // soon. The guard puts back 0 on every way out, also when a check fails and returns early.
    reader.setBound(200);
    const auto restore = qScopeGuard([&] { reader.setBound(0); });

    // Two ways to the same state: the caller reports that the file could not be read, or the
    // opening finds out by itself when the bound passes.
    if (byTheWindow)
        f.opening.openUnreadable(path);
    else
        f.opening.open(path, nullptr, f.fill());
    QTRY_VERIFY(f.opening.isUnreadable());
    // Nothing may be saved over a file that was not read; the editor says why.
    QVERIFY(!f.opening.isOpen());
    QVERIFY(!f.opening.isLoading());
    QCOMPARE(f.opening.path(), path);
    QVERIFY(f.covered());
    QVERIFY(f.cover()->text().contains(QStringLiteral("не отвечает")));
    // Here the cover gives the full path, unlike the loading text with its bare file name.
    QVERIFY(f.cover()->text().contains(path));

    // The file answers after all: the editor stays as it was told, until it is opened again.
    held.release();
    QTRY_VERIFY(held.answered());
    QVERIFY(f.filled.isEmpty());
    QVERIFY(f.opening.isUnreadable());
    QVERIFY(f.covered());

    // Closing is what clears the unreadable state, lifts the cover and gives the editor back.
    f.opening.close();
    QVERIFY(!f.opening.isUnreadable());
    QVERIFY(!f.covered());
    QVERIFY(f.editor->isEnabled());
}

namespace {

// Filled with one colour, so the centre pixel is enough to tell which picture a tile shows.
// Returns an empty path when the file cannot be saved.
QString savePicture(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// The decode loadPicture() asks the reader for, held.
struct HeldDecode : HeldRequest<QImage>
{
    // The key holds the size as well: a tile of 120 by 90 gives "entry-picture:120x90:" and the
    // path. It must equal the key loadPicture() uses, so the tile needs its final size before this
    // is built. The path is added after arg(), so a % in it is not taken for a placeholder.
    HeldDecode(const QString &path, const QSize &size)
        : HeldRequest(QStringLiteral("entry-picture:%1x%2:").arg(size.width()).arg(size.height())
                          + path,
                      [path, size] { return EntryTile::decodePicture(path, size); })
    { }
};

// Paints the tile as it is now and takes its middle pixel, (60, 45) for a tile of 120 by 90.
QColor centreColour(EntryTile &tile)
{
    return tile.grab().toImage().pixelColor(tile.width() / 2, tile.height() / 2);
}

} // namespace

void TestComponents::entryTilePictureComesWhenDecoded()
{
    QTemporaryDir dir;
    const QString red = savePicture(dir, QStringLiteral("red.png"), Qt::red);
    EntryTile tile;
    tile.resize(120, 90);
    HeldDecode held(red, tile.size());

    tile.loadPicture(red);
    // The screen goes on while the picture is decoded; the tile shows it when it comes.
    QVERIFY(tile.isLoadingPicture());
    QVERIFY(!tile.hasPicture());
    // The path is set at once, before the picture has been decoded.
    QCOMPARE(tile.picturePath(), red);
    held.release();
    QTRY_VERIFY(tile.hasPicture());
    QVERIFY(!tile.isLoadingPicture());
    QCOMPARE(centreColour(tile), QColor(Qt::red));

    // An empty path leaves the tile without picture.
    tile.loadPicture(QString());
    QVERIFY(!tile.hasPicture());
    QVERIFY(!tile.isLoadingPicture());
    QVERIFY(tile.picturePath().isEmpty());
}

void TestComponents::entryTileDropsAStalePicture_data()
{
    QTest::addColumn<bool>("anotherPicture");
    QTest::newRow("another picture asked for") << true;
    QTest::newRow("picture cleared") << false;
}

void TestComponents::entryTileDropsAStalePicture()
{
    QFETCH(bool, anotherPicture);
    QTemporaryDir dir;
    const QString red = savePicture(dir, QStringLiteral("red.png"), Qt::red);
    const QString blue = savePicture(dir, QStringLiteral("blue.png"), Qt::blue);
    EntryTile tile;
    tile.resize(120, 90);
    HeldDecode held(red, tile.size());

    tile.loadPicture(red);
    if (anotherPicture) {
        // The blue picture is not held, so it can arrive while the red one is still waiting.
        tile.loadPicture(blue);
        QTRY_VERIFY(tile.hasPicture());
    } else {
        tile.clearPicture();
        QVERIFY(!tile.isLoadingPicture());
    }
    // The first picture is decoded late: the tile keeps what it was last asked for.
    held.release();
    // Waits until the late red picture has been delivered; only then do the checks show that the
    // tile ignored it.
    QTRY_VERIFY(held.answered());
    QVERIFY(!tile.isLoadingPicture());
    // Holds for both rows: the blue picture stays, and a cleared tile stays empty.
    QCOMPARE(tile.hasPicture(), anotherPicture);
    QCOMPARE(tile.picturePath(), anotherPicture ? blue : QString());
    if (anotherPicture)
        QCOMPARE(centreColour(tile), QColor(Qt::blue));
}

// Creates the QApplication that widgets, fonts and palettes need, then runs the slots. The include
// below is needed because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
