// The photo strip's advance with camera photos (6000x4000 JPEGs of a few MB): how long the
// user-interface thread stands still at an advance, against decoding the picture on that
// thread (what an advance cost when it decoded in place). Both in the same run; the figure is
// their ratio. The longest pause of the event loop is taken from a 1 ms timer that runs
// while the picture is on its way.
#include "Unit1.h"
#include "benchphotos.h"
#include "benchtiming.h"
#include "components/dialogs.h"
#include "model/photolist.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

using namespace BenchPhotos;

int main(int argc, char *argv[])
{
    // No weather service is reached: the feed points at a closed local port.
    qputenv("TABLO_WEATHER_FEED_BASE", "http://127.0.0.1:9/xml/");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(dir.filePath("photo")))
        return 1;
    constexpr int Photos = 6;
    for (int i = 0; i < Photos; ++i) {
        if (!makePhoto(i, Detail::Typical)
                 .save(dir.filePath(QStringLiteral("photo/%1.jpg").arg(i)), "jpg", 90))
            return 1;
    }
    Platform::setProgramFolder(dir.path());
    QDir::setCurrent(dir.path());
    RecordingDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    createWindows();
    Form1->Timer1->stop();
    Form1->show();

    constexpr int Advances = 12;
    qint64 inPlace = 0; // the longest decode on the user-interface thread
    qint64 call = 0; // the longest advance call
    qint64 pause = 0; // the longest pause of the event loop while the picture came
    for (int i = 0; i < Advances; ++i) {
        const QString path = Form1->photoStrip()->list().at(i % Form1->photoStrip()->list().size());
        QElapsedTimer timer;
        timer.start();
        if (Pictures::decodeWithin(path, Form1->size()).isNull())
            return 1;
        inPlace = std::max(inPlace, timer.elapsed());

        Form1->PicShow1->finishTransition();
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        qint64 longest = 0;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        timer.restart();
        Form1->Timer1Timer();
        call = std::max(call, timer.elapsed());
        sinceTick.start();
        ticker.start();
        while (Form1->photoStrip()->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
        longest = std::max(longest, sinceTick.elapsed());
        pause = std::max(pause, longest);
    }

    out << Advances << " advances over " << Photos << " photo-like " << PhotoSize.width() << "x"
        << PhotoSize.height() << " JPEGs, a window of " << Form1->width() << "x" << Form1->height()
        << Qt::endl;
    out << "  decoding on the user-interface thread (baseline): up to " << inPlace << " ms"
        << Qt::endl;
    out << "  the advance call: up to " << call << " ms; the longest pause of the event loop "
        << "while the picture came: " << pause << " ms, "
        << QString::number(BenchTiming::ratio(double(inPlace),
                                              double(std::max<qint64>(1, std::max(call, pause)))),
                           'f', 1)
        << "x shorter" << Qt::endl;
    destroyWindows();
    Dialogs::setInstance(nullptr);
    return 0;
}
