// A page of the photo viewer: 16 tiles from 16 different 6000x4000 JPEGs, decoded straight
// at tile size (the JPEG decoder works at a reduced scale), against decoding the same 16
// files at full size. Both are measured in the same run; the figure is their ratio. The
// page turned to after its prefetch (decoded in the background while the page before was
// shown) is set against the page decoded cold. With the tile store on disk, the page is
// read from the store, as the first page after a restart is once the store has been filled
// in the background.
#include "benchphotos.h"
#include "benchtiming.h"
#include "components/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <limits>

using namespace BenchPhotos;
using namespace BenchTiming;

namespace {

constexpr int Files = 16;
constexpr int Rounds = 3;
const QSize TileSize(304, 216); // a tile at 1280x1024

struct Figures
{
    qint64 page = 0; // the page decoded on the caller's thread: tile size, all cores
    qint64 pageLater = 0; // the viewer's page fill: asked for, decoded off the caller's thread
    qint64 pageAgain = 0; // the same page once its tiles are kept
    qint64 prefetch = 0; // the page decoded in the background, request to last tile kept
    qint64 afterPrefetch = 0; // the page turned to once its prefetch is over
    qint64 duringPrefetch = 0; // the page turned to at once, its prefetch just started
    qint64 oneCore = 0; // tile size, one file after the other
    qint64 full = 0; // full size, one after the other
    qint64 pageStoring = 0; // the page cold, its tiles written to an empty store
    qint64 fill = 0; // the whole set stored in the background, store empty at first
    qint64 pageFromStore = 0; // the page read from the store, nothing kept in memory
    qint64 kibPerFile = 0;
    qint64 kibPerStoredTile = 0;
    bool ok = false;
};

Figures measure(const QTemporaryDir &dir, Detail detail)
{
    Figures f;
    QStringList paths;
    qint64 bytes = 0;
    for (int i = 0; i < Files; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1-%2.jpg").arg(int(detail)).arg(i));
        if (!makePhoto(i, detail).save(path, "jpg", 90))
            return f;
        paths.append(path);
        bytes += QFileInfo(path).size();
    }
    f.kibPerFile = bytes / Files / 1024;

    // Decoding alone first: no tile store.
    Pictures::setTileStoreFolder(QString());
    int good = 0;
    f.page = bestOf(Rounds, [&] {
        Pictures::clearTileCache();
        good = 0;
        for (const QImage &tile : Pictures::decodeStretchedAll(paths, TileSize))
            good += tile.size() == TileSize;
    });
    f.ok = good == Files;
    // As the viewer asks for it: from the request to the answer on this thread.
    QObject context;
    f.pageLater = bestOf(Rounds, [&] {
        Pictures::clearTileCache();
        good = -1;
        Pictures::decodeStretchedAllLater(
            paths, TileSize, &context, [&](std::optional<QList<QImage>> tiles) {
                good = 0;
                for (const QImage &tile : tiles.value_or(QList<QImage>()))
                    good += tile.size() == TileSize;
            });
        while (good < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    f.ok = f.ok && good == Files;
    f.pageAgain = bestOf(Rounds, [&] {
        good = 0;
        for (const QImage &tile : Pictures::decodeStretchedAll(paths, TileSize))
            good += tile.size() == TileSize;
    });
    f.ok = f.ok && good == Files;

    // The viewer asks for the next page while the current one is shown; the turn comes later.
    qint64 prefetch = std::numeric_limits<qint64>::max();
    f.afterPrefetch = bestOf(Rounds, [&] {
        Pictures::clearTileCache();
        QElapsedTimer background;
        background.start();
        Pictures::prefetchStretched(paths, TileSize);
        while (Pictures::isPrefetching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        prefetch = std::min(prefetch, background.elapsed());
        QElapsedTimer turn;
        turn.start();
        good = 0;
        for (const QImage &tile : Pictures::decodeStretchedAll(paths, TileSize))
            good += tile.size() == TileSize;
        return turn.elapsed();
    });
    f.prefetch = prefetch;
    f.ok = f.ok && good == Files;
    f.duringPrefetch = bestOf(Rounds, [&] {
        Pictures::clearTileCache();
        Pictures::prefetchStretched(paths, TileSize);
        QElapsedTimer turn;
        turn.start();
        good = 0;
        for (const QImage &tile : Pictures::decodeStretchedAll(paths, TileSize))
            good += tile.size() == TileSize;
        const qint64 elapsed = turn.elapsed();
        while (Pictures::isPrefetching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return elapsed;
    });
    f.ok = f.ok && good == Files;

    Pictures::clearTileCache();
    f.oneCore = bestOf(Rounds, [&] {
        good = 0;
        for (const QString &path : paths)
            good += Pictures::decodeStretched(path, TileSize).size() == TileSize;
    });
    f.ok = f.ok && good == Files;
    f.full = bestOf(Rounds, [&] {
        good = 0;
        for (const QString &path : paths) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            good += reader.read().size() == PhotoSize;
        }
    });
    f.ok = f.ok && good == Files;

    // The tile store.
    const QString store = dir.filePath(QStringLiteral("store%1").arg(int(detail)));
    Pictures::setTileStoreFolder(store);
    auto fillPage = [&] {
        good = 0;
        for (const QImage &tile : Pictures::decodeStretchedAll(paths, TileSize))
            good += tile.size() == TileSize;
    };
    f.pageStoring = bestOf(Rounds, [&] {
        QDir(store).removeRecursively();
        Pictures::clearTileCache();
        QElapsedTimer timer;
        timer.start();
        fillPage();
        const qint64 elapsed = timer.elapsed();
        // Its tiles are written in the background afterwards.
        while (Pictures::isStoringTiles())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return elapsed;
    });
    f.ok = f.ok && good == Files;
    f.fill = bestOf(Rounds, [&] {
        QDir(store).removeRecursively();
        QElapsedTimer timer;
        timer.start();
        Pictures::storeTilesInBackground(paths, TileSize);
        while (Pictures::isStoringTiles())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return timer.elapsed();
    });
    qint64 stored = 0;
    for (QDirIterator it(store, QDir::Files); it.hasNext();) {
        it.next();
        stored += it.fileInfo().size();
    }
    f.kibPerStoredTile = stored / Files / 1024;
    f.pageFromStore = bestOf(Rounds, [&] {
        Pictures::clearTileCache();
        QElapsedTimer timer;
        timer.start();
        fillPage();
        return timer.elapsed();
    });
    f.ok = f.ok && good == Files;
    Pictures::clearTileCache();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    out << Files << " different " << PhotoSize.width() << "x" << PhotoSize.height()
        << " JPEGs per set, tiles of " << TileSize.width() << "x" << TileSize.height()
        << ", best of " << Rounds << " rounds, " << QThread::idealThreadCount() << " cores"
        << Qt::endl;
    for (Detail detail : { Detail::Smooth, Detail::Typical, Detail::Grainy }) {
        const Figures f = measure(dir, detail);
        if (!f.ok) {
            out << "decoding failed" << Qt::endl;
            return 1;
        }
        auto ratio = [&](qint64 part) {
            return QString::number(double(f.full) / std::max<qint64>(part, 1), 'f', 1);
        };
        out << Qt::endl
            << (detail == Detail::Smooth        ? "smooth pictures"
                    : detail == Detail::Typical ? "photo-like pictures"
                                                : "grainy pictures")
            << " (" << f.kibPerFile << " KiB a file):" << Qt::endl;
        out << "  full size, one after the other:     " << f.full << " ms (baseline)" << Qt::endl;
        out << "  page of 16 tiles as the viewer fills it: " << f.pageLater << " ms, "
            << ratio(f.pageLater) << "x faster (decoded on the calling thread: " << f.page << " ms)"
            << Qt::endl;
        out << "  tile size on one core:              " << f.oneCore << " ms, " << ratio(f.oneCore)
            << "x faster" << Qt::endl;
        auto againstCold = [&](qint64 part) {
            return QString::number(double(f.page) / std::max<qint64>(part, 1), 'f', 1);
        };
        out << "  next page after its prefetch:       "
            << (f.afterPrefetch > 0 ? QString::number(f.afterPrefetch) + " ms, "
                                    : QStringLiteral("under 1 ms, over "))
            << againstCold(f.afterPrefetch) << "x faster than the page cold (prefetch took "
            << f.prefetch << " ms in the background)" << Qt::endl;
        out << "  next page turned as its prefetch starts: " << f.duringPrefetch
            << " ms (the page cold: " << f.page << " ms)" << Qt::endl;
        out << "  page read from the tile store (as after a restart): " << f.pageFromStore
            << " ms, " << ratio(f.pageFromStore) << "x faster (" << f.kibPerStoredTile
            << " KiB a stored tile)" << Qt::endl;
        out << "  the page cold, its tiles written to the store: " << f.pageStoring << " ms; "
            << "the set stored in the background: " << f.fill << " ms" << Qt::endl;
        if (f.pageAgain > 0)
            out << "  the same page shown again (tiles kept): " << f.pageAgain << " ms, "
                << ratio(f.pageAgain) << "x faster" << Qt::endl;
        else
            out << "  the same page shown again (tiles kept): under 1 ms, over " << ratio(1)
                << "x faster" << Qt::endl;
    }
    return 0;
}
