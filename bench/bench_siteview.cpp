// Memory over a long run of the site view: a browser view on a local page is created, loads
// it and is destroyed 30 times, as the site button and the close button do. The process's
// resident size after the 1st, 10th and 30th cycle is printed as a ratio to the first.
#include "benchtiming.h"
#include "components/browserview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebEngineProfile>

#include <cstdio>
#include <memory>

namespace {

// Processes whose parent is this one: the engine's helpers (renderer, GPU, utility).
int childProcesses()
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // After the name: state, then the parent's id.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1())
            ++count;
    }
    return count;
}

// Lets deferred deletions and the engine's own clean-up run for a moment.
void settle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    BrowserView::prepareProcess();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    {
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray html = "<html><head><title>Page</title></head><body>";
        for (int i = 0; i < 200; ++i)
            html += "<p>Line of text with <b>bold</b> words and a <a href='#'>link</a>.</p>";
        html += "</body></html>";
        file.write(html);
    }

    QWidget window;
    window.resize(1280, 1024);
    window.show();

    // An optional argument runs longer, to see whether the growth levels off.
    const int Cycles = argc > 1 ? qMax(30, QByteArray(argv[1]).toInt()) : 30;
    qint64 first = 0;
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        auto view = std::make_unique<BrowserView>(&window);
        view->setGeometry(0, 109, 1280, 1024 - 109);
        view->show();
        QSignalSpy finished(view.get(), &BrowserView::loadFinished);
        view->load(page);
        if (!finished.wait(10000)) {
            std::fprintf(stderr, "cycle %d: the page did not load\n", cycle);
            return 1;
        }
        settle(100);
        view.reset();
        settle(200);
        const qint64 rss = BenchTiming::residentKb();
        if (cycle == 1)
            first = rss;
        if (cycle == 1 || cycle == 10 || cycle == 30 || cycle % 50 == 0 || cycle == Cycles) {
            std::printf("after cycle %2d: VmRSS %lld kB, ratio to cycle 1: %.3f, helper "
                        "processes: %d\n",
                        cycle, (long long)rss, first ? double(rss) / double(first) : 0.0,
                        childProcesses());
            std::fflush(stdout);
        }
    }
    return 0;
}
