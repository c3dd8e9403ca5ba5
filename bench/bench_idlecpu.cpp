// Processor time the main screen takes while nobody touches it: at rest, then after the site
// view has been opened and closed once and 20 times (a kiosk runs for months). Each figure is
// the process's CPU time over a few seconds of wall time, printed as a share of one core and
// as a ratio to the figure at rest of the same run.
#include "Unit1.h"
#include "benchtiming.h"
#include "components/browserview.h"
#include "components/dialogs.h"
#include "components/documentview.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void runFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Share of one core over the next few seconds of an untouched screen.
double idleShare()
{
    runFor(1500); // what the last action left to do
    const double cpu = BenchTiming::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(4000);
    return (BenchTiming::processCpuSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
}

bool openAndCloseSiteView()
{
    Form1->SpeedButton10Click();
    if (!Form1->SiteBrowser)
        return false;
    QSignalSpy finished(Form1->SiteBrowser.data(), &DocumentView::loadFinished);
    if (!finished.wait(10000))
        return false;
    runFor(300);
    Form1->Button26Click();
    return Form1->screenState() == TForm1::ScreenState::Normal;
}

} // namespace

int main(int argc, char **argv)
{
    BrowserView::prepareProcess();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    Platform::setProgramFolder(dir.path());
    RecordingDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    {
        QFile site(dir.filePath(QStringLiteral("site.html")));
        QFile main(dir.filePath(QStringLiteral("vitrina.ini")));
        QFile text(dir.filePath(QStringLiteral("text.txt")));
        if (!site.open(QIODevice::WriteOnly) || !main.open(QIODevice::WriteOnly)
            || !text.open(QIODevice::WriteOnly))
            return 1;
        QByteArray html = "<html><body>";
        for (int i = 0; i < 100; ++i)
            html += "<p>A line of the school's news with <b>bold</b> words.</p>";
        site.write(html + "</body></html>");
        main.write("[ini]\r\nfile=1\r\n[weather]\r\nread=0\r\n[site]\r\nsite="
                   + site.fileName().toUtf8() + "\r\n");
        text.write("The scrolling line of the main screen, running as it does all day.");
    }

    createWindows();
    Form1->showFullScreen();

    const double rest = idleShare();
    std::printf("at rest:                 %6.1f %% of a core, ratio 1.00\n", rest * 100);
    int opened = 0;
    for (const int target : { 1, 20 }) {
        for (; opened < target; ++opened) {
            if (!openAndCloseSiteView()) {
                std::fprintf(stderr, "opening %d of the site view failed\n", opened + 1);
                return 1;
            }
        }
        const double share = idleShare();
        std::printf("after %2d site views:     %6.1f %% of a core, ratio %.2f\n", target,
                    share * 100, rest > 0 ? share / rest : 0.0);
        std::fflush(stdout);
    }
    destroyWindows();
    return 0;
}
