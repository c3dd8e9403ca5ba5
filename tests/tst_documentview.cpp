#include "components/browserview.h"
#include "components/documentview.h"
#include "components/pdfview.h"
#include "model/documentfile.h"
#include "model/filereader.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::readBytes;
using TestSupport::writeBytes;

namespace {

const QColor background(20, 24, 40); // a dark theme's window colour
const QColor ink(Qt::black);

// A PDF of A4 pages, each with a black heading band across its upper part (where a timetable
// has its title) over plain paper.
bool writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        const QRect paper = painter.viewport();
        // The band: 20 %..80 % across, 5 %..15 % down.
        painter.fillRect(QRect(paper.width() / 5, paper.height() / 20, paper.width() * 3 / 5,
                               paper.height() / 10),
                         ink);
        QFont font = painter.font();
        font.setPixelSize(24);
        painter.setFont(font);
        painter.drawText(QRect(0, paper.height() / 4, paper.width(), 40), Qt::AlignCenter,
                         QStringLiteral("Группа 7А, страница %1").arg(page + 1));
    }
    return painter.end();
}

QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        out[n] = char(data[n] ^ s[(s[i] + s[j]) & 255]);
    }
    return out;
}

// A one-page PDF locked with a user password ("secret"), by the standard security handler
// of PDF 1.1 (40-bit RC4): the oldest form every reader knows.
QByteArray passwordPdf()
{
    static const unsigned char padBytes[32] = { 0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41,
                                                0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
                                                0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80,
                                                0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A };
    const QByteArray pad(reinterpret_cast<const char *>(padBytes), 32);
    auto padded = [&pad](const QByteArray &password) { return (password + pad).left(32); };
    const QByteArray id = md5("timetable");
    const qint32 permissions = -4;
    QByteArray p(4, 0);
    for (int i = 0; i < 4; ++i)
        p[i] = char((permissions >> (8 * i)) & 0xFF);

    const QByteArray owner = rc4(md5(padded("owner")).left(5), padded("secret"));
    const QByteArray key = md5(padded("secret") + owner + p + id).left(5);
    const QByteArray user = rc4(key, pad);

    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    auto object = [&](const QByteArray &body) {
        offsets.append(int(pdf.size()));
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    object("<< /Filter /Standard /V 1 /R 2 /O <" + owner.toHex() + "> /U <" + user.toHex() + "> /P "
           + QByteArray::number(permissions) + " >>");
    const int xref = int(pdf.size());
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1)
        + " /Root 1 0 R /Encrypt 4 0 R /ID [<" + id.toHex() + "> <" + id.toHex()
        + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The screen's picture of a widget's area, as the visitor sees it.
QImage screenOf(QWidget *widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()
        ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
        .toImage();
}

// The share of pixels in rect close to colour.
double shareOf(const QImage &image, const QRect &rect, const QColor &colour)
{
    const QRect area = rect & image.rect();
    if (area.isEmpty())
        return 0;
    qint64 hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    }
    return double(hits) / (qint64(area.width()) * area.height());
}

// Part of a page rect given in fractions of the page.
QRect partOf(const QRect &page, qreal left, qreal top, qreal right, qreal bottom)
{
    return QRect(
        QPoint(page.x() + int(page.width() * left), page.y() + int(page.height() * top)),
        QPoint(page.x() + int(page.width() * right), page.y() + int(page.height() * bottom)));
}

} // namespace

class TestDocumentView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosesViewByContent_data();
    void choosesViewByContent();
    void htmlPageOnWhitePaper();
    void pdfPaintedAtWidth();
    void swipeScrolls();
    void doubleTapZooms();
    void longDocumentRendersOnlyWhatIsSeen();
    void brokenPdfShowsMessage_data();
    void brokenPdfShowsMessage();
    void cutShortDetection_data();
    void cutShortDetection();
    void hungFileKeepsInterfaceRunning();
    void hungFileOfUnknownKindShowsNoAccess();
    void pdfLinkFromPageOpensNatively_data();
    void pdfLinkFromPageOpensNatively();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    DocumentView *showView();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    DocumentView *m_view = nullptr;
};

void TestDocumentView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDocumentView::cleanup()
{
    m_view = nullptr;
    m_window.reset();
    m_dir.reset();
}

DocumentView *TestDocumentView::showView()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(100, 50, 900, 700);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new DocumentView(m_window.get());
    m_view->setBackgroundColor(background);
    layout->addWidget(m_view);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return m_view;
}

void TestDocumentView::choosesViewByContent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // "pdf": a generated PDF; empty: no file
    QTest::addColumn<QString>("address"); // how the caller names it; "%1" is the file
    QTest::addColumn<bool>("native");

    QTest::newRow("pdf named .pdf") << "a.pdf" << QByteArray("pdf") << "%1" << true;
    QTest::newRow("pdf named .PDF as a file URL")
        << "B.PDF" << QByteArray("pdf") << "file://%1" << true;
    QTest::newRow("pdf without an extension") << "timetable" << QByteArray("pdf") << "%1" << true;
    QTest::newRow("pdf named .html") << "t.html" << QByteArray("pdf") << "%1" << true;
    QTest::newRow("html page") << "t.html" << QByteArray("<html><body>7A</body></html>") << "%1"
                               << false;
    QTest::newRow("text mentioning %PDF- later on")
        << "notes.txt" << QByteArray(2000, ' ') + "%PDF-1.4"
        << "%1" << false;
    QTest::newRow("missing .pdf: the PDF view's message")
        << "gone.pdf" << QByteArray() << "%1" << true;
    QTest::newRow("web address of a pdf")
        << "" << QByteArray() << "http://127.0.0.1:9/t.pdf" << false;
}

void TestDocumentView::choosesViewByContent()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, address);
    QFETCH(bool, native);

    if (content == "pdf")
        QVERIFY(writePdf(path(file), 1));
    else if (!content.isEmpty())
        QVERIFY(writeBytes(path(file), content));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(address.contains(u"%1") ? address.arg(path(file)) : address);

    // A file not named .pdf is looked into off this thread: the view comes with the answer.
    QTRY_VERIFY(native ? bool(m_view->pdfView()) : bool(m_view->browserView()));
    QCOMPARE(bool(m_view->pdfView()), native);
    QCOMPARE(bool(m_view->browserView()), !native);
    // Only the view in use exists: no browser engine behind a PDF.
    QCOMPARE(m_view->findChildren<BrowserView *>().size(), native ? 0 : 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    if (native) {
        QCOMPARE(m_view->url(), QUrl::fromLocalFile(path(file)));
        QCOMPARE(finished.at(0).at(0).toBool(), !content.isEmpty());
    }

    // The next address may need the other view: the first one goes.
    m_view->load(native ? QStringLiteral("http://127.0.0.1:9/") : path("x.pdf"));
    QCOMPARE(bool(m_view->pdfView()), !native);
    QCOMPARE(m_view->findChildren<BrowserView *>().size(), native ? 1 : 0);
    QCOMPARE(m_view->findChildren<PdfView *>().size(), native ? 0 : 1);
}

void TestDocumentView::htmlPageOnWhitePaper()
{
    // An exported timetable that sets no background and writes in black: readable, as in any
    // browser, not black on the view's dark colour.
    QVERIFY(writeBytes(path("plain.html"),
                       "<html><body><p style='font-size:30px'>Понедельник</p></body></html>"));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(path("plain.html"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QVERIFY(finished.at(0).at(0).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(shareOf(screenOf(m_view), m_view->rect(), Qt::white) > 0.9, 5000);
    // The paper may come a frame before the text painted on it.
    QTRY_VERIFY_WITH_TIMEOUT(shareOf(screenOf(m_view), QRect(0, 0, 400, 80), Qt::black) > 0.01,
                             5000);
}

void TestDocumentView::pdfPaintedAtWidth()
{
    QVERIFY(writePdf(path("t.pdf"), 3));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(path("t.pdf"));
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf);
    QSignalSpy painted(pdf, &PdfView::firstPagePainted);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY(finished.at(0).at(0).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(painted.size(), 1, 5000);
    QCOMPARE(pdf->pageCount(), 3);
    QCOMPARE(pdf->message(), QString());
    QVERIFY(pdf->isPageSharp(0));

    // Fitted to the width, in the page's proportions, from the top.
    const QRect page = pdf->pageRect(0);
    const QRect view = pdf->viewport()->rect();
    QVERIFY2(page.left() >= 0 && page.left() <= 10 && page.right() <= view.right()
                 && page.right() >= view.right() - 10,
             qPrintable(QStringLiteral("page %1,%2 %3 wide in %4 wide")
                            .arg(page.x())
                            .arg(page.y())
                            .arg(page.width())
                            .arg(view.width())));
    QVERIFY(qAbs(page.height() - page.width() * 842.0 / 595.0) < 3);
    QVERIFY(page.top() >= 0 && page.top() <= 10);

    // On screen: the band is ink, the paper around it white, the margin the screen's colour.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = screenOf(pdf->viewport()),
                              shareOf(shot, partOf(page, 0.25, 0.06, 0.75, 0.14), ink) > 0.95),
                             5000);
    QVERIFY(shareOf(shot, partOf(page, 0.05, 0.30, 0.95, 0.60), Qt::white) > 0.95);
    QVERIFY(shareOf(shot, QRect(0, 0, page.left(), view.height()), background) > 0.95
            || page.left() == 0);
    // Heading text on the paper.
    QVERIFY(shareOf(shot, partOf(page, 0.3, 0.25, 0.7, 0.25 + 40.0 / 842), Qt::white) < 0.98);
}

void TestDocumentView::swipeScrolls()
{
    QVERIFY(writePdf(path("t.pdf"), 5));
    QVERIFY(showView());
    m_view->load(path("t.pdf"));
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf);
    QSignalSpy painted(pdf, &PdfView::firstPagePainted);
    QTRY_COMPARE_WITH_TIMEOUT(painted.size(), 1, 5000);
    const QRect before = pdf->pageRect(1);

    // A finger drawn upwards across the page.
    QWidget *surface = pdf->viewport();
    QPoint at(450, 600);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    for (int step = 0; step < 12; ++step) {
        at.ry() -= 40;
        QTest::mouseMove(surface, at, 16);
    }
    // The pages follow the finger on the scroller's own frames; a busy machine may run those
    // late, so wait for them while the finger is still down, as a person's hand would.
    QTRY_VERIFY_WITH_TIMEOUT(pdf->verticalScrollBar()->value() >= 300, 3000);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at, 16);

    // Letting go keeps the pages where the finger left them.
    QTRY_VERIFY_WITH_TIMEOUT(QScroller::scroller(surface)->state() == QScroller::Inactive, 3000);
    QVERIFY(pdf->verticalScrollBar()->value() >= 300);
    QVERIFY(pdf->pageRect(1).top() < before.top() - 300);
    QCOMPARE(pdf->pageRect(1).left(), before.left());
    // And the page that came into view gets painted sharp.
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isPageSharp(1), 5000);
}

void TestDocumentView::doubleTapZooms()
{
    QVERIFY(writePdf(path("t.pdf"), 2));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(path("t.pdf"));
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    const int width = pdf->pageRect(0).width();

    // Zoomed in around the tap: the point tapped stays under the finger.
    const QPoint tap(600, 300);
    const QRect page = pdf->pageRect(0);
    const QPointF spot((tap.x() - page.x()) / qreal(page.width()),
                       (tap.y() - page.y()) / qreal(page.height()));
    QTest::mouseDClick(pdf->viewport(), Qt::LeftButton, {}, tap);
    QCOMPARE(pdf->zoom(), 2.0);
    const QRect zoomed = pdf->pageRect(0);
    QVERIFY(qAbs(zoomed.width() - 2 * width) <= 2);
    QVERIFY(qAbs(zoomed.x() + spot.x() * zoomed.width() - tap.x()) <= 3);
    QVERIFY(qAbs(zoomed.y() + spot.y() * zoomed.height() - tap.y()) <= 3);
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isPageSharp(0), 5000);

    // The second one goes back to the width.
    QTest::mouseDClick(pdf->viewport(), Qt::LeftButton, {}, tap);
    QCOMPARE(pdf->zoom(), 1.0);
    QCOMPARE(pdf->pageRect(0).width(), width);
    QCOMPARE(pdf->horizontalScrollBar()->value(), 0);

    // Two fingers drawn apart zoom in as well.
    QPointingDevice *touch = QTest::createTouchDevice();
    QWidget *surface = pdf->viewport();
    QTest::touchEvent(surface, touch).press(0, QPoint(400, 300)).press(1, QPoint(500, 300));
    QTest::touchEvent(surface, touch).move(0, QPoint(380, 300)).move(1, QPoint(520, 300));
    QTest::touchEvent(surface, touch).move(0, QPoint(300, 300)).move(1, QPoint(600, 300));
    QTest::touchEvent(surface, touch).move(0, QPoint(250, 300)).move(1, QPoint(650, 300));
    QTest::touchEvent(surface, touch).release(0, QPoint(250, 300)).release(1, QPoint(650, 300));
    QVERIFY2(pdf->zoom() > 1.5, qPrintable(QString::number(pdf->zoom())));
    pdf->setZoom(1.0, tap);

    // Zoom stays within its bounds.
    pdf->setZoom(100, tap);
    QCOMPARE(pdf->zoom(), PdfView::maximumZoom);
    pdf->setZoom(0.1, tap);
    QCOMPARE(pdf->zoom(), 1.0);
}

void TestDocumentView::longDocumentRendersOnlyWhatIsSeen()
{
    QVERIFY(writePdf(path("long.pdf"), 500));
    QVERIFY(showView());
    m_view->load(path("long.pdf"));
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf);
    QSignalSpy painted(pdf, &PdfView::firstPagePainted);
    QTRY_COMPARE_WITH_TIMEOUT(painted.size(), 1, 5000);
    QCOMPARE(pdf->pageCount(), 500);
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isPageSharp(1), 5000);
    for (int page : { 3, 100, 499 })
        QVERIFY2(!pdf->isPageSharp(page), qPrintable(QString::number(page)));

    // The last page, when reached, is rendered; the first ones are let go.
    pdf->verticalScrollBar()->setValue(pdf->verticalScrollBar()->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isPageSharp(499), 5000);
    QVERIFY(!pdf->isPageSharp(0));
}

void TestDocumentView::brokenPdfShowsMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // "cut": the first half of a generated PDF
    QTest::addColumn<QString>("message");

    QTest::newRow("password") << "locked.pdf" << passwordPdf()
                              << QStringLiteral("Документ защищён паролем");
    QTest::newRow("empty file") << "empty.pdf" << QByteArray()
                                << QStringLiteral("Файл документа пуст");
    QTest::newRow("garbage after the header")
        << "broken.pdf" << QByteArray("%PDF-1.4\n") + QByteArray(3000, 'x') + "\n%%EOF\n"
        << QStringLiteral("Файл документа повреждён");
    QTest::newRow("not a pdf at all, named .pdf")
        << "page.pdf" << QByteArray("<html><body>hello</body></html>")
        << QStringLiteral("Файл документа повреждён");
    QTest::newRow("cut short while copied")
        << "cut.pdf" << QByteArray("cut") << QStringLiteral("Файл документа записан не полностью");
    QTest::newRow("missing") << "gone.pdf" << QByteArray("none")
                             << QStringLiteral("Отсутствует файл документа");
}

void TestDocumentView::brokenPdfShowsMessage()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    if (content == "cut") {
        QVERIFY(writePdf(path("whole.pdf"), 3));
        const QByteArray whole = readBytes(path("whole.pdf"));
        QVERIFY(whole.size() > 1000);
        QVERIFY(writeBytes(path(file), whole.left(whole.size() / 2)));
    } else if (content != "none") {
        QVERIFY(writeBytes(path(file), content));
    }

    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(path(file));
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(pdf->message(), message);
    QCOMPARE(pdf->pageCount(), 0);

    // The message is on screen: light text in the middle of the dark view, nothing white
    // around it.
    const QRect view = pdf->viewport()->rect();
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = screenOf(pdf->viewport()),
         shareOf(shot, view.adjusted(0, view.height() / 3, 0, -view.height() / 3), Qt::white)
             > 0.005),
        5000);
    QCOMPARE(shareOf(shot, view.adjusted(0, 0, 0, -view.height() * 2 / 3), background), 1.0);

    // A good document afterwards shows normally.
    QVERIFY(writePdf(path("good.pdf"), 1));
    m_view->load(path("good.pdf"));
    QCOMPARE(m_view->pdfView(), pdf);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QCOMPARE(pdf->message(), QString());
    QCOMPARE(pdf->pageCount(), 1);
}

void TestDocumentView::cutShortDetection_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("cutShort");
    const QByteArray pdf = "%PDF-1.4\n";
    QTest::newRow("ends with the marker") << pdf << QByteArray("%%EOF\n") << false;
    QTest::newRow("marker then padding")
        << pdf << QByteArray("%%EOF\r\n") + QByteArray(500, '\0') << false;
    QTest::newRow("no marker") << pdf << QByteArray("endobj\n") << true;
    QTest::newRow("marker only far before the end")
        << pdf << QByteArray("%%EOF\n") + QByteArray(2000, ' ') << true;
    QTest::newRow("not a pdf: something else, not cut short")
        << QByteArray("<html>") << QByteArray("</html>") << false;
}

void TestDocumentView::cutShortDetection()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(bool, cutShort);
    QVERIFY(writeBytes(path("t.pdf"), head + QByteArray(100, ' ') + tail));
    QCOMPARE(DocumentFile::isCutShort(path("t.pdf")), cutShort);
}

namespace {

// The threads of this process.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Hands bytes to whoever is stuck reading the pipe at path; false when nobody is.
bool feedPipe(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

// Feeds the pipe at path after a while unless stopped first. Should the file be read on the
// test's own thread, the test then fails on what it finds instead of hanging for good.
class PipeRescue
{
public:
    PipeRescue(const QString &path, const QByteArray &bytes, std::chrono::milliseconds after)
        : m_thread([this, path, bytes, after] {
            std::unique_lock lock(m_mutex);
            if (m_cv.wait_for(lock, after, [this] { return m_stop; }))
                return;
            // The reader may come later still.
            while (!feedPipe(path, bytes)) {
                if (m_cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; }))
                    return;
            }
        })
    { }
    ~PipeRescue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

void TestDocumentView::hungFileKeepsInterfaceRunning()
{
    // A pipe nobody writes to reads like a share that stopped answering: opening it never ends.
    const QString hung = path("hung.pdf");
    QCOMPARE(::mkfifo(QFile::encodeName(hung).constData(), 0600), 0);
    QVERIFY(writePdf(path("good.pdf"), 2));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);

    // The bound is set on the view in use, before the next opening.
    m_view->load(path("good.pdf"));
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf);
    QTRY_COMPARE(finished.size(), 1);
    pdf->setLoadBound(std::chrono::milliseconds(600));
    const int threadsBefore = threadCount();

    // The interface goes on while the file does not answer: timers fire, the view is empty.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    m_view->load(hung);
    QVERIFY(pdf->isLoading());
    QCOMPARE(pdf->pageCount(), 0);
    QCOMPARE(pdf->message(), QString());
    QTRY_VERIFY(ticks >= 5 && pdf->isLoading());

    // Then the view gives up on it and says so.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    QVERIFY(!pdf->isLoading());
    QCOMPARE(pdf->message(), QStringLiteral("Нет доступа до файла документа"));
    QCOMPARE(pdf->problem(), PdfView::Problem::Unreadable);

    // A good file opens as usual, not queued behind the stuck one.
    m_view->load(path("good.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 2000);
    QVERIFY(finished.at(2).at(0).toBool());
    QCOMPARE(pdf->pageCount(), 2);

    // Opening the stuck file again and again waits for the same read: no threads pile up.
    for (int again = 0; again < 4; ++again) {
        m_view->load(hung);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 4 + again, 5000);
        QCOMPARE(pdf->message(), QStringLiteral("Нет доступа до файла документа"));
    }
    QVERIFY2(
        threadCount() <= threadsBefore + 1,
        qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(threadsBefore)));

    // When the share answers late, the view stays with what it shows now.
    m_view->load(path("good.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 8, 2000);
    QVERIFY(feedPipe(hung, readBytes(path("good.pdf"))));
    QTRY_VERIFY(pdf->isPageSharp(0));
    QCOMPARE(finished.size(), 8);
    QCOMPARE(pdf->path(), path("good.pdf"));
}

// A file not named .pdf is looked into to tell a PDF from a page. On a share that stopped
// answering that look never ends: the screen goes on, and the view says it has no access.
void TestDocumentView::hungFileOfUnknownKindShowsNoAccess()
{
    const QString hung = path("timetable");
    QCOMPARE(::mkfifo(QFile::encodeName(hung).constData(), 0600), 0);
    QVERIFY(writePdf(path("good.pdf"), 1));
    QVERIFY(writeBytes(path("page.html"), "<html><body>7A</body></html>"));
    FileReader::instance().setBound(600);
    const auto restoreBound = qScopeGuard([] { FileReader::instance().setBound(0); });
    const PipeRescue rescue(hung, "<html><body>late</body></html>", std::chrono::seconds(10));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(path("good.pdf"));
    QTRY_COMPARE(finished.size(), 1);
    const QPointer<PdfView> before = m_view->pdfView();

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    m_view->load(hung);
    // Nothing of the document before stands under the new one's caption meanwhile.
    QVERIFY(before && !before->isVisible());
    QCOMPARE(m_view->url(), QUrl());
    QTRY_VERIFY(ticks >= 5);
    QCOMPARE(finished.size(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    PdfView *pdf = m_view->pdfView();
    QVERIFY(pdf && pdf->isVisible());
    QVERIFY(!m_view->browserView());
    QCOMPARE(pdf->message(), QStringLiteral("Нет доступа до файла документа"));
    QCOMPARE(m_view->url(), QUrl::fromLocalFile(hung));

    // Asked again and again, the one stuck look is joined: no threads pile up.
    const int threadsBefore = threadCount();
    for (int again = 0; again < 3; ++again) {
        m_view->load(hung);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3 + again, 5000);
        QCOMPARE(m_view->pdfView()->message(), QStringLiteral("Нет доступа до файла документа"));
    }
    QVERIFY2(
        threadCount() <= threadsBefore,
        qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(threadsBefore)));

    // A page opens as usual, not queued behind the stuck look.
    m_view->load(path("page.html"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 6, 10000);
    QVERIFY(finished.at(5).at(0).toBool());
    QVERIFY(m_view->browserView() && m_view->browserView()->isVisible());

    // When the file answers late, the view stays with what it shows now.
    const QString key = QStringLiteral("pdf:") + hung;
    QVERIFY(FileReader::instance().isPending<bool>(key));
    QVERIFY(feedPipe(hung, "<html><body>late</body></html>"));
    QTRY_VERIFY(!FileReader::instance().isPending<bool>(key));
    QCOMPARE(finished.size(), 6);
    QCOMPARE(m_view->url(), QUrl::fromLocalFile(path("page.html")));
}

void TestDocumentView::pdfLinkFromPageOpensNatively_data()
{
    QTest::addColumn<QString>("target"); // the link's target, relative to the page
    QTest::addColumn<bool>("native");

    QTest::newRow("named .pdf") << "t.pdf" << true;
    QTest::newRow("named .PDF, new window asked") << "T2.PDF\" target=\"_blank" << true;
    QTest::newRow("a pdf without an extension") << "timetable" << true;
    QTest::newRow("another page") << "other.html" << false;
}

void TestDocumentView::pdfLinkFromPageOpensNatively()
{
    QFETCH(QString, target);
    QFETCH(bool, native);

    QVERIFY(writePdf(path("t.pdf"), 1));
    QVERIFY(writePdf(path("T2.PDF"), 1));
    QVERIFY(writePdf(path("timetable"), 1));
    QVERIFY(writeBytes(path("other.html"), "<html><body>other</body></html>"));
    // The whole page is the link, so a tap anywhere follows it.
    QVERIFY(writeBytes(path("index.html"),
                       "<html><body style='margin:0'><a href=\"" + target.toUtf8()
                           + "\" style='display:block;width:100%;height:600px'>Расписание</a>"
                             "</body></html>"));
    QVERIFY(showView());
    QSignalSpy finished(m_view, &DocumentView::loadFinished);
    m_view->load(path("index.html"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    BrowserView *browser = m_view->browserView();
    QVERIFY(browser);
    QVERIFY(finished.at(0).at(0).toBool());

    QWidget *surface = browser->view()->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 200));

    if (!native) {
        QTRY_VERIFY_WITH_TIMEOUT(m_view->url().toLocalFile().endsWith("other.html"), 10000);
        QVERIFY(!m_view->pdfView());
        QVERIFY(browser->isVisible());
        return;
    }
    // The native view over the page, with the document painted; no viewer in the browser.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->pdfView(), 10000);
    PdfView *pdf = m_view->pdfView();
    // Its first page may be painted already: wait for the state, not for the signal.
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isPageSharp(0), 5000);
    QCOMPARE(pdf->pageCount(), 1);
    QVERIFY(pdf->isVisible());
    QVERIFY(!browser->isVisible());
    QCOMPARE(QFileInfo(pdf->path()).fileName(), QFileInfo(target.section(u'"', 0, 0)).fileName());
    QTRY_VERIFY_WITH_TIMEOUT(
        shareOf(screenOf(pdf->viewport()), partOf(pdf->pageRect(0), 0.25, 0.06, 0.75, 0.14), ink)
            > 0.9,
        5000);

    // Back: the page again, as it was.
    m_view->back();
    QVERIFY(!m_view->pdfView());
    QCOMPARE(m_view->browserView(), browser);
    QVERIFY(browser->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_view->url().toLocalFile().endsWith("index.html"), 5000);
    QCOMPARE(browser->view()->history()->currentItemIndex(), 0);
}

TABLO_BROWSER_TEST_MAIN(TestDocumentView)
#include "tst_documentview.moc"
