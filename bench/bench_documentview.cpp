// A timetable PDF on the schedule screen: the native PDF view against the browser's PDF
// viewer, in the same run. For a one-page and a 30-page document it measures the time from the
// call that creates the view and loads the file to the first page on screen (its red heading
// band seen in a screen grab, the same test for both), and the memory with the document open:
// resident and proportional size of the process and every process it started (the engine's
// helpers), also as what it adds to the process before any view. Each measurement runs in a
// fresh process, as a kiosk touch after start-up would.
//
// Run under X (xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_documentview).
#include "benchtiming.h"
#include "components/browserview.h"
#include "components/documentview.h"
#include "components/pdfview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A timetable: a red heading band, a grid of lessons, text in the cells.
bool writeTimetable(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        const QRect paper = painter.viewport();
        painter.fillRect(QRect(paper.width() / 5, 20, paper.width() * 3 / 5, 60), Qt::red);
        const int columns = 6;
        const int rows = 8;
        const int cellWidth = paper.width() / columns;
        const int cellHeight = (paper.height() - 120) / rows;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QRect cell(column * cellWidth, 100 + row * cellHeight, cellWidth, cellHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(4, 4, -4, -4), Qt::TextWordWrap,
                                 QStringLiteral("Урок %1\nМатематика\nкаб. %2")
                                     .arg(row + 1)
                                     .arg(100 + page * 10 + column));
            }
        }
    }
    return painter.end();
}

// Parent id of a process from /proc; -1 when unknown.
qint64 parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

struct Memory
{
    qint64 rssKb = 0;
    qint64 pssKb = 0;
    int processes = 0;
};

// This process and all its descendants.
Memory processTreeMemory()
{
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            parents.insert(pid, parentOf(entry));
    }
    QList<qint64> tree { QCoreApplication::applicationPid() };
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree.append(it.key());
        }
    }
    Memory memory;
    for (qint64 pid : std::as_const(tree)) {
        memory.rssKb +=
            BenchTiming::procField(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
        memory.pssKb +=
            BenchTiming::procField(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
        ++memory.processes;
    }
    return memory;
}

// The share of clearly red pixels on screen in the area.
double redShare(const QRect &area)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    qint64 red = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 2) {
            if (qRed(line[x]) > 200 && qGreen(line[x]) < 60 && qBlue(line[x]) < 60)
                ++red;
        }
    }
    return shot.isNull() ? 0 : 4.0 * red / (qint64(shot.width()) * shot.height());
}

// One measurement in this process: prints "<ms> <rss kB> <pss kB> <processes>".
int measure(const QString &kind, const QString &file)
{
    // The schedule screen's document area.
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::black);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    window.show();
    const QRect area(0, 174, window.width(), window.height() - 174);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> view;
    if (kind == QLatin1String("native")) {
        auto *document = new DocumentView(&window);
        view.reset(document);
        document->setGeometry(area);
        document->setBackgroundColor(Qt::black);
        document->show();
        document->load(file);
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
            std::fprintf(stderr, "load returned %lld ms\n",
                         static_cast<long long>(timer.elapsed()));
            QObject::connect(document->pdfView(), &PdfView::firstPagePainted, [&timer] {
                std::fprintf(stderr, "painted %lld ms\n", static_cast<long long>(timer.elapsed()));
            });
        }
    } else if (kind == QLatin1String("browser")) {
        auto *browser = new BrowserView(&window);
        view.reset(browser);
        browser->setGeometry(area);
        browser->setBackgroundColor(Qt::black);
        browser->show();
        browser->load(file);
    }
    // "none": the kiosk's process before any document, for what a view adds.
    qint64 painted = kind == QLatin1String("none") ? 0 : -1;
    while (painted < 0 && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (redShare(area) > 0.005) {
            painted = timer.elapsed();
            break;
        }
    }
    // What the kiosk holds while the visitor reads.
    wait.restart();
    while (wait.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const Memory memory = processTreeMemory();
    std::printf("%lld %lld %lld %d\n", static_cast<long long>(painted),
                static_cast<long long>(memory.rssKb), static_cast<long long>(memory.pssKb),
                memory.processes);
    std::fflush(stdout);
    return painted < 0 ? 1 : 0;
}

struct Result
{
    qint64 ms = -1;
    qint64 rssKb = 0;
    qint64 pssKb = 0;
    int processes = 0;
};

Result runChild(const QString &kind, const QString &file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--measure"), kind, file });
    child.waitForFinished(60000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    Result result;
    if (fields.size() == 4) {
        result.ms = fields.at(0).toLongLong();
        result.rssKb = fields.at(1).toLongLong();
        result.pssKb = fields.at(2).toLongLong();
        result.processes = fields.at(3).toInt();
    }
    return result;
}

Result median(QList<Result> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Result &a, const Result &b) { return a.ms < b.ms; });
    return runs.at(runs.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    BrowserView::prepareProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--measure"))
        return measure(args.at(2), args.at(3));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("From the call to the first page on screen, and the memory of the process "
                "and its helpers with the page open (each in a fresh process).\n\n");
    std::printf("%-8s %-8s %9s %10s %10s %6s\n", "pages", "view", "ms", "RSS MB", "PSS MB",
                "procs");
    const Result none = runChild(QStringLiteral("none"), QString());
    std::printf("%-8s %-8s %9s %10.1f %10.1f %6d\n", "-", "none", "-", none.rssKb / 1024.0,
                none.pssKb / 1024.0, none.processes);
    for (int pages : { 1, 30 }) {
        const QString file = dir.filePath(QStringLiteral("timetable-%1.pdf").arg(pages));
        if (!writeTimetable(file, pages))
            return 1;
        // The native view is quick enough to take the median of three; the browser once.
        QList<Result> nativeRuns;
        for (int i = 0; i < 3; ++i)
            nativeRuns.append(runChild(QStringLiteral("native"), file));
        const Result native = median(nativeRuns);
        const Result browser = runChild(QStringLiteral("browser"), file);
        for (const auto &[name, r] :
             { std::pair { "native", native }, std::pair { "browser", browser } }) {
            std::printf("%-8d %-8s %9lld %10.1f %10.1f %6d\n", pages, name,
                        static_cast<long long>(r.ms), r.rssKb / 1024.0, r.pssKb / 1024.0,
                        r.processes);
        }
        if (native.ms > 0 && browser.ms > 0 && native.rssKb > 0 && native.pssKb > 0) {
            std::printf("%-8d ratio    browser/native: time %.1fx, RSS %.1fx, PSS %.1fx\n", pages,
                        double(browser.ms) / native.ms, double(browser.rssKb) / native.rssKb,
                        double(browser.pssKb) / native.pssKb);
            // What opening the document added to the process without one.
            const double nativeAdded = qMax<qint64>(1, native.pssKb - none.pssKb);
            std::printf("%-8d added   browser/native: PSS %.1f MB / %.1f MB = %.1fx\n\n", pages,
                        (browser.pssKb - none.pssKb) / 1024.0, nativeAdded / 1024.0,
                        (browser.pssKb - none.pssKb) / nativeAdded);
        } else {
            std::printf("%-8d a measurement failed\n\n", pages);
        }
    }
    return 0;
}
