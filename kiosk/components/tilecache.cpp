/*
 * Forwards the public tile cache calls to one shared TileCache, built at first use.
 */
#include "components/pictures.h"
#include "components/tilecache_p.h"

namespace Pictures {

namespace Internal {

TileCache &tileCache()
{
    static TileCache cache;
    return cache;
}

} // namespace Internal

using Internal::tileCache;

qint64 tileCacheLimit()
{
    return tileCache().limit();
}

qint64 tileCacheBytes()
{
    return tileCache().bytes();
}

void setTileCacheLimit(qint64 bytes)
{
    tileCache().setLimit(bytes);
}

bool isTileKept(const QString &path, const QSize &size)
{
    // Reads the file's size and time from disk, so it can block on a slow share.
    return tileCache().holds({ path, size }, QFileInfo(path));
}

} // namespace Pictures
