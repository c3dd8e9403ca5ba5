// The picture list's name filter: from any folder and entry names, the list keeps exactly
// the entries whose extension is a picture's, in their order, and the captions are parts
// of the names.
#include "fuzzsupport.h"
#include "model/photolist.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray rest(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first line is the folder, every further line an entry name.
    const QString folder = QString::fromUtf8(takeLine(rest));
    QStringList names;
    while (!rest.isEmpty())
        names.append(QString::fromUtf8(takeLine(rest)));

    const QStringList paths = PhotoFiles::picturePaths(folder, names);
    FUZZ_CHECK(paths.size() <= names.size(), "more pictures than entries");
    qsizetype next = 0;
    for (const QString &path : paths) {
        FUZZ_CHECK(IsPictureFile(QFileInfo(path).fileName()), "a non-picture kept");
        FUZZ_CHECK(path.startsWith(folder), "a picture outside its folder");
        // Order kept: each path is a later entry than the one before.
        while (next < names.size() && folder + names[next] != path)
            ++next;
        FUZZ_CHECK(next < names.size(), "a picture that is no entry, or out of order");
        ++next;

        const QString caption = PhotoFiles::shortName(path);
        FUZZ_CHECK(QFileInfo(path).fileName().startsWith(caption), "a caption not from the name");
        FUZZ_CHECK(caption.endsWith(QLatin1Char('.')), "a picture's caption without its dot");
        const QString plain = PhotoFiles::plainName(path, folder);
        FUZZ_CHECK(path.mid(folder.size()).startsWith(plain), "a plain name not from the entry");
        FUZZ_CHECK(!plain.contains(QLatin1Char('.')), "a plain name with a dot");
    }
    for (const QString &name : names) {
        const QString path = folder + name;
        if (IsPictureFile(QFileInfo(path).fileName()))
            FUZZ_CHECK(paths.contains(path), "a picture dropped");
    }
    return 0;
}
