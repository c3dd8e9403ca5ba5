// Rewrites one INI file through IniStore, again and again, until it is killed. The two
// versions it alternates between differ in every value and in size; a reader that finds
// anything but one of them whole has caught a half-written file.
//
//   inistore_writer FILE            loop: version 0, 1, 0, 1, ... forever
//   inistore_writer FILE VERSION    write that version once and exit (the expected bytes)
//
// In the loop it prints "begin N" before the N-th write reaches the disk and "done N"
// after it has, one line each, flushed at once.

#include "common/inistore.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int KeyCount = 4000;

QString valueFor(int version, int key)
{
    // Version 1 has longer values, so the two files differ in size as well.
    const QString word =
        version == 0 ? QStringLiteral("Значение") : QStringLiteral("Другое значение");
    return QStringLiteral("%1 %2 %3")
        .arg(word)
        .arg(key)
        .arg(QString(10 + (key * 7 + version * 13) % 60, QChar(u'а' + version)));
}

void fillVersion(IniStore &store, int version)
{
    store.beginBatch();
    store.writeInteger(QStringLiteral("Версия"), QStringLiteral("version"), version);
    for (int k = 0; k < KeyCount; ++k)
        store.writeString(QStringLiteral("data"), QStringLiteral("key%1").arg(k),
                          valueFor(version, k));
    store.writeInteger(QStringLiteral("end"), QStringLiteral("version"), version);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: inistore_writer FILE [VERSION]\n");
        return 2;
    }
    IniStore store(QString::fromLocal8Bit(argv[1]));
    if (argc >= 3) {
        fillVersion(store, std::atoi(argv[2]) % 2);
        return store.commitBatch() ? 0 : 1;
    }

    for (long n = 1;; ++n) {
        fillVersion(store, int(n % 2));
        std::printf("begin %ld\n", n);
        std::fflush(stdout);
        if (!store.commitBatch())
            return 1;
        std::printf("done %ld\n", n);
        std::fflush(stdout);
    }
}
