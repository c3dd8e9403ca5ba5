// Settings store against its baselines, on a schedule file of 40 sections of 40 groups:
//  (1) reading every group name and document key by key through one IniStore, against one
//      parse of the file;
//  (2) saving one section key by key (erase, then 82 writes, each a whole-file atomic
//      write), against one whole-file write.
// Prints best and median times of several runs and their ratios.

#include "benchtiming.h"
#include "common/inidocument.h"
#include "common/inistore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace BenchTiming;

namespace {

// The counts are tied to fixed figures further down: part (2) saves section 20 and looks up Dir40,
// and its 83 writes are 1 erase + 2 header keys + 2 * 40 group keys. Changing either constant
// means changing those as well.
constexpr int SectionCount = 40;
constexpr int GroupCount = 40;

void print(const char *what, const Timing &t)
{
    std::printf("  %-52s best %9.3f ms   median %9.3f ms\n", what, t.best, t.median);
}

QString sectionName(int s)
{
    return QString::number(s);
}

QString groupName(int s, int k)
{
    return QStringLiteral("Группа %1-%2").arg(s).arg(k);
}

// Test data only: the path is stored and compared as text, and nothing here opens it.
QString documentPath(int s, int k)
{
    return QStringLiteral("C:\\Табло\\Расписание\\Раздел %1\\Группа %2.pdf").arg(s).arg(k);
}

// The order the schedule editor saves a section in.
void fillSection(IniStore &store, int s)
{
    const QString section = sectionName(s);
    store.writeString(section, QStringLiteral("Razdel"), QStringLiteral("Раздел %1").arg(s));
    store.writeInteger(section, QStringLiteral("Countgroup"), GroupCount);
    // Keys count from 1, so a section ends with Group40 and Dir40; readAllKeys relies on the same
    // numbering.
    for (int k = 1; k <= GroupCount; ++k) {
        store.writeString(section, QStringLiteral("Group%1").arg(k), groupName(s, k));
        store.writeString(section, QStringLiteral("Dir%1").arg(k), documentPath(s, k));
    }
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // The chain stops at the first failure, so commit() is reached only once every byte is written
    // and flushed. Without a commit QSaveFile drops its temporary file and the previous file stays
    // as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.commit();
}

// Lets the file's time stamps fall behind the file clock's tick, as they are for any file
// not written this very moment; until then a store compares bytes to be sure.
void settle()
{
    QThread::msleep(30);
}

int checked = 0; // values read, checked, so that no read can be skipped

// Ends the whole run on the first wrong value, so no ratio is ever printed from reads or writes
// that went wrong.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "wrong result: %s\n", what);
        std::exit(1);
    }
    ++checked;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raspisanie.ini"));
    {
        // One batch gathers 2 + 40 * 82 = 3282 writes into a single commit. The block destroys
        // this store before the file is read back and timed.
        IniStore store(path);
        store.beginBatch();
        store.writeString(QStringLiteral("ini"), QStringLiteral("file"), QStringLiteral("1"));
        store.writeInteger(QStringLiteral("ini"), QStringLiteral("countrazdel"), SectionCount);
        for (int s = 1; s <= SectionCount; ++s)
            fillSection(store, s);
        check(store.commitBatch(), "building the file");
    }
    const QByteArray original = readBytes(path);
    const IniDocument parsed = IniDocument::fromBytes(original);
    // The line printed next names Windows-1251 as fixed text; this check is what makes it true.
    check(parsed.encoding() == IniDocument::Encoding::Windows1251, "8-bit file");
    std::printf("schedule file: %d sections x %d groups, %d lines, %lld bytes, Windows-1251\n",
                SectionCount, GroupCount, parsed.lineCount(), qint64(original.size()));

    // Generic so that IniStore and IniSnapshot go through exactly the same 2 * 40 * 40 = 3200
    // reads and their times can be compared.
    const auto readAllKeys = [](const auto &source) {
        for (int s = 1; s <= SectionCount; ++s) {
            const QString section = sectionName(s);
            for (int k = 1; k <= GroupCount; ++k) {
                const QString name =
                    source.readString(section, QStringLiteral("Group%1").arg(k), QString());
                const QString document =
                    source.readString(section, QStringLiteral("Dir%1").arg(k), QString());
                // The default is an empty string, so a missing key fails here. The shortest real
                // name, "Группа 1-1", has 10 characters.
                check(name.size() > 8 && document.endsWith(QLatin1String(".pdf")), "read");
            }
        }
    };

    const int runs = 15;
    std::printf("\n(1) read %d keys (Group k and Dir k of every section)\n",
                2 * SectionCount * GroupCount);
    settle();
    // Each run builds a new store, so the first load of the file is part of the time, while all
    // 3200 reads share that one object.
    const Timing storeSettled = measure(runs, nullptr, [&] { readAllKeys(IniStore(path)); });
    print("IniStore, key by key, file written earlier", storeSettled);
    // Rewriting the same bytes before the reads keeps the time stamps fresh, the case that
    // settle() avoids elsewhere.
    const Timing storeFresh = measure(
        runs, [&] { check(writeWhole(path, original), "rewrite"); },
        [&] { readAllKeys(IniStore(path)); });
    print("IniStore, key by key, file written just before", storeFresh);
    settle();
    const Timing oneParse = measure(runs, nullptr, [&] {
        const IniSnapshot snapshot(path);
        // 40 numbered sections plus "ini" make 41.
        check(snapshot.sections().size() == SectionCount + 1, "parse");
    });
    print("baseline: one parse (IniSnapshot)", oneParse);
    const Timing snapshotReads = measure(runs, nullptr, [&] { readAllKeys(IniSnapshot(path)); });
    print("context: IniSnapshot, then the same reads", snapshotReads);
    // A single run is enough here, as it already parses the file 3200 times, twice for each group.
    const Timing parsePerRead = measure(1, nullptr, [&] {
        for (int s = 1; s <= SectionCount; ++s) {
            for (int k = 1; k <= GroupCount; ++k) {
                const QString section = sectionName(s);
                check(!IniSnapshot(path)
                           .readString(section, QStringLiteral("Group%1").arg(k), {})
                           .isEmpty(),
                      "read");
                check(!IniSnapshot(path)
                           .readString(section, QStringLiteral("Dir%1").arg(k), {})
                           .isEmpty(),
                      "read");
            }
        }
    });
    print("context: a parse for every read (no kept copy)", parsePerRead);
    std::printf(
        "  ratio key by key / one parse: %.2f (file written earlier), %.2f (just written)\n",
        storeSettled.median / oneParse.median, storeFresh.median / oneParse.median);

    std::printf("\n(2) save section 20: erase it, then Razdel, Countgroup and %d keys\n",
                2 * GroupCount);
    const int saveRuns = 7;
    // Every run leaves section 20 filled again, so the next one has the same section to erase.
    // settle() comes between runs because the run before has just written the file.
    const Timing keyByKey = measure(saveRuns, settle, [&] {
        IniStore store(path);
        check(store.eraseSection(sectionName(20)), "erase");
        fillSection(store, 20);
    });
    print("IniStore, key by key (83 whole-file writes)", keyByKey);
    // Kept as the payload of the whole-file baseline and as the expected result of the batch, so
    // all three ways of saving end in the same bytes.
    const QByteArray saved = readBytes(path);
    // Dir40 is the last key fillSection writes, so finding it shows that the save ran to its end.
    check(IniSnapshot(path).readString(QStringLiteral("20"), QStringLiteral("Dir40"), {})
              == documentPath(20, 40),
          "saved section");
    const Timing wholeWrite =
        measure(saveRuns, settle, [&] { check(writeWhole(path, saved), "write"); });
    print("baseline: one whole-file write (QSaveFile)", wholeWrite);
    const Timing batch = measure(saveRuns, settle, [&] {
        IniStore store(path);
        store.beginBatch();
        store.eraseSection(sectionName(20));
        fillSection(store, 20);
        check(store.commitBatch(), "batch");
    });
    // Compares byte for byte, so a difference in the order of sections or keys would fail too, not
    // just a wrong value.
    check(readBytes(path) == saved, "batch writes the same file");
    print("context: IniStore batch (erase + 82 keys, one write)", batch);
    // A ratio near 83 would mean that each keyed write costs about as much as one baseline write;
    // the second figure spreads the median over the 83 writes.
    std::printf("  ratio key by key / one whole-file write: %.1f (%.2f ms per write)\n",
                keyByKey.median / wholeWrite.median, keyByKey.median / 83);
    std::printf("  ratio batch / one whole-file write: %.2f\n", batch.median / wholeWrite.median);
    std::printf("\n%d results checked\n", checked);
    return 0;
}
