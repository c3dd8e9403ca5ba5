// One frame of the scrolling line: advance and repaint a 1280x47 line, with the text
// blitted from its cached tiles, against a line that lays out and draws the text anew on
// every paint.
#include "components/scrollingtext.h"

#include <QPainter>
#include <QtTest>

namespace {

QFont lineFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(35);
    font.setBold(true);
    return font;
}

QString cyrillicText(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(i % 7 == 6 ? 0x0020 : 0x0410 + (i * 5) % 64);
    return text;
}

// The baseline: the same movement, the text drawn with QPainter::drawText on every paint.
class DirectText : public QWidget
{
public:
    DirectText() { setAttribute(Qt::WA_OpaquePaintEvent); }

    void setText(const QString &text)
    {
        m_text = text;
        m_textWidth = fontMetrics().horizontalAdvance(text);
        m_position = width();
    }

    void advanceFrame()
    {
        m_position -= Step;
        if (m_position + m_textWidth <= 0)
            m_position = width();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(m_position, -8 + fontMetrics().ascent(), m_text);
    }

private:
    static constexpr int Step = 3;
    QString m_text;
    int m_textWidth = 0;
    int m_position = 0;
};

enum class Drawing { CachedTiles, DrawTextEachFrame };
enum class Output { Screen, Image };

} // namespace

class BenchScrollingText : public QObject
{
    Q_OBJECT

private slots:
    void frame_data();
    void frame();
    void renderCache_data();
    void renderCache();
};

void BenchScrollingText::frame_data()
{
    QTest::addColumn<Drawing>("drawing");
    QTest::addColumn<Output>("output");
    QTest::addColumn<int>("length");

    for (int length : { 40, 1500 }) {
        const QByteArray size = QByteArray::number(length) + " chars";
        QTest::newRow("cached, on screen, " + size)
            << Drawing::CachedTiles << Output::Screen << length;
        QTest::newRow("drawText, on screen, " + size)
            << Drawing::DrawTextEachFrame << Output::Screen << length;
        QTest::newRow("cached, into image, " + size)
            << Drawing::CachedTiles << Output::Image << length;
        QTest::newRow("drawText, into image, " + size)
            << Drawing::DrawTextEachFrame << Output::Image << length;
    }
}

void BenchScrollingText::frame()
{
    QFETCH(Drawing, drawing);
    QFETCH(Output, output);
    QFETCH(int, length);

    ScrollingText cached;
    DirectText direct;
    QWidget *line = drawing == Drawing::CachedTiles ? static_cast<QWidget *>(&cached) : &direct;
    line->setFont(lineFont());
    line->resize(1280, 47);
    const QString text = cyrillicText(length);
    cached.setTextOffset(-8);
    cached.setColors(Qt::black, Qt::white);
    cached.setText(text);
    cached.setStep(3);
    direct.setText(text);

    QImage image(line->size(), QImage::Format_RGB32);
    if (output == Output::Screen) {
        line->show();
        QVERIFY(QTest::qWaitForWindowExposed(line));
    }
    // The frame timer would add frames of its own; the benchmark drives them.
    cached.start();
    cached.stop();

    // Start somewhere inside a long text, where a frame may show two tiles.
    for (int frame = 0; frame < 1500; ++frame) {
        cached.advanceFrame();
        direct.advanceFrame();
    }
    line->grab();

    QBENCHMARK
    {
        if (drawing == Drawing::CachedTiles)
            cached.advanceFrame();
        else
            direct.advanceFrame();
        if (output == Output::Screen)
            line->repaint();
        else
            line->render(&image);
    }
}

void BenchScrollingText::renderCache_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("40 chars") << 40;
    QTest::newRow("1500 chars") << 1500;
}

// What a change of text or colours costs once: the tiles are drawn again.
void BenchScrollingText::renderCache()
{
    QFETCH(int, length);

    ScrollingText line;
    line.setFont(lineFont());
    line.resize(1280, 47);
    line.setTextOffset(-8);
    line.setText(cyrillicText(length));
    QImage image(line.size(), QImage::Format_RGB32);
    bool dark = false;

    QBENCHMARK
    {
        dark = !dark;
        line.setColors(dark ? Qt::black : Qt::darkBlue, Qt::white);
        line.render(&image);
    }
}

QTEST_MAIN(BenchScrollingText)
#include "bench_scrollingtext.moc"
