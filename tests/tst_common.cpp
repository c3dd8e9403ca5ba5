/*
 * Runs two QtTest classes in one program: one for reading, editing, encoding, caching and failure
 * handling of INI files, the other for hashing, storing and comparing passwords. Most tests write
 * exact bytes to a file in a temporary folder, act through an IniStore, then compare the bytes on
 * disk with what the same store, a fresh store and an IniSnapshot read, so that a stale cache and
 * a wrong file show up apart. Functions ending in _data fill the rows that the function of the
 * same name fetches. Work that needs another user or little memory runs in a forked child, which
 * reports through its exit code. main() splits the command line between the two classes and joins
 * their results.
 */
#include "common/inidocument.h"
#include "common/inistore.h"
#include "common/passwordcheck.h"
#include "installationsettings.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using TestSupport::readBytes;
using TestSupport::writeBytes;

namespace {

// Given as the fallback in reads, so that getting it back means no key was found. It must differ
// from the empty text, which is a value a key can really have.
const QString Default = QStringLiteral("<default>");

// INI text written the way the kiosk PC keeps it: the 8-bit Cyrillic code page.
QByteArray cp1251(const QString &text)
{
    // A text with no form in the code page becomes a marker that matches no expected file, so a
    // slip in a test's own text fails the comparison instead of reading an empty optional.
    return IniDocument::encodeWindows1251(text).value_or(QByteArray("<not encodable>"));
}

QByteArray utf16le(const QString &text)
{
    // The encoder is made without the flag that writes a byte-order mark, so the mark is put in
    // front by hand. encode() only returns an object that describes the work; turning it into a
    // QByteArray carries it out while the text and the encoder still exist.
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
}

QByteArray utf16leNoMark(const QString &text)
{
    // Cuts off the two mark bytes. sliced() requires them to be there, which utf16le() ensures
    // even for an empty text.
    return utf16le(text).sliced(2);
}

QByteArray utf8bom(const QString &text)
{
    // toUtf8() writes no mark of its own, so the result holds exactly one.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QStringList entries(const QString &dir)
{
    // Hidden entries count as well, so that a temporary file with a leading dot left behind by a
    // write shows up when a test compares the folder's whole list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Waits until the file's last change lies a few clock ticks in the past.
bool waitUntilSettled(const QString &path)
{
    // The change time is used and not the modification time, because a program can set the latter
    // back, as one row of externalRewrite() does.
    const QDateTime changed = QFileInfo(path).metadataChangeTime();
    QDeadlineTimer deadline(2000);
    // A file changed at 1000 ms counts as settled once the clock reads 1030 ms. If the clock stays
    // behind the file's time, the deadline ends the wait after two seconds and the caller's
    // QVERIFY fails.
    while (QDateTime::currentDateTime() < changed.addMSecs(30)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

#ifdef Q_OS_LINUX
// Frees a reader stuck opening a named pipe (by opening its other end) once two seconds have
// passed, so that a test of it fails instead of hanging.
class PipeGuard
{
public:
    // The path is encoded and copied into the thread's function, so the caller's string need not
    // outlive the constructor. The thread starts running here, while the object is still being
    // built.
    explicit PipeGuard(const QString &path)
        : m_thread([this, name = QFile::encodeName(path)] {
            std::unique_lock lock(m_mutex);
            // wait_for() returns m_done when the time runs out, so the body runs only after two
            // seconds without release(). It repeats every two seconds until then, because a reader
            // may reach the pipe after the first attempt.
            while (!m_wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_done; })) {
                // Written while the mutex is held, and set by the time-out itself, before the
                // opening is tried.
                m_freed = true;
                // With O_NONBLOCK, opening the write end fails at once when no reader is there, so
                // the guard cannot get stuck itself. A reader waiting in open() is let through,
                // and the close that follows gives it the end of the file.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        })
    { }
    ~PipeGuard() { release(); }
    // Ends the guard; true when it had to free a reader.
    bool release()
    {
        {
            // The flag changes under the mutex, so the change cannot fall between the thread's
            // test of m_done and its wait. Without that the wake-up could be lost and the join
            // would take up to two seconds longer.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // release() runs twice when a test calls it and the destructor follows; the second call
        // finds the thread already joined and skips the join.
        if (m_thread.joinable())
            m_thread.join();
        // Read after the join, when no other thread can write it any more, so it needs no lock.
        return m_freed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_freed = false;
    // Must stay the last member. Members are built in the order of declaration, and the thread
    // uses the mutex, the condition and both flags from its first moment.
    std::thread m_thread;
};
#endif

// QtTest runs each private slot as a test, and calls a slot ending in _data first to build the
// table for its partner. The tests share the folder and the file counter and keep their stores to
// themselves, so a test that needs a certain file state sets it up itself.
class TestIniStore : public QObject
{
    Q_OBJECT

private slots:
    void readValue_data();
    void readValue();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void typedWrites();

    void write_data();
    void write();
    void keyWrittenTwice();
    void documentIndexFollowsChanges();
    void listing();
    void deleteKey_data();
    void deleteKey();
    void eraseSection_data();
    void eraseSection();
    void unwritableNames_data();
    void unwritableNames();

    void codecTableMatchesIcu();
    void newFileIsWindows1251();
    void encodingRoundTrip_data();
    void encodingRoundTrip();
    void unencodableCharacterSwitchesToUtf8();
    void writtenBytesReadBackTheSame_data();
    void writtenBytesReadBackTheSame();
    void lineEnds_data();
    void lineEnds();
    void longValueKeptWhole();
    void dataFiles();

    void ownWriteNotReparsed();
    void twoStoresOneFile();
    void externalRewrite_data();
    void externalRewrite();
    void externalDelete();
    void coarseTimeStamps();
    void batch();
    void failedBatchDropsChanges();
    void snapshotTakenOnce();

    void unwritablePaths_data();
    void unwritablePaths();
    void failedWriteKeepsOldFile();
    void unreadableFileKeptWhole();
    void hugeFileIsNotLoaded();
    void readability_data();
    void readability();
    void garbageFile_data();
    void garbageFile();
    void killedWriterLeavesWholeFile();

private:
    // One folder for all tests of the class, removed with its contents when the object is
    // destroyed. Tests that compare folder listings therefore take a listing first or work in a
    // subfolder of their own.
    QTemporaryDir m_dir;
    int m_fileCounter = 0;
    // Gives t1.ini, t2.ini and so on, also from one data row to the next. Only the name is made:
    // the file does not exist until a test writes it, and tests for missing files rely on that.
    QString newPath() { return m_dir.filePath(QStringLiteral("t%1.ini").arg(++m_fileCounter)); }
};

// A row holds the bytes of a file, the names asked for and the text expected. Default in the last
// column means that the key must count as missing.
void TestIniStore::readValue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("section line in capitals, key in mixed case")
        << cp1251("[FONT]\r\nSize=12\r\n") << "font"
        << "size"
        << "12";
    QTest::newRow("[Font] and [FONT] are one name") << cp1251("[Font]\r\nstyle=Times\r\n") << "FONT"
                                                    << "STYLE"
                                                    << "Times";
    QTest::newRow("Cyrillic names match without regard to case")
        << cp1251("[Раздел]\r\nКлюч=Да\r\n") << "РАЗДЕЛ"
        << "ключ"
        << "Да";
    QTest::newRow("double quotes removed") << cp1251("[a]\r\nk=\"x y\"\r\n") << "a"
                                           << "k"
                                           << "x y";
    QTest::newRow("single quotes removed") << cp1251("[a]\r\nk='x y'\r\n") << "a"
                                           << "k"
                                           << "x y";
    // The reader takes off one quote at each end and stops: ""x"" becomes "x". The write rows
    // depend on this when they put a second pair around a quoted value.
    QTest::newRow("only one pair of quotes removed") << cp1251("[a]\r\nk=\"\"x\"\"\r\n") << "a"
                                                     << "k"
                                                     << "\"x\"";
    QTest::newRow("blanks inside quotes kept") << cp1251("[a]\r\nk=\" x \"\r\n") << "a"
                                               << "k"
                                               << " x ";
    QTest::newRow("empty quotes give empty text") << cp1251("[a]\r\nk=\"\"\r\n") << "a"
                                                  << "k"
                                                  << "";
    // Quotes come off only as a pair of the same character at both ends. This row and the next
    // three keep the text as it stands; in the last of them a single character is both the first
    // and the last one, so the length must be checked too.
    QTest::newRow("opening quote alone kept") << cp1251("[a]\r\nk=\"x\r\n") << "a"
                                              << "k"
                                              << "\"x";
    QTest::newRow("closing quote alone kept") << cp1251("[a]\r\nk=x\"\r\n") << "a"
                                              << "k"
                                              << "x\"";
    QTest::newRow("different quotes kept") << cp1251("[a]\r\nk=\"x'\r\n") << "a"
                                           << "k"
                                           << "\"x'";
    QTest::newRow("one quote character") << cp1251("[a]\r\nk=\"\r\n") << "a"
                                         << "k"
                                         << "\"";
    QTest::newRow("equals signs inside the value") << cp1251("[a]\r\nk=a=b==c\r\n") << "a"
                                                   << "k"
                                                   << "a=b==c";
    QTest::newRow("blanks around name and value") << cp1251("[a]\r\n  k  =   v w  \r\n") << "a"
                                                  << "k"
                                                  << "v w";
    QTest::newRow("tabs around the value") << cp1251("[a]\r\nk\t=\tv\t\r\n") << "a"
                                           << "k"
                                           << "v";
    // QString::trimmed() would take this character off, since QChar::isSpace() counts U+00A0 as a
    // space. The blanks and tabs in the rows above go, this one stays.
    QTest::newRow("no-break space belongs to the value")
        << cp1251(QStringLiteral("[a]\r\nk=1\u00A0\r\n")) << "a"
        << "k" << QStringLiteral("1\u00A0");
    // The key exists, so readString() must not fall back and valueExists() must be true. The test
    // derives both from the expected text being different from Default.
    QTest::newRow("empty value is empty, not the default") << cp1251("[a]\r\nk=\r\n") << "a"
                                                           << "k"
                                                           << "";
    QTest::newRow("name with a blank inside") << cp1251("[a]\r\nmy key = 5\r\n") << "a"
                                              << "my key"
                                              << "5";
    // The names passed by the caller are trimmed like those in the file, so " k " finds k.
    QTest::newRow("asked name with blanks around") << cp1251("[a]\r\nk=5\r\n") << " a "
                                                   << " k "
                                                   << "5";
    QTest::newRow("first matching key wins") << cp1251("[a]\r\nk=1\r\nK=2\r\n") << "a"
                                             << "k"
                                             << "1";
    QTest::newRow("first matching section wins") << cp1251("[a]\r\nk=1\r\n[A]\r\nk=2\r\n") << "a"
                                                 << "k"
                                                 << "1";
    // Sections of one name are not merged: the search ends in the first one, even when the key
    // stands in a later one. Writing and listing follow the same rule, while erasing a section
    // takes them all.
    QTest::newRow("key only in a later section of the same name is not found")
        << cp1251("[a]\r\nx=1\r\n[A]\r\nk=2\r\n") << "a"
        << "k" << Default;
    QTest::newRow("missing key") << cp1251("[a]\r\nk=1\r\n") << "a"
                                 << "m" << Default;
    QTest::newRow("missing section") << cp1251("[a]\r\nk=1\r\n") << "b"
                                     << "k" << Default;
    QTest::newRow("empty file") << QByteArray() << "a"
                                << "k" << Default;
    QTest::newRow("key of the next section not found") << cp1251("[a]\r\n[b]\r\nk=1\r\n") << "a"
                                                       << "k" << Default;
    QTest::newRow("key above the first section belongs to none") << cp1251("k=1\r\n[a]\r\n") << "a"
                                                                 << "k" << Default;
    QTest::newRow("comment line is not a key") << cp1251("[a]\r\n;k=1\r\n") << "a"
                                               << "k" << Default;
    // A semicolon makes a comment only where it begins the line; after a value it is ordinary
    // text.
    QTest::newRow("semicolon after a value is part of it") << cp1251("[a]\r\nk=1 ; note\r\n") << "a"
                                                           << "k"
                                                           << "1 ; note";
    QTest::newRow("line without equals sign ignored") << cp1251("[a]\r\nnonsense\r\nk=1\r\n") << "a"
                                                      << "k"
                                                      << "1";
    QTest::newRow("line with empty name ignored") << cp1251("[a]\r\n=0\r\nk=1\r\n") << "a"
                                                  << "k"
                                                  << "1";
    QTest::newRow("blanks inside the brackets") << cp1251("[ font ]\r\nk=1\r\n") << "font"
                                                << "k"
                                                << "1";
    QTest::newRow("text after the closing bracket") << cp1251("[a] extra\r\nk=1\r\n") << "a"
                                                    << "k"
                                                    << "1";
    QTest::newRow("indented section line") << cp1251("  [a]\r\nk=1\r\n") << "a"
                                           << "k"
                                           << "1";
    QTest::newRow("line feeds only") << cp1251("[a]\nk=1\n") << "a"
                                     << "k"
                                     << "1";
    // A carriage return without a line feed ends a line as well. Otherwise the whole text would be
    // one section line and the key would not be found.
    QTest::newRow("carriage returns only") << cp1251("[a]\rk=1\r") << "a"
                                           << "k"
                                           << "1";
    QTest::newRow("mixed line ends") << cp1251("[a]\r\nx=0\nk=1\r") << "a"
                                     << "k"
                                     << "1";
    QTest::newRow("no line end after the last line") << cp1251("[a]\r\nk=1") << "a"
                                                     << "k"
                                                     << "1";
    // Long enough to show a reader that cuts lines at a fixed length. In the code page each of
    // these letters takes one byte.
    const QString longValue(5000, QChar(u'ж'));
    QTest::newRow("value of 5000 characters") << cp1251("[a]\r\nk=" + longValue + "\r\n") << "a"
                                              << "k" << longValue;
}

void TestIniStore::readValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString path = newPath();
    QVERIFY(writeBytes(path, content));
    // Every row goes through both classes, since the store and the snapshot must give the same
    // answer for the same bytes.
    const IniStore store(path);
    QCOMPARE(store.readString(section, key, Default), expected);
    // No row stores the text of Default as a value, so the expected text alone also tells whether
    // the key must exist.
    QCOMPARE(store.valueExists(section, key), expected != Default);
    const IniSnapshot snapshot(path);
    QCOMPARE(snapshot.readString(section, key, Default), expected);
    QCOMPARE(snapshot.valueExists(section, key), expected != Default);
}

// Where a row expects a number, the fallback differs from it, so a failed conversion cannot pass
// for a good one. In the rejected rows expected equals def.
void TestIniStore::readInteger_data()
{
    QTest::addColumn<QString>("text"); // null: the key is missing
    QTest::addColumn<int>("def");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "12" << -1 << 12;
    QTest::newRow("negative") << "-5" << -1 << -5;
    QTest::newRow("plus sign") << "+7" << -1 << 7;
    QTest::newRow("leading zeros") << "007" << -1 << 7;
    QTest::newRow("0x hexadecimal") << "0x1F" << -1 << 31;
    QTest::newRow("0X hexadecimal, lower-case digits") << "0X1f" << -1 << 31;
    QTest::newRow("dollar hexadecimal") << "$1f" << -1 << 31;
    QTest::newRow("negative hexadecimal") << "-$10" << -1 << -16;
    // All 32 bits set are taken as a bit pattern, which is -1 as a signed number. The fallback is
    // 0 here, so that -1 can only come from the conversion. One digit more, $100000000, needs 33
    // bits and is refused further down.
    QTest::newRow("hexadecimal FFFFFFFF wraps") << "$FFFFFFFF" << 0 << -1;
    QTest::newRow("largest") << "2147483647" << 0 << 2147483647;
    // Written as a subtraction because C++ has no negative literals: 2147483648 alone does not fit
    // an int before the minus sign is applied.
    QTest::newRow("smallest") << "-2147483648" << 0 << int(-2147483647 - 1);
    // Decimal numbers outside the range give the fallback and do not wrap, unlike hexadecimal ones
    // that still fit 32 bits.
    QTest::newRow("one above the largest") << "2147483648" << -1 << -1;
    QTest::newRow("one below the smallest") << "-2147483649" << -1 << -1;
    QTest::newRow("twenty digits") << "99999999999999999999" << -1 << -1;
    QTest::newRow("hexadecimal above 32 bits") << "$100000000" << -1 << -1;
    // The quotes are removed before the conversion, so a quoted number is still a number.
    QTest::newRow("quoted number") << "\"15\"" << -1 << 15;
    QTest::newRow("blanks around") << "  42  " << -1 << 42;
    QTest::newRow("text true") << "true" << 9 << 9;
    QTest::newRow("empty") << "" << 9 << 9;
    QTest::newRow("digits then letters") << "12abc" << 9 << 9;
    QTest::newRow("blank between digits") << "1 2" << 9 << 9;
    QTest::newRow("decimal point") << "1.5" << 9 << 9;
    QTest::newRow("sign alone") << "-" << 9 << 9;
    QTest::newRow("two signs") << "--1" << 9 << 9;
    QTest::newRow("blank after sign") << "- 1" << 9 << 9;
    QTest::newRow("0x alone") << "0x" << 9 << 9;
    QTest::newRow("dollar alone") << "$" << 9 << 9;
    QTest::newRow("hexadecimal digit without prefix") << "1F" << 9 << 9;
    // Unicode counts these characters as digits and QChar::isDigit() accepts them, but the reader
    // takes only 0 to 9.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << 9 << 9;
    // The null text leaves the key out of the file, whereas the row with the empty text writes
    // "k=". Both end at the fallback, by different ways.
    QTest::newRow("missing key") << QString() << 9 << 9;
}

void TestIniStore::readInteger()
{
    QFETCH(QString, text);
    QFETCH(int, def);
    QFETCH(int, expected);

    const QString path = newPath();
    // Written as UTF-8 with a mark because one row holds digits that the 8-bit code page does not
    // have.
    QVERIFY(
        writeBytes(path, text.isNull() ? cp1251("[a]\r\n") : utf8bom("[a]\r\nk=" + text + "\r\n")));
    QCOMPARE(IniStore(path).readInteger("a", "k", def), expected);
    QCOMPARE(IniSnapshot(path).readInteger("a", "k", def), expected);
}

// A boolean is read as a number: zero is false and every other number here is true. The rows with
// numbers use the opposite value as the fallback. The words true and false are no numbers, so they
// give whatever fallback was passed, even "false" with true.
void TestIniStore::readBool_data()
{
    QTest::addColumn<QString>("text"); // null: the key is missing
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");

    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("2") << "2" << false << true;
    QTest::newRow("0x0") << "0x0" << true << false;
    QTest::newRow("true gives the default true") << "true" << true << true;
    QTest::newRow("true gives the default false") << "true" << false << false;
    QTest::newRow("false gives the default true") << "false" << true << true;
    QTest::newRow("empty gives the default") << "" << true << true;
    QTest::newRow("missing key gives the default") << QString() << true << true;
}

void TestIniStore::readBool()
{
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);

    const QString path = newPath();
    QVERIFY(writeBytes(
        path, cp1251(text.isNull() ? "[weather]\r\n" : "[weather]\r\nread=" + text + "\r\n")));
    QCOMPARE(IniStore(path).readBool("weather", "read", def), expected);
    QCOMPARE(IniSnapshot(path).readBool("weather", "read", def), expected);
}

// Typed writes store plain decimal text, and 1 or 0 for a boolean, in the order of the calls. The
// reads that follow pass a fallback unlike the stored value, so they succeed only if the key is
// found and converted.
void TestIniStore::typedWrites()
{
    const QString path = newPath();
    IniStore store(path);
    QVERIFY(store.writeInteger("a", "n", -42));
    QVERIFY(store.writeInteger("a", "max", 2147483647));
    QVERIFY(store.writeBool("a", "yes", true));
    QVERIFY(store.writeBool("a", "no", false));
    QCOMPARE(readBytes(path), cp1251("[a]\r\nn=-42\r\nmax=2147483647\r\nyes=1\r\nno=0\r\n"));
    QCOMPARE(store.readInteger("a", "n", 0), -42);
    QCOMPARE(store.readBool("a", "yes", false), true);
    QCOMPARE(store.readBool("a", "no", true), false);
    QVERIFY(store.writeBool("a", "yes", false));
    // A fresh store has no kept document to answer from, so this shows that the changed flag
    // reached the file.
    QCOMPARE(IniStore(path).readString("a", "yes", Default), "0");
}

// A row gives the file before the write, the one write made, the whole file after it, and the text
// a reader gets back. The last two are checked apart, because a value may be stored in another
// form than it was passed in.
void TestIniStore::write_data()
{
    QTest::addColumn<QByteArray>("initial"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("existing value replaced in place")
        << cp1251("[a]\r\nk=1\r\nm=2\r\n") << "a"
        << "k"
        << "9" << cp1251("[a]\r\nk=9\r\nm=2\r\n") << "9";
    QTest::newRow("name matched without case keeps its spelling")
        << cp1251("[Font]\r\nSize=12\r\n") << "FONT"
        << "size"
        << "14" << cp1251("[Font]\r\nSize=14\r\n") << "14";
    // A new key goes right after the section's last key, not in front of the next section line.
    // The blank line that parts the two sections therefore stays where it was.
    QTest::newRow("new key after the section's last key, before its blank line")
        << cp1251("[a]\r\nk=1\r\n\r\n[b]\r\nx=1\r\n") << "a"
        << "n"
        << "5" << cp1251("[a]\r\nk=1\r\nn=5\r\n\r\n[b]\r\nx=1\r\n") << "5";
    QTest::newRow("new key before a comment that leads the next section")
        << cp1251("[a]\r\nk=1\r\n; about b\r\n[b]\r\n") << "a"
        << "n"
        << "2" << cp1251("[a]\r\nk=1\r\nn=2\r\n; about b\r\n[b]\r\n") << "2";
    // Without any key to follow, the new line goes directly under the section line.
    QTest::newRow("new key in a section without keys")
        << cp1251("[a]\r\n\r\n[b]\r\n") << "a"
        << "n"
        << "5" << cp1251("[a]\r\nn=5\r\n\r\n[b]\r\n") << "5";
    QTest::newRow("new key in the last section") << cp1251("[a]\r\nk=1\r\n") << "a"
                                                 << "n"
                                                 << "5" << cp1251("[a]\r\nk=1\r\nn=5\r\n") << "5";
    QTest::newRow("new section at the end") << cp1251("[a]\r\nk=1\r\n") << "b"
                                            << "x"
                                            << "2" << cp1251("[a]\r\nk=1\r\n[b]\r\nx=2\r\n") << "2";
    QTest::newRow("new section after trailing blank lines")
        << cp1251("[a]\r\nk=1\r\n\r\n") << "b"
        << "x"
        << "2" << cp1251("[a]\r\nk=1\r\n\r\n[b]\r\nx=2\r\n") << "2";
    // QByteArray() is null and stands for no file, while QByteArray("") in the next row is empty
    // but not null and stands for a file of no bytes. Both must end with the same content.
    QTest::newRow("missing file created") << QByteArray() << "a"
                                          << "k"
                                          << "1" << cp1251("[a]\r\nk=1\r\n") << "1";
    QTest::newRow("empty file") << QByteArray("") << "a"
                                << "k"
                                << "1" << cp1251("[a]\r\nk=1\r\n") << "1";
    QTest::newRow("comments and unknown lines kept")
        << cp1251("; settings\r\n[a]\r\n;k=old\r\nsome text\r\nk=1\r\n") << "a"
        << "k"
        << "2" << cp1251("; settings\r\n[a]\r\n;k=old\r\nsome text\r\nk=2\r\n") << "2";
    // Replacing the first duplicate is enough, because readers take the first match as well.
    QTest::newRow("only the first of duplicate keys replaced")
        << cp1251("[a]\r\nk=1\r\nK=2\r\n") << "a"
        << "k"
        << "3" << cp1251("[a]\r\nk=3\r\nK=2\r\n") << "3";
    QTest::newRow("write goes to the first of sections with one name")
        << cp1251("[a]\r\nk=1\r\n[A]\r\nk=2\r\n") << "a"
        << "n"
        << "3" << cp1251("[a]\r\nk=1\r\nn=3\r\n[A]\r\nk=2\r\n") << "3";
    // The stored value already reads as 1, so nothing is written: a rewritten line would have come
    // out as k=1, without the blanks and quotes.
    QTest::newRow("equal value leaves the line as written")
        << cp1251("[a]\r\nk = \"1\"\r\n") << "a"
        << "k"
        << "1" << cp1251("[a]\r\nk = \"1\"\r\n") << "1";
    // The reader trims the blanks around a value, so a value that begins or ends with blanks gets
    // quotes to bring them back unchanged.
    QTest::newRow("value with outer blanks written in quotes")
        << QByteArray() << "a"
        << "k"
        << "  x " << cp1251("[a]\r\nk=\"  x \"\r\n") << "  x ";
    // The reader removes one pair of quotes. Stored as it is, "x" would come back as x; stored as
    // ""x"" it comes back as "x".
    QTest::newRow("value in quotes gets another pair")
        << QByteArray() << "a"
        << "k"
        << "\"x\"" << cp1251("[a]\r\nk=\"\"x\"\"\r\n") << "\"x\"";
    // One quote alone is not a pair and is not removed by the reader, so it needs no protection.
    QTest::newRow("quote at one end written as it is")
        << QByteArray() << "a"
        << "k"
        << "\"x" << cp1251("[a]\r\nk=\"x\r\n") << "\"x";
    QTest::newRow("equals sign in the value") << QByteArray() << "a"
                                              << "k"
                                              << "a=b" << cp1251("[a]\r\nk=a=b\r\n") << "a=b";
    // A line break would end the line and turn the rest of the value into lines of its own. CR LF
    // counts as one break, so it gives one blank and not two.
    QTest::newRow("line breaks in the value written as blanks")
        << QByteArray() << "a"
        << "k"
        << "one\r\ntwo\nthree" << cp1251("[a]\r\nk=one two three\r\n") << "one two three";
    QTest::newRow("empty value") << QByteArray() << "a"
                                 << "k"
                                 << "" << cp1251("[a]\r\nk=\r\n") << "";
    QTest::newRow("names trimmed") << QByteArray() << " a "
                                   << "  k "
                                   << "1" << cp1251("[a]\r\nk=1\r\n") << "1";
    QTest::newRow("Cyrillic value")
        << QByteArray() << "Раздел"
        << "Ключ"
        << "Привет" << cp1251("[Раздел]\r\nКлюч=Привет\r\n") << "Привет";
    // The last line had no line end; after a write it has one.
    QTest::newRow("no line end after the last line") << cp1251("[a]\r\nk=1") << "a"
                                                     << "k"
                                                     << "2" << cp1251("[a]\r\nk=2\r\n") << "2";
}

void TestIniStore::write()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QFETCH(QString, readBack);

    const QString path = newPath();
    // A null QByteArray marks the rows that start without a file; writing it would create an empty
    // file instead.
    if (!initial.isNull())
        QVERIFY(writeBytes(path, initial));
    IniStore store(path);
    QVERIFY(store.writeString(section, key, value));
    // The bytes are compared before any read: reading back could hide a wrong place, a changed
    // comment or another line end.
    QCOMPARE(readBytes(path), expected);
    // Three readers in turn: the store that wrote, which may answer from the document it keeps,
    // then a fresh store and a snapshot, which have only the file.
    QCOMPARE(store.readString(section, key, Default), readBack);
    QCOMPARE(IniStore(path).readString(section, key, Default), readBack);
    QCOMPARE(IniSnapshot(path).readString(section, key, Default), readBack);
}

void TestIniStore::keyWrittenTwice()
{
    const QString path = newPath();
    IniStore store(path);
    QVERIFY(store.writeString("a", "k", "1"));
    QVERIFY(store.writeString("a", "m", "2"));
    QVERIFY(store.writeString("b", "x", "3"));
    // A and K are the same names as a and k, so this replaces the first value. The line keeps its
    // place and its spelling, and no second section appears.
    QVERIFY(store.writeString("A", "K", "4"));
    QCOMPARE(readBytes(path), cp1251("[a]\r\nk=4\r\nm=2\r\n[b]\r\nx=3\r\n"));
}

void TestIniStore::documentIndexFollowsChanges()
{
    // The kept document updates its lookup index in place on most writes; after every
    // change it must answer exactly as a fresh parse of its own text does.
    IniDocument doc =
        IniDocument::fromBytes(cp1251("; head\r\nk=0\r\n[s1]\r\nk1=1\r\n\r\n[S2]\r\n"));
    // The fixed seed gives the same sequence of changes in every run, so a failing step can be
    // repeated.
    QRandomGenerator generator(4711);
    // Returns the prefix with a number from 0 to count - 1, in capitals half of the time. S3 and
    // s3 therefore come up as one name in two spellings.
    const auto name = [&generator](const char *prefix, int count) {
        QString n = QString::fromLatin1(prefix) + QString::number(generator.bounded(count));
        return generator.bounded(2) ? n.toUpper() : n;
    };
    for (int step = 0; step < 1500; ++step) {
        const QString section = name("s", 6);
        // Of twenty outcomes, 0 to 15 set a value, 16 to 18 remove a key and 19 removes a whole
        // section. Sections can so grow to many keys and still vanish now and then, which moves
        // the lines of all that follow.
        const int op = generator.bounded(20);
        if (op < 16)
            doc.setValue(section, name("k", 25), QString::number(step));
        else if (op < 19)
            doc.removeKey(section, name("k", 25));
        else
            doc.removeSection(section);

        // Parsed from the changed document's own text, so its index is built from nothing and
        // serves as the measure for the index kept up to date.
        const IniDocument fresh = IniDocument::fromBytes(doc.toBytes());
        QCOMPARE(doc.sections(), fresh.sections());
        // Asks for every name the generator can make, 6 sections with 25 keys each, or 150 lookups
        // a step. Names that are absent are asked for too, so an index entry left over from a
        // removed line is noticed.
        for (int s = 0; s < 6; ++s) {
            const QString sec = QStringLiteral("s%1").arg(s);
            QCOMPARE(doc.hasSection(sec), fresh.hasSection(sec));
            QCOMPARE(doc.keys(sec), fresh.keys(sec));
            for (int k = 0; k < 25; ++k) {
                const QString key = QStringLiteral("k%1").arg(k);
                QCOMPARE(doc.value(sec, key), fresh.value(sec, key));
            }
        }
    }
}

void TestIniStore::listing()
{
    const QString path = newPath();
    QVERIFY(writeBytes(path,
                       cp1251("k=0\r\n[b]\r\nx=1\r\n[A]\r\nk=1\r\nK=2\r\n; m=0\r\nm=3\r\n"
                              "[a]\r\nz=1\r\n[c]\r\n[Раздел]\r\nКлюч=1\r\n")));
    // The text has a key above all sections, a section that comes back in another case, a repeated
    // key, a commented key and a section without keys. A listing names each section and key once,
    // in the spelling and order of its first appearance.
    const IniStore store(path);
    const IniSnapshot snapshot(path);
    const QStringList sections { "b", "A", "c", "Раздел" };
    QCOMPARE(store.sections(), sections);
    QCOMPARE(snapshot.sections(), sections);
    QCOMPARE(store.keys("a"), QStringList({ "k", "m" }));
    QCOMPARE(snapshot.keys("a"), QStringList({ "k", "m" }));
    QCOMPARE(store.keys("c"), QStringList());
    QCOMPARE(store.keys("missing"), QStringList());
    QCOMPARE(store.keys("раздел"), QStringList({ "Ключ" }));
    QVERIFY(store.sectionExists("C"));
    QVERIFY(snapshot.sectionExists("РАЗДЕЛ"));
    QVERIFY(!store.sectionExists("d"));
    QVERIFY(store.valueExists("a", "M"));
    // The key z stands only in the second section of that name, which lookups do not reach.
    QVERIFY(!store.valueExists("a", "z"));

    // A missing file lists as one without sections; it is no error for a reader.
    const IniStore missing(m_dir.filePath("missing.ini"));
    QCOMPARE(missing.sections(), QStringList());
    QCOMPARE(missing.keys("a"), QStringList());
    QVERIFY(!missing.sectionExists("a"));
}

void TestIniStore::deleteKey_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("key removed") << cp1251("[a]\r\nk=1\r\nm=2\r\n") << "a"
                                 << "K" << cp1251("[a]\r\nm=2\r\n");
    // Every duplicate has to go. With only the first removed, K=3 would become the first match and
    // the deleted key would come back with another value.
    QTest::newRow("later duplicates in the section removed too")
        << cp1251("[a]\r\nk=1\r\nm=2\r\nK=3\r\n") << "a"
        << "k" << cp1251("[a]\r\nm=2\r\n");
    QTest::newRow("same key in another section kept")
        << cp1251("[a]\r\nk=1\r\n[b]\r\nk=2\r\n") << "a"
        << "k" << cp1251("[a]\r\n[b]\r\nk=2\r\n");
    QTest::newRow("comment with the key's name kept") << cp1251("[a]\r\n;k=0\r\nk=1\r\n") << "a"
                                                      << "k" << cp1251("[a]\r\n;k=0\r\n");
    // Deleting what is not there leaves the bytes alone and still counts as success, as
    // deleteKey() checks for every row.
    QTest::newRow("missing key leaves the file") << cp1251("[a]\r\nk=1\r\n") << "a"
                                                 << "x" << cp1251("[a]\r\nk=1\r\n");
    QTest::newRow("missing section leaves the file") << cp1251("[a]\r\nk=1\r\n") << "b"
                                                     << "k" << cp1251("[a]\r\nk=1\r\n");
}

void TestIniStore::deleteKey()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, expected);

    const QString path = newPath();
    QVERIFY(writeBytes(path, initial));
    IniStore store(path);
    QVERIFY(store.deleteKey(section, key));
    QCOMPARE(readBytes(path), expected);
    // Asked of the store that deleted, then of a fresh one, so the key must be gone from the kept
    // document and from the file.
    QVERIFY(!store.valueExists(section, key));
    QVERIFY(!IniStore(path).valueExists(section, key));
}

void TestIniStore::eraseSection_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("section and its keys removed")
        << cp1251("[a]\r\nk=1\r\nm=2\r\n[b]\r\nx=2\r\n") << "a" << cp1251("[b]\r\nx=2\r\n");
    QTest::newRow("last section") << cp1251("[a]\r\nk=1\r\n[b]\r\nx=2\r\n") << "b"
                                  << cp1251("[a]\r\nk=1\r\n");
    QTest::newRow("name without regard to case")
        << cp1251("[Раздел]\r\nk=1\r\n[b]\r\n") << "РАЗДЕЛ" << cp1251("[b]\r\n");
    // A section reaches from its own line to the next section line, with all that lies between,
    // whether or not it belongs to a key.
    QTest::newRow("comments and blank lines inside go with it")
        << cp1251("[a]\r\n; note\r\nk=1\r\n\r\n[b]\r\n") << "a" << cp1251("[b]\r\n");
    // Lines above the first section belong to no section, so no erasing touches them.
    QTest::newRow("lines above the first section kept")
        << cp1251("; top\r\n[a]\r\nk=1\r\n") << "a" << cp1251("; top\r\n");
    // All sections of the name go, for the reason that holds for duplicate keys: the second one
    // would otherwise become the first match and bring its old keys back.
    QTest::newRow("every section of that name")
        << cp1251("[a]\r\nk=1\r\n[b]\r\n[A]\r\nk=2\r\n") << "a" << cp1251("[b]\r\n");
    QTest::newRow("missing section leaves the file")
        << cp1251("[a]\r\nk=1\r\n") << "c" << cp1251("[a]\r\nk=1\r\n");
}

void TestIniStore::eraseSection()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, section);
    QFETCH(QByteArray, expected);

    const QString path = newPath();
    QVERIFY(writeBytes(path, initial));
    IniStore store(path);
    QVERIFY(store.eraseSection(section));
    QCOMPARE(readBytes(path), expected);
    QVERIFY(!store.sectionExists(section));
    QVERIFY(!IniSnapshot(path).sectionExists(section));
}

// Each of these names would read back as something else once written. The key k=1 with value 1,
// for example, would give the line k=1=1, which a reader takes for key k with value 1=1.
void TestIniStore::unwritableNames_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty section") << ""
                                   << "k";
    QTest::newRow("blank section") << "  "
                                   << "k";
    QTest::newRow("empty key") << "a"
                               << "";
    QTest::newRow("closing bracket in section") << "a]"
                                                << "k";
    QTest::newRow("line break in section") << "a\nb"
                                           << "k";
    QTest::newRow("equals sign in key") << "a"
                                        << "k=1";
    QTest::newRow("line break in key") << "a"
                                       << "k\r";
    QTest::newRow("key that reads as a section line") << "a"
                                                      << "[k]";
    QTest::newRow("key that reads as a comment") << "a"
                                                 << ";k";
}

void TestIniStore::unwritableNames()
{
    QFETCH(QString, section);
    QFETCH(QString, key);

    const QString path = newPath();
    IniStore store(path);
    // Tried without a file first: a refused write must not create one.
    QVERIFY(!store.writeString(section, key, "1"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(store.writeString("ok", "k", "1"));
    const QByteArray before = readBytes(path);
    // Tried again with a file present, whose bytes must stay as they were. The valid write in
    // between shows that a refusal does not block the store.
    QVERIFY(!store.writeString(section, key, "2"));
    QCOMPARE(readBytes(path), before);
}

void TestIniStore::codecTableMatchesIcu()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Qt knows this encoding by name only when it has an outside codec library to ask. Without one
    // there is nothing to compare the table with.
    if (!QStringDecoder("windows-1251").isValid())
        QSKIP("Qt is built without ICU: the built-in table is the only decoder");
    QCOMPARE(IniDocument::decodeWindows1251Table(all), IniDocument::decodeWindows1251(all));
    // Decoding all 256 bytes and encoding them again must give the same bytes, which fails if two
    // bytes decode to one character or if a character has no way back.
    QCOMPARE(IniDocument::encodeWindows1251(IniDocument::decodeWindows1251(all)), all);
}

void TestIniStore::newFileIsWindows1251()
{
    const QString path = newPath();
    IniStore store(path);
    QVERIFY(store.writeString("Раздел", "Ключ", "Привет"));
    // The bytes are spelled out here because cp1251() uses the encoder of the class under test and
    // would repeat its mistakes.
    QCOMPARE(
        readBytes(path),
        QByteArray("[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n\xCA\xEB\xFE\xF7=\xCF\xF0\xE8\xE2\xE5\xF2\r\n"));
}

void TestIniStore::encodingRoundTrip_data()
{
    QTest::addColumn<int>("encoding");

    // The encoding is passed as an int, and the test turns it back into the enum value.
    QTest::newRow("Windows-1251") << int(IniDocument::Encoding::Windows1251);
    QTest::newRow("UTF-16LE with byte-order mark") << int(IniDocument::Encoding::Utf16LeBom);
    QTest::newRow("UTF-8 with byte-order mark") << int(IniDocument::Encoding::Utf8Bom);
    // Some editors save "Unicode" without the mark: it stays UTF-16LE, never gains 8-bit text.
    QTest::newRow("UTF-16LE without byte-order mark") << int(IniDocument::Encoding::Utf16Le);
}

void TestIniStore::encodingRoundTrip()
{
    QFETCH(int, encoding);
    // Builds the file and the expected result in the same form, so one text serves all rows. The
    // switch has no default label, so a compiler that checks switches can report an encoding
    // missing here; the return after it is for values outside the enum.
    const auto encode = [encoding](const QString &text) {
        switch (IniDocument::Encoding(encoding)) {
        case IniDocument::Encoding::Windows1251:
            return cp1251(text);
        case IniDocument::Encoding::Utf16LeBom:
            return utf16le(text);
        case IniDocument::Encoding::Utf8Bom:
            return utf8bom(text);
        case IniDocument::Encoding::Utf16Le:
            return utf16leNoMark(text);
        }
        return QByteArray();
    };

    const QString path = newPath();
    QVERIFY(writeBytes(
        path, encode("; Комментарий\r\n[Раздел]\r\nИмя=Привет\r\n[Ёлка]\r\nцвет=зелёный\r\n")));
    IniStore store(path);
    // The names are asked for in another case than the file has, the letter Ё included, so the
    // matching must know Cyrillic letters in each encoding.
    QCOMPARE(store.readString("раздел", "имя", Default), "Привет");
    QCOMPARE(store.readString("ЁЛКА", "Цвет", Default), "зелёный");
    QVERIFY(store.writeString("Раздел", "Имя", "Пока"));
    // The quotation marks, the dash and the numero sign are outside the alphabet but inside the
    // 8-bit code page. The file can therefore stay in that encoding.
    QVERIFY(store.writeString("РАЗДЕЛ", "Новое", "Ёж, ёлка и «кавычки» — №1"));
    QVERIFY(store.writeString("Новый раздел", "Ключ", "Щука"));
    const QString expected =
        "; Комментарий\r\n[Раздел]\r\nИмя=Пока\r\nНовое=Ёж, ёлка и «кавычки» — №1\r\n"
        "[Ёлка]\r\nцвет=зелёный\r\n[Новый раздел]\r\nКлюч=Щука\r\n";
    // Comments and untouched lines are part of the comparison, so neither the encoding nor the
    // mark may change through a write.
    QCOMPARE(readBytes(path), encode(expected));

    const IniSnapshot snapshot(path);
    QCOMPARE(snapshot.readString("раздел", "имя", Default), "Пока");
    QCOMPARE(snapshot.readString("раздел", "новое", Default), "Ёж, ёлка и «кавычки» — №1");
    QCOMPARE(snapshot.readString("новый раздел", "ключ", Default), "Щука");
    QCOMPARE(snapshot.sections(), QStringList({ "Раздел", "Ёлка", "Новый раздел" }));
}

void TestIniStore::unencodableCharacterSwitchesToUtf8()
{
    const QString path = newPath();
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=Привет\r\n")));
    IniStore store(path);

    // The euro sign is in the code page: the file stays 8-bit.
    QVERIFY(store.writeString("a", "price", "€ 100"));
    QCOMPARE(readBytes(path),
             QByteArray("[a]\r\nk=\xCF\xF0\xE8\xE2\xE5\xF2\r\nprice=\x88 100\r\n"));

    // These characters are not in the code page, so the whole file changes to UTF-8 with a mark.
    // The lines already there are converted too: the Cyrillic value written in 8-bit form above
    // must still read the same.
    QVERIFY(store.writeString("a", "m", "漢字 😀"));
    QCOMPARE(readBytes(path), utf8bom("[a]\r\nk=Привет\r\nprice=€ 100\r\nm=漢字 😀\r\n"));
    QCOMPARE(IniSnapshot(path).readString("a", "m", Default), "漢字 😀");
    QCOMPARE(IniStore(path).readString("a", "k", Default), "Привет");

    // Once UTF-8, always UTF-8.
    QVERIFY(store.writeString("a", "m", "Ёж"));
    QCOMPARE(readBytes(path), utf8bom("[a]\r\nk=Привет\r\nprice=€ 100\r\nm=Ёж\r\n"));
}

void TestIniStore::writtenBytesReadBackTheSame_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QString>("removed"); // section removed first, when not empty
    QTest::addColumn<int>("written"); // encoding of the file after the change

    // "A", NUL, "x" is 8-bit (odd length); with [ini] file=1 added the bytes have even
    // length and pass for UTF-16 without a mark.
    QTest::newRow("8-bit bytes that would read as UTF-16")
        << QByteArray("A\0x", 3) << QString() << int(IniDocument::Encoding::Utf8Bom);
    // The first line stays "[Ж]" after the removal: "[" then NUL, still UTF-16.
    QTest::newRow("UTF-16 without a mark keeps its form")
        << utf16leNoMark("[a]\r\nk=1\r\n[Ж]\r\nm=2\r\n") << QStringLiteral("a")
        << int(IniDocument::Encoding::Utf16Le);
}

// Whatever the text, the bytes written decode to that text again: a form the reader would
// take for another encoding is written with a byte-order mark instead.
void TestIniStore::writtenBytesReadBackTheSame()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, removed);
    QFETCH(int, written);

    IniDocument doc = IniDocument::fromBytes(initial);
    if (!removed.isEmpty())
        QVERIFY(doc.removeSection(removed));
    // Adds two lines, which changes the length of the text and with it what the bytes look like to
    // a reader that guesses the encoding.
    QVERIFY(doc.setValue("ini", "file", "1"));
    // In 8-bit form the first row would come to 3 + 2 + 7 + 8 = 20 bytes: the old line and its
    // line end, then [ini] and file=1 with theirs. That is an even number, although the start had
    // 3.
    const QByteArray bytes = doc.toBytes();
    // Asked after toBytes(), so that it tells the form in which the bytes were made.
    QCOMPARE(int(doc.encoding()), written);

    const IniDocument again = IniDocument::fromBytes(bytes);
    QCOMPARE(int(again.encoding()), written);
    // A text decoded in the wrong encoding would break into other lines and sections, so these are
    // compared before the single value.
    QCOMPARE(again.lineCount(), doc.lineCount());
    QCOMPARE(again.sections(), doc.sections());
    QCOMPARE(again.value("ini", "file"), QStringLiteral("1"));
    // A second write keeps the form.
    IniDocument copy = again;
    QCOMPARE(copy.toBytes(), bytes);
}

// Two styles are kept: LF alone and CR LF, when the whole file uses them. A file with lone
// carriage returns or with a mixture is written with CR LF on every line, the old lines included.
void TestIniStore::lineEnds_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("expected"); // after writing [a] n=2
    QTest::addColumn<bool>("utf16");

    QTest::newRow("CR LF kept") << "[a]\r\nk=1\r\n"
                                << "[a]\r\nk=1\r\nn=2\r\n"
                                << false;
    QTest::newRow("LF kept") << "[a]\nk=1\n"
                             << "[a]\nk=1\nn=2\n"
                             << false;
    // The missing line end of the last old line is added in the file's own style, so that the new
    // key does not run on behind the old value.
    QTest::newRow("LF kept without a final line end") << "[a]\nk=1"
                                                      << "[a]\nk=1\nn=2\n"
                                                      << false;
    QTest::newRow("CR written as CR LF") << "[a]\rk=1\r"
                                         << "[a]\r\nk=1\r\nn=2\r\n"
                                         << false;
    QTest::newRow("mixed written as CR LF") << "[a]\nk=1\r\n"
                                            << "[a]\r\nk=1\r\nn=2\r\n"
                                            << false;
    QTest::newRow("UTF-16LE with LF kept") << "[a]\nk=1\n"
                                           << "[a]\nk=1\nn=2\n"
                                           << true;
    QTest::newRow("UTF-16LE with CR LF kept") << "[a]\r\nk=1\r\n"
                                              << "[a]\r\nk=1\r\nn=2\r\n"
                                              << true;
}

void TestIniStore::lineEnds()
{
    QFETCH(QString, initial);
    QFETCH(QString, expected);
    QFETCH(bool, utf16);
    const auto encode = [utf16](const QString &text) {
        return utf16 ? utf16le(text) : cp1251(text);
    };

    const QString path = newPath();
    QVERIFY(writeBytes(path, encode(initial)));
    IniStore store(path);
    QVERIFY(store.writeString("a", "n", "2"));
    QCOMPARE(readBytes(path), encode(expected));
    // The next round keeps the style it found.
    QVERIFY(IniStore(path).writeString("a", "n", "3"));
    // Works on a copy, because replace() changes the string it is called on.
    QCOMPARE(readBytes(path), encode(QString(expected).replace("n=2", "n=3")));
    // This store made the first write but not the second, so it has to notice the change made by
    // the other store.
    QCOMPARE(store.readString("a", "n", Default), "3");
    QCOMPARE(store.readString("a", "k", Default), "1");
}

void TestIniStore::longValueKeptWhole()
{
    QString value;
    // Each piece carries the length reached before it, 0, then 20, then 41 and so on. A part that
    // is lost, doubled or moved therefore changes the text and not just its length.
    while (value.size() < 10000)
        value += QStringLiteral("Длинное значение %1; ").arg(value.size());
    // The last piece runs past 10000 characters; cutting it off gives the exact length checked
    // below.
    value.truncate(10000);

    const QString path = newPath();
    IniStore store(path);
    QVERIFY(store.writeString("a", "k", value));
    // A key behind the long one shows that the long line still ends where it should.
    QVERIFY(store.writeString("a", "after", "1"));
    QCOMPARE(store.readString("a", "k", Default), value);
    // The length is compared first, since a failure then prints two numbers and not two texts of
    // 10000 characters.
    QCOMPARE(IniStore(path).readString("a", "k", Default).size(), 10000);
    QCOMPARE(IniStore(path).readString("a", "k", Default), value);
    QCOMPARE(IniSnapshot(path).readString("a", "k", Default), value);
    QCOMPARE(readBytes(path), cp1251("[a]\r\nk=" + value + "\r\nafter=1\r\n"));

    // A file written by someone else with a longer value still.
    const QString huge = QString(100000, QChar(u'я'));
    // Ten times longer and written past the store, so the store also has to drop the document it
    // keeps.
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=" + huge + "\r\n")));
    QCOMPARE(store.readString("a", "k", Default), huge);
}

void TestIniStore::dataFiles()
{
    const QString path = newPath();
    // The tests write, so they work on a copy and leave the data folder as it is.
    QVERIFY(QFile::copy(TABLO_TEST_DATA "/common/vitrina-1251.ini", path));
    const QByteArray original = readBytes(path);
    IniStore store(path);
    QCOMPARE(store.readInteger("font", "size", 18), 12);
    QCOMPARE(store.readString("Font", "StyleFont", "[]"), "[fsBold,fsUnderline]");
    QCOMPARE(store.readString("Name", "ButtonCalendar", Default), "Календарь событий");
    // The same key read with both fallbacks returns the fallback each time, so the stored text is
    // not a number, as in the word rows of readBool_data().
    QCOMPARE(store.readBool("weather", "read", true), true);
    QCOMPARE(store.readBool("weather", "read", false), false);
    QCOMPARE(store.readBool("Schedule", "View", true), false);
    QCOMPARE(store.readString("Name", "ButtonPhoto", "Фотоматериалы"), "Фотоматериалы");
    QVERIFY(store.writeString("Name", "ButtonSite", "Новый САЙТ"));
    QVERIFY(store.writeString("Name", "ButtonPhoto", "Фото"));
    // The expected file is the original with just the touched lines changed. Comments, blank
    // lines, spacing and quotes elsewhere must come through byte for byte.
    QByteArray expected = original;
    expected.replace(cp1251("ButtonSite=Ваш САЙТ\r\n"), cp1251("ButtonSite=Новый САЙТ\r\n"));
    // The new key must land right behind this line, the last key of its section.
    expected.replace(cp1251("\"Календарь событий\"\r\n"),
                     cp1251("\"Календарь событий\"\r\nButtonPhoto=Фото\r\n"));
    QCOMPARE(readBytes(path), expected);

    const QString locator = newPath();
    QVERIFY(QFile::copy(TABLO_TEST_DATA "/common/filesetting-utf16le.ini", locator));
    IniStore locatorStore(locator);
    // A backslash in a value is an ordinary character, so a Windows path is stored and read as it
    // stands.
    QCOMPARE(locatorStore.readString("file", "filedir", Default), "C:\\Табло\\vitrina.ini");
    QVERIFY(locatorStore.writeString("file", "filedir", "D:\\Общая папка\\vitrina.ini"));
    QCOMPARE(readBytes(locator),
             utf16le("[file]\r\nfiledir=D:\\Общая папка\\vitrina.ini\r\n[passwd]\r\npasswd=5730\r\n"
                     "[ini]\r\nfile=1\r\n"));
}

void TestIniStore::ownWriteNotReparsed()
{
    const QString path = newPath();
    IniStore store(path);
    QVERIFY(store.writeString("a", "k", "1"));
    // The count covers all documents of the program, so the test remembers where it starts and
    // compares differences.
    const qint64 parses = IniDocument::parseCount();
    for (int i = 0; i < 20; ++i) {
        QVERIFY(store.writeInteger("a", "k", i));
        QCOMPARE(store.readInteger("a", "k", -1), i);
    }
    // The reads in the loop come right after a write, the next one after the file has settled. In
    // neither case may the store parse what it wrote itself.
    QVERIFY(waitUntilSettled(path));
    QCOMPARE(store.readInteger("a", "k", -1), 19);
    QCOMPARE(IniDocument::parseCount(), parses);

    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=100\r\n")));
    QCOMPARE(store.readInteger("a", "k", -1), 100);
    // A change from outside costs exactly one parse; the second read below must answer from the
    // document kept since then.
    QCOMPARE(IniDocument::parseCount(), parses + 1);
    QCOMPARE(store.readInteger("a", "k", -1), 100);
    QCOMPARE(IniDocument::parseCount(), parses + 1);
}

void TestIniStore::twoStoresOneFile()
{
    const QString path = newPath();
    IniStore first(path);
    IniStore second(path);
    // The second store reads before the file exists, so it must not hold on to the answer that
    // there is nothing.
    QCOMPARE(second.readString("a", "k", Default), Default);
    QVERIFY(first.writeString("a", "k", "1"));
    QCOMPARE(second.readString("a", "k", Default), "1");
    // Same size, written at once: the renamed file may even get the freed inode back.
    for (int i = 0; i < 100; ++i) {
        // The stores swap roles every round, so each one has to notice the other's change after a
        // write of its own. In round 0 the second store writes and the first one reads.
        IniStore &writer = i % 2 ? first : second;
        IniStore &reader = i % 2 ? second : first;
        QVERIFY(writer.writeBool("a", "flag", i % 3 == 0));
        // The fallback is the opposite of what was written, so a reader that finds no key fails
        // too.
        QCOMPARE(reader.readBool("a", "flag", i % 3 != 0), i % 3 == 0);
    }
    QVERIFY(second.eraseSection("a"));
    QVERIFY(!first.sectionExists("a"));
}

void TestIniStore::externalRewrite_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("settled");

    // Three ways of changing the file, each right after its creation and after a pause. The pause
    // matters because fresh time stamps may be too coarse to tell two changes apart.
    for (bool settled : { false, true }) {
        const char *when = settled ? ", file settled first" : ", at once";
        QTest::addRow("rewritten in place%s", when) << "in place" << settled;
        QTest::addRow("rewritten in place, modification time set back%s", when)
            << "time set back" << settled;
        QTest::addRow("replaced by rename%s", when) << "rename" << settled;
    }
}

void TestIniStore::externalRewrite()
{
    QFETCH(QString, how);
    QFETCH(bool, settled);

    const QString path = newPath();
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=1\r\n")));
    if (settled)
        QVERIFY(waitUntilSettled(path));
    const IniStore store(path);
    // This first read makes the store load the file; without it the later read could not show a
    // stale document.
    QCOMPARE(store.readString("a", "k", Default), "1");
    const QDateTime modified = QFileInfo(path).lastModified();

    // As long as the old text, so the file size gives no hint of the change.
    const QByteArray next = cp1251("[a]\r\nk=2\r\n");
    if (how == "rename") {
        const QString other = path + ".new";
        QVERIFY(writeBytes(other, next));
        // On POSIX systems std::rename() replaces an existing target in one step, whereas
        // QFile::rename() refuses when the target exists.
        QVERIFY(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData())
            == 0);
    } else {
        QVERIFY(writeBytes(path, next));
    }
    if (how == "time set back") {
        QFile file(path);
        // setFileTime() needs an open file. ReadWrite leaves the content alone, while WriteOnly by
        // itself would empty the file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Now the size and the modification time are the same as before the change, and the store
        // must still find it.
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QCOMPARE(store.readString("a", "k", Default), "2");
}

void TestIniStore::externalDelete()
{
    const QString path = newPath();
    IniStore store(path);
    QVERIFY(store.writeString("a", "k", "1"));
    QVERIFY(QFile::remove(path));
    // With the file gone its keys are gone as well: the store may not go on answering from the
    // document it keeps.
    QCOMPARE(store.readString("a", "k", Default), Default);
    QVERIFY(!store.sectionExists("a"));
    // The same store must also notice that the file has come back.
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=3\r\n")));
    QCOMPARE(store.readString("a", "k", Default), "3");
}

void TestIniStore::coarseTimeStamps()
{
    // As on a file system that keeps whole seconds: a rewrite of the same size within the
    // second, in place or by a rename that gets the freed inode back, changes no field
    // stat() shows; the store must look at the bytes then.
    IniStoreTesting::setTimeStampStep(1000000000);
    // The step outlives this test, and a failed check returns early from the function. The scope
    // guard puts it back on every way out, so that later tests run with the real time stamps.
    const auto restore = qScopeGuard([] { IniStoreTesting::setTimeStampStep(0); });

    const QString path = newPath();
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=0\r\n")));
    IniStore store(path);
    IniStore other(path);
    QCOMPARE(store.readInteger("a", "k", -1), 0);
    // The numbers have one digit, so each rewrite has the same size as the one before.
    for (int i = 1; i < 10; ++i) {
        QVERIFY(writeBytes(path, cp1251(QStringLiteral("[a]\r\nk=%1\r\n").arg(i))));
        QCOMPARE(store.readInteger("a", "k", -1), i);
    }
    for (int i = 0; i < 20; ++i) {
        IniStore &writer = i % 2 ? store : other;
        IniStore &reader = i % 2 ? other : store;
        // The remainder keeps the values to one digit here too, so round 10 writes 0 and not 10.
        QVERIFY(writer.writeInteger("a", "k", i % 10));
        QCOMPARE(reader.readInteger("a", "k", -1), i % 10);
    }
}

void TestIniStore::batch()
{
    const QString path = newPath();
    IniStore store(path);
    const IniStore other(path);
    QVERIFY(store.writeString("a", "k", "1"));
    QVERIFY(store.writeString("old", "x", "1"));
    const QByteArray before = readBytes(path);

    // From here on the changes go only into the kept document. Each call still reports success,
    // because a failure to write can show only at the commit.
    store.beginBatch();
    QVERIFY(store.writeString("a", "k", "2"));
    QVERIFY(store.writeString("b", "x", "3"));
    QVERIFY(store.eraseSection("old"));
    QVERIFY(store.writeInteger("b", "n", 4));
    QCOMPARE(readBytes(path), before);
    // The store that runs the batch sees its pending changes, while the other store below sees
    // what is on disk.
    QCOMPARE(store.readString("a", "k", Default), "2");
    QCOMPARE(store.readInteger("b", "n", 0), 4);
    QCOMPARE(other.readString("a", "k", Default), "1");
    QCOMPARE(other.readString("b", "x", Default), Default);

    const qint64 parses = IniDocument::parseCount();
    QVERIFY(store.commitBatch());
    QCOMPARE(readBytes(path), cp1251("[a]\r\nk=2\r\n[b]\r\nx=3\r\nn=4\r\n"));
    QCOMPARE(store.readString("b", "x", Default), "3");
    // Compared before the other store reads again, since that read has to parse the new file and
    // would raise the count.
    QCOMPARE(IniDocument::parseCount(), parses);
    QCOMPARE(other.readString("b", "x", Default), "3");

    // A batch that changes nothing writes nothing, not even a new file.
    const QString untouched = newPath();
    IniStore empty(untouched);
    empty.beginBatch();
    // There is nothing to delete, so the document stays unchanged and the commit has nothing to
    // write.
    QVERIFY(empty.deleteKey("a", "k"));
    QVERIFY(empty.commitBatch());
    QVERIFY(!QFile::exists(untouched));
}

void TestIniStore::failedBatchDropsChanges()
{
    const QString path = m_dir.filePath("no-such-folder/batch.ini");
    IniStore store(path);
    store.beginBatch();
    // The folder is missing, yet this succeeds: the path is not touched until the commit.
    QVERIFY(store.writeString("a", "k", "1"));
    QCOMPARE(store.readString("a", "k", Default), "1");
    QVERIFY(!store.commitBatch());
    // A failed commit throws the pending values away, so the store shows the state of the disk
    // again and not values that were never saved.
    QCOMPARE(store.readString("a", "k", Default), Default);
    // A write does not create missing folders on its way to the file.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("no-such-folder")));
}

void TestIniStore::snapshotTakenOnce()
{
    const QString path = newPath();
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=1\r\n")));
    const IniSnapshot snapshot(path);
    QCOMPARE(snapshot.path(), path);
    // The value and the list of sections both change after the snapshot was taken. It must go on
    // showing the first state, unlike a store.
    QVERIFY(writeBytes(path, cp1251("[a]\r\nk=2\r\n[b]\r\n")));
    QCOMPARE(snapshot.readString("a", "k", Default), "1");
    QCOMPARE(snapshot.sections(), QStringList({ "a" }));
    QCOMPARE(IniSnapshot(path).readString("a", "k", Default), "2");

    const IniSnapshot missing(m_dir.filePath("missing.ini"));
    QCOMPARE(missing.readString("a", "k", Default), Default);
    QCOMPARE(missing.readInteger("a", "k", 7), 7);
    QCOMPARE(missing.sections(), QStringList());
}

void TestIniStore::unwritablePaths_data()
{
    QTest::addColumn<QString>("path");

    // These objects are made here because QtTest calls the data function before the rows run. They
    // are then already in the folder when each row takes its listing.
    QVERIFY(writeBytes(m_dir.filePath("plain-file"), "not a folder"));
    QVERIFY(QDir(m_dir.path()).mkpath("a-folder"));
    QTest::newRow("missing folder") << m_dir.filePath("missing-folder/x.ini");
    QTest::newRow("parent is a regular file") << m_dir.filePath("plain-file/x.ini");
    QTest::newRow("path is a folder") << m_dir.filePath("a-folder");
    QTest::newRow("empty path") << QString();
}

void TestIniStore::unwritablePaths()
{
    QFETCH(QString, path);

    // Taken before anything is tried, so a folder, file or temporary file left by a failed write
    // makes the lists differ.
    const QStringList before = entries(m_dir.path());
    IniStore store(path);
    QCOMPARE(store.readString("a", "k", Default), Default);
    QCOMPARE(store.readInteger("a", "k", 5), 5);
    QCOMPARE(store.sections(), QStringList());
    QVERIFY(!store.writeString("a", "k", "1"));
    QVERIFY(!store.writeInteger("a", "n", 1));
    QVERIFY(!store.writeBool("a", "b", true));
    QCOMPARE(store.readString("a", "k", Default), Default);
    // Deleting from a file without keys needs no write, so it succeeds even where writing is
    // impossible.
    QVERIFY(store.deleteKey("a", "k"));
    QVERIFY(store.eraseSection("a"));
    store.beginBatch();
    // Within a batch the write is only noted; the commit reports the failure.
    QVERIFY(store.writeString("a", "k", "1"));
    QVERIFY(!store.commitBatch());
    QCOMPARE(entries(m_dir.path()), before);
    QCOMPARE(IniSnapshot(path).readString("a", "k", Default), Default);
}

void TestIniStore::failedWriteKeepsOldFile()
{
#ifdef Q_OS_LINUX
    // Root ignores permissions, but not the file size limit.
    const QString dir = m_dir.filePath("size-limit");
    // The test has a folder to itself, so the listing below can name the one file that may be
    // left.
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "/x.ini";
    IniStore store(path);
    QVERIFY(store.writeString("a", "k", "old"));
    const QByteArray before = readBytes(path);

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write beyond the limit sends SIGXFSZ, which by default ends the program. Ignored, it lets
    // the write call fail with an error that the store can report.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again afterwards.
    limited.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The value has 10000 bytes against a limit of 4096. The result is kept and checked later,
    // because a failed check would return here and leave the limit on the whole program, its test
    // output included.
    const bool written = store.writeString("a", "k", QString(10000, QChar(u'x')));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    QVERIFY(!written);
    QCOMPARE(readBytes(path), before);
    // The store must forget the value it could not save and answer with the one on disk.
    QCOMPARE(store.readString("a", "k", Default), "old");
    QCOMPARE(entries(dir), QStringList({ "x.ini" }));
    QVERIFY(store.writeString("a", "k", "new"));
    QCOMPARE(IniStore(path).readString("a", "k", Default), "new");
#else
    QSKIP("needs a file size limit");
#endif
}

void TestIniStore::unreadableFileKeptWhole()
{
#ifdef Q_OS_LINUX
    // A file that exists but cannot be read reads as empty; a write must not replace the
    // keys nobody could see with the one key written.
    const QString dir = m_dir.filePath("unreadable");
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "/x.ini";
    const QByteArray before = "[a]\r\nk=1\r\nm=2\r\n";
    QVERIFY(writeBytes(path, before));
    // Writing stays permitted and reading does not, so a store that never checked whether it could
    // read would have a way to replace the file.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

    // Root reads every file: the store then works in a child running as an ordinary user.
    const bool root = geteuid() == 0;
    constexpr uid_t Nobody = 65534;
    if (root) {
        // The temporary folder belongs to its owner alone. An ordinary user needs the execute
        // permission on every folder of the path to reach the file.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(m_dir.path(), open));
        // The child may also create files in this folder. Without that a write would fail for lack
        // of permission there, and the test would say nothing about the store's own refusal.
        QVERIFY(
            QFile::setPermissions(dir, open | QFileDevice::WriteOther | QFileDevice::ReadOther));
        QCOMPARE(::chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
    }
    // Empties the output buffers first, since the child gets a copy of them and could print the
    // same text a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The group is changed before the user: once the process has given up root, it may no
        // longer change its group. Exit code 100 tells a failed change apart from the failure
        // bits.
        if (root && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(100);
        IniStore store(path);
        // Each failed check sets a bit of its own, so one exit code can tell of several. A code of
        // 6, for example, means that both the write and a deletion were reported as done.
        int failures = 0;
        if (store.readString("a", "k", Default) != Default)
            failures |= 1;
        if (store.writeString("a", "j", "2"))
            failures |= 2;
        // For a missing file these two succeed, as there is nothing to delete. Here the keys exist
        // but are unknown, so success would be a false report.
        if (store.deleteKey("a", "k") || store.eraseSection("a"))
            failures |= 4;
        store.beginBatch();
        if (store.writeString("a", "j", "2"))
            failures |= 8;
        store.commitBatch();
        // Ends the child at once. If it returned instead, it would run the remaining tests a
        // second time and remove the folder it shares with the parent.
        _exit(failures);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    QVERIFY(WIFEXITED(status));
    // 1: read not the default, 2: write reported done, 4: delete or erase reported done,
    // 8: batch reported done.
    QCOMPARE(WEXITSTATUS(status), 0);

    // The parent needs the read permission back to compare the bytes, and so does the store that
    // is tried at the end.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(entries(dir), QStringList({ "x.ini" }));
    // Readable again: the store writes as before.
    IniStore store(path);
    QCOMPARE(store.readString("a", "m", Default), "2");
    QVERIFY(store.writeString("a", "j", "2"));
    QCOMPARE(readBytes(path), before + "j=2\r\n");
#else
    QSKIP("needs file permissions and fork()");
#endif
}

void TestIniStore::hugeFileIsNotLoaded()
{
#ifdef Q_OS_LINUX
    // A settings path pointed at a film by mistake: a file far larger than any settings file
    // is not read into memory (that would end the program at every start) and not written.
    const QString path = m_dir.filePath("film.ini");
    {
        QFile film(path);
        QVERIFY(film.open(QIODevice::WriteOnly));
        // The file begins like a real settings file. A store that loaded it, even in part, would
        // find k and give itself away.
        QVERIFY(film.write("[a]\r\nk=1\r\n") > 0);
        QVERIFY(film.resize(qint64(1) << 30)); // sparse: no disk space used
    }
    const QDateTime modified = QFileInfo(path).lastModified();

    // In a child with little address space, so that a failure cannot hurt this machine.
    std::fflush(nullptr);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 usedKb = 0;
        if (status.open(QIODevice::ReadOnly)) {
            // A line such as "VmSize:  123456 kB" gives 123456: the seven characters of the name
            // are cut off, the blanks are trimmed and the first word is converted.
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    usedKb = line.mid(7).trimmed().split(' ').first().toLongLong();
            }
        }
        // Allows 256 MiB more than the child uses already, counted in kB and then turned into
        // bytes. The file of 1 GiB cannot fit into that, while ordinary work can.
        limit.rlim_cur = rlim_t(usedKb + 256 * 1024) * 1024;
        // If the present size is unknown or the limit cannot be set, the check would run without
        // protection, so the child stops with 100.
        if (usedKb == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(100);
        // Out of memory throws; the test framework would catch it and go on in this child.
        try {
            int failures = 0;
            IniStore store(path);
            if (store.readString("a", "k", Default) != Default)
                failures |= 1;
            if (store.writeString("a", "j", "2"))
                failures |= 2;
            if (IniSnapshot(path).readString("a", "k", Default) != Default)
                failures |= 4;
            _exit(failures);
        } catch (...) {
            _exit(99);
        }
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the reading process died");
    // 1: store read it, 2: store wrote it, 4: snapshot read it, 99: out of memory.
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(QFileInfo(path).size(), qint64(1) << 30);
    // An unchanged modification time shows that the file was not even rewritten with the same
    // content.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
#else
    QSKIP("needs fork() and an address space limit");
#endif
}

void TestIniStore::readability_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readable");
    // Missing, empty or a folder: no keys. Too large to load: keys unknown.
    QTest::newRow("settings file") << "file" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("missing file") << "missing" << true;
    QTest::newRow("folder in its place") << "folder" << true;
    QTest::newRow("far too large for a settings file") << "huge" << false;
#ifdef Q_OS_LINUX
    QTest::newRow("named pipe in its place") << "pipe" << false;
#endif
}

// isReadable() tells whether the keys are known, not whether a file exists. Both classes must
// agree on it.
void TestIniStore::readability()
{
    QFETCH(QString, kind);
    QFETCH(bool, readable);
    // Each kind has a row of its own and so a name of its own; no path meets what another row left
    // behind.
    const QString path = m_dir.filePath("readability-" + kind + ".ini");
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind != "missing" && kind != "pipe")
        QVERIFY(writeBytes(path, kind == "empty" ? QByteArray() : QByteArray("[a]\r\nk=1\r\n")));
    // Grows the file to 100 MiB behind the same two lines, so a store that read it anyway would
    // find k.
    if (kind == "huge")
        QVERIFY(QFile(path).resize(qint64(100) << 20)); // sparse: no disk space used
#ifdef Q_OS_LINUX
    std::optional<PipeGuard> guard;
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The guard has to run before the store sees the path, since a store that opened the pipe
        // would block this thread for good.
        guard.emplace(path);
    }
#endif

    IniStore store(path);
    QCOMPARE(store.isReadable(), readable);
    QCOMPARE(IniSnapshot(path).isReadable(), readable);
    QCOMPARE(store.readString("a", "k", Default), kind == "file" ? "1" : Default);
#ifdef Q_OS_LINUX
    if (guard) {
        // Never opened: opening a pipe waits for a writer that does not come.
        QVERIFY(!guard->release());
        QVERIFY(!store.writeString("a", "k", "2"));
    }
#endif
    // The text has 3 + 2 + 3 + 2 = 10 bytes, so cutting the file to 10 leaves exactly what was
    // written at first.
    if (kind == "huge") {
        // Back to a settings file's size: the same store reads it again.
        QVERIFY(QFile(path).resize(10));
        QVERIFY(store.isReadable());
        QCOMPARE(store.readString("a", "k", Default), "1");
    }
}

void TestIniStore::garbageFile_data()
{
    QTest::addColumn<QByteArray>("content");

    // The array starts with undefined content, and the loop below fills every byte. The fixed seed
    // makes the content the same in each run.
    QByteArray random(65536, Qt::Uninitialized);
    QRandomGenerator generator(20240501);
    for (char &c : random)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes") << random;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
    // An odd number of bytes cannot be split into UTF-16 units of two: the last byte stands alone,
    // and the reader must cope with it.
    QTest::newRow("UTF-16LE mark, then an odd number of bytes")
        << QByteArray("\xFF\xFE") + random.left(1001);
    QTest::newRow("UTF-8 mark, then invalid sequences")
        << QByteArray("\xEF\xBB\xBF\xC3\x28\xA0\xA1[a]\r\nk=\xFF\xFE\r\n\xF0\x28\x8C\x28");
    // Without the closing bracket this is no section line. The test relies on it, as it expects
    // the section test to be missing before its own write.
    QTest::newRow("unclosed section line") << QByteArray("[test\r\nk=1\r\n[");
    QTest::newRow("one line of a megabyte") << QByteArray(1 << 20, 'x');
    QTest::newRow("line ends only") << QByteArray("\r\n\n\r\r\r\n");
    // Names that are empty or made of the separators themselves, where a reader could look for a
    // character beyond the end of the line.
    QTest::newRow("brackets and equals signs")
        << QByteArray("[]\r\n=\r\n[=]\r\n]=[\r\n==\r\n[[]]\r\n");
}

void TestIniStore::garbageFile()
{
    QFETCH(QByteArray, content);

    const QString path = newPath();
    QVERIFY(writeBytes(path, content));
    IniStore store(path);
    QCOMPARE(store.readString("test", "k", Default), Default);
    QCOMPARE(store.readInteger("test", "k", 3), 3);
    // Nothing is expected of these two lists, since garbage may contain anything that looks like a
    // section. The calls only have to return.
    store.sections();
    store.keys("a");
    QVERIFY(!store.sectionExists("test"));
    // Writing has to work behind any content, and the new text must read back in whatever encoding
    // the garbage was taken for.
    QVERIFY(store.writeString("test", "k", "Значение"));
    QCOMPARE(store.readString("test", "k", Default), "Значение");
    QCOMPARE(IniStore(path).readString("test", "k", Default), "Значение");
    const IniSnapshot snapshot(path);
    QCOMPARE(snapshot.readString("test", "k", Default), "Значение");
    QVERIFY(snapshot.sections().contains("test"));
    QVERIFY(store.eraseSection("test"));
    QVERIFY(!IniSnapshot(path).sectionExists("test"));
}

void TestIniStore::killedWriterLeavesWholeFile()
{
    // The path of a separate program, set by the build. It has to be a process of its own, so that
    // it can be killed without ending the tests.
    const QString writer = QStringLiteral(INISTORE_WRITER);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("schedule.ini");

    // The two complete versions, as the writer makes them on a fresh file.
    QByteArray versions[2];
    // Each version comes from a run that ends by itself with exit code 0. The file is removed
    // afterwards, so that the second version also starts from nothing.
    for (int v = 0; v < 2; ++v) {
        const QString file = dir.filePath(QStringLiteral("version%1.ini").arg(v));
        QCOMPARE(QProcess::execute(writer, { file, QString::number(v) }), 0);
        versions[v] = readBytes(file);
        QVERIFY(QFile::remove(file));
    }
    // A large file makes the write last long enough for a kill to fall into it. The sizes must
    // differ as well, since the check below tells the versions apart by their bytes.
    QVERIFY(versions[0].size() > 100000);
    QVERIFY(versions[0].size() != versions[1].size());

    const int rounds = 16;
    int killedBeforeLanding = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess process;
        process.start(writer, { path });
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

        // Even rounds kill just as a write goes to the disk, odd ones just after one landed.
        const int target = 2 + round % 3;
        const bool whileWriting = round % 2 == 0;
        // The line feed belongs to the marker, so that "begin 2" is not found in "begin 20".
        const QByteArray marker =
            (whileWriting ? "begin " : "done ") + QByteArray::number(target) + '\n';
        QByteArray output;
        QDeadlineTimer deadline(30000);
        // The output is collected over all reads, because a marker may arrive in two pieces. The
        // loop also ends when the writer stops early, and the check after the kill then reports
        // it.
        while (!output.contains(marker) && !deadline.hasExpired()
               && process.state() == QProcess::Running) {
            // Waits a second at most, so that the deadline and the state of the process are looked
            // at again even if no output comes.
            process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
            output += process.readAllStandardOutput();
        }
        // On Unix this sends SIGKILL, which a process cannot catch, so the writer gets no chance
        // to tidy up or finish its file.
        process.kill();
        QVERIFY(process.waitForFinished(10000));
        QVERIFY2(output.contains(marker), output.constData());

        const QByteArray bytes = readBytes(path);
        // The file must be one version or the other as a whole; a cut file, an empty one or a
        // mixture matches neither.
        QVERIFY2(bytes == versions[0] || bytes == versions[1],
                 qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(bytes.size())));
        const int version = bytes == versions[1] ? 1 : 0;
        const IniSnapshot snapshot(path);
        // The version number stands in two sections and the data in a third. They must agree when
        // read as settings too, not just as bytes.
        QCOMPARE(snapshot.readInteger("Версия", "version", -1), version);
        QCOMPARE(snapshot.readInteger("end", "version", -1), version);
        QCOMPARE(snapshot.keys("data").size(), 4000);
        // Write n holds version n % 2; finding the one before means the kill beat the rename.
        if (whileWriting && version != target % 2)
            ++killedBeforeLanding;
    }
    // Only reported, not checked, because the moment at which a kill lands depends on the machine.
    // Eight of the sixteen rounds kill during a write, hence half of the rounds as the total.
    qInfo("%d of %d kills during a write left the previous version; files left in the folder: %s",
          killedBeforeLanding, rounds / 2, qPrintable(entries(dir.path()).join(' ')));
}

// Tests both forms a stored password can have, plain text and an Argon2 hash. The hashes that
// several tables use are made once, because hashing is slow by design.
class TestPasswordCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isHashed_data();
    void isHashed();
    void matches_data();
    void matches();
    void hashIsSalted();
    void storedPassword_data();
    void storedPassword();
    void unreadableLocatorOpensNothing_data();
    void unreadableLocatorOpensNothing();
    void storePassword();

private:
    QTemporaryDir m_dir;
    // Filled by initTestCase(), which QtTest runs before the data functions of the class, so the
    // tables may use both hashes.
    QString m_hash5730;
    QString m_hashCyrillic;
};

namespace {
// Made by libsodium 1.0.18: an Argon2i form, as older libsodium releases wrote by default,
// and an Argon2id form of a Cyrillic password.
const QString Argon2i5730 = QStringLiteral("$argon2i$v=19$m=32768,t=4,p=1$iaY+1ysYXnCownkasDSE1Q$"
                                           "x1mk6SYdcwVb/QRGXXCX1VzFpEvUXn+KFic3EAepDpY");
const QString Argon2idParol =
    QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$aALH4QejLXkShr3N9O27VQ$OV2HqikmLyreO0o+"
                   "NCLxCUVMxMZtkus2bVyNBFiM+0E");
// The password that storedPassword() returns when the settings file names none.
const QString InitialPassword = QString::fromUtf8(InstallationSettings::InitialPassword);
} // namespace

void TestPasswordCheck::initTestCase()
{
    // A failed check in initTestCase() keeps QtTest from running the other tests of the class,
    // which would otherwise work with empty hashes.
    QVERIFY(m_dir.isValid());
    m_hash5730 = PasswordCheck::hash("5730");
    m_hashCyrillic = PasswordCheck::hash("Пароль");
    QVERIFY(m_hash5730.startsWith("$argon2id$"));
    QVERIFY(m_hashCyrillic.startsWith("$argon2id$"));
}

void TestPasswordCheck::isHashed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");

    QTest::newRow("fresh hash") << m_hash5730 << true;
    QTest::newRow("Argon2i form") << Argon2i5730 << true;
    QTest::newRow("Argon2id form") << Argon2idParol << true;
    QTest::newRow("plain digits") << "5730" << false;
    QTest::newRow("empty") << "" << false;
    // The form is recognised by its beginning, and the leading dollar sign is part of it.
    QTest::newRow("prefix without dollar") << "argon2id$v=19" << false;
    // A leading dollar sign is not enough either: another scheme's text counts as a plain
    // password.
    QTest::newRow("other algorithm") << "$2y$10$abcdefghijklmnopqrstuv" << false;
}

void TestPasswordCheck::isHashed()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    QCOMPARE(PasswordCheck::isHashed(stored), expected);
}

void TestPasswordCheck::matches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("expected");

    QTest::newRow("hashed, right password") << m_hash5730 << "5730" << true;
    QTest::newRow("hashed, wrong password") << m_hash5730 << "5731" << false;
    // The entry is taken as typed, without trimming, in both the hashed and the plain form.
    QTest::newRow("hashed, blank before the password") << m_hash5730 << " 5730" << false;
    QTest::newRow("hashed, empty entry") << m_hash5730 << "" << false;
    // A stored hash is something to verify against and not a text to compare with, so knowing it
    // does not open anything.
    QTest::newRow("hashed, the hash itself entered") << m_hash5730 << m_hash5730 << false;
    QTest::newRow("hashed Cyrillic, right password") << m_hashCyrillic << "Пароль" << true;
    QTest::newRow("hashed Cyrillic, case differs") << m_hashCyrillic << "пароль" << false;
    QTest::newRow("Argon2i form, right password") << Argon2i5730 << "5730" << true;
    QTest::newRow("Argon2i form, wrong password") << Argon2i5730 << "573" << false;
    QTest::newRow("stored Argon2id form, right password") << Argon2idParol << "Пароль" << true;
    // Four characters are missing at the end, but the beginning still marks it as a hash. It must
    // match nothing rather than be treated as plain text.
    QTest::newRow("damaged hash") << m_hash5730.chopped(4) << "5730" << false;
    QTest::newRow("plain, exact") << "5730"
                                  << "5730" << true;
    QTest::newRow("plain, blank before the entry") << "5730"
                                                   << " 5730" << false;
    QTest::newRow("plain, blank after the entry") << "5730"
                                                  << "5730 " << false;
    QTest::newRow("plain, case differs") << "Secret"
                                         << "secret" << false;
    // This row and the next catch a comparison that stops at the shorter of the two texts.
    QTest::newRow("plain, entry is a prefix") << "5730"
                                              << "573" << false;
    QTest::newRow("plain, entry is longer") << "5730"
                                            << "57301" << false;
    QTest::newRow("plain, empty entry") << "5730"
                                        << "" << false;
    // An empty stored password is a real value here, and the empty entry is the one that fits it.
    QTest::newRow("plain, empty stored and empty entry") << ""
                                                         << "" << true;
    QTest::newRow("plain Cyrillic, exact") << "Пароль"
                                           << "Пароль" << true;
    QTest::newRow("plain Cyrillic, case differs") << "Пароль"
                                                  << "пАроль" << false;
    QTest::newRow("plain, initial password") << InitialPassword << InitialPassword << true;
}

void TestPasswordCheck::matches()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, expected);
    // The entry comes first and the stored text second, the other way round than in the table.
    // Both are strings, so the compiler would not notice a swap.
    QCOMPARE(PasswordCheck::matches(entered, stored), expected);
}

void TestPasswordCheck::hashIsSalted()
{
    const QString first = PasswordCheck::hash("5730");
    const QString second = PasswordCheck::hash("5730");
    QVERIFY(PasswordCheck::isHashed(first));
    // A random salt goes into each hash, so the same password gives another text every time.
    // Hashing an entry again and comparing the texts therefore cannot work; matches() needs the
    // salt held in the stored text.
    QVERIFY(first != second);
    QVERIFY(PasswordCheck::matches("5730", first));
    QVERIFY(PasswordCheck::matches("5730", second));
}

void TestPasswordCheck::storedPassword_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file: initial password") << QByteArray() << InitialPassword;
    QTest::newRow("no password section: initial password")
        << cp1251("[file]\r\nfiledir=C:\\v.ini\r\n") << InitialPassword;
    QTest::newRow("section without the key: initial password")
        << cp1251("[passwd]\r\n") << InitialPassword;
    QTest::newRow("plain password") << cp1251("[passwd]\r\npasswd=1234\r\n") << "1234";
    QTest::newRow("names in capitals") << cp1251("[PASSWD]\r\nPasswd=1234\r\n") << "1234";
    // A key with an empty value is present, so the result is the empty text and not the initial
    // password.
    QTest::newRow("empty password") << cp1251("[passwd]\r\npasswd=\r\n") << "";
    QTest::newRow("hashed password")
        << cp1251("[passwd]\r\npasswd=" + Argon2i5730 + "\r\n") << Argon2i5730;
    // The file is read through IniStore, so its encodings hold for the password file too.
    QTest::newRow("UTF-16LE without byte-order mark")
        << utf16leNoMark("[passwd]\r\npasswd=4321\r\n") << "4321";
}

void TestPasswordCheck::storedPassword()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    // The function runs once for every row, and the static counter gives each run a new file. The
    // row without a file relies on that.
    static int counter = 0;
    const QString path = m_dir.filePath(QStringLiteral("filesetting%1.ini").arg(++counter));
    if (!content.isNull())
        QVERIFY(writeBytes(path, content));
    const IniStore locator(path);
    const QString stored = PasswordCheck::storedPassword(locator);
    QCOMPARE(stored, expected);
    if (expected == InitialPassword) {
        // For the rows that fall back, the returned text must also work as a stored password, and
        // an entry with a blank in front of it must still fail.
        QVERIFY(PasswordCheck::matches(InitialPassword, stored));
        QVERIFY(!PasswordCheck::matches(" " + InitialPassword, stored));
    }
}

void TestPasswordCheck::unreadableLocatorOpensNothing_data()
{
    QTest::addColumn<QString>("kind");
    // filesetting.ini copied in by root with mode 600, or something far too large in its
    // place: the password in it is unknown, not missing, and the well-known initial password
    // must not let a visitor out.
    QTest::newRow("no read permission") << "permission";
    QTest::newRow("far too large for a settings file") << "huge";
    // Not a settings file at all: its password is as unknown as that of an unreadable one.
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("a symbolic link loop") << "loop";
    QTest::newRow("a link to nowhere") << "dangling";
    QTest::newRow("binary garbage") << "garbage";
    QTest::newRow("garbage after settings text") << "garbage-after";
}

void TestPasswordCheck::unreadableLocatorOpensNothing()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, kind);
    const QString dir = m_dir.filePath("locator-" + kind);
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "/filesetting.ini";
    // Every kind starts from a proper file with a hashed password that none of the entries tried
    // below fits. The branches that follow then spoil this file or put something else in its
    // place.
    QVERIFY(writeBytes(path,
                       cp1251("[passwd]\r\npasswd=" + m_hashCyrillic + "\r\n[ini]\r\nfile=1\r\n")));
    // Root can read any file, so only this kind needs the change of user, and only when the tests
    // run as root.
    const bool asNobody = kind == "permission" && geteuid() == 0;
    if (kind == "huge")
        QVERIFY(QFile(path).resize(qint64(100) << 20)); // sparse: no disk space used
    // A folder or a link cannot be created while a file has the name, so the file goes first.
    if (kind == "folder" || kind == "loop" || kind == "dangling") {
        QVERIFY(QFile::remove(path));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path + "/inner"));
        // The link points at itself, so following it never ends at a file and opening it fails.
        if (kind == "loop")
            QVERIFY(QFile::link(path, path));
        if (kind == "dangling")
            QVERIFY(QFile::link(dir + "/nowhere.ini", path));
    }
    if (kind.startsWith("garbage")) {
        QByteArray garbage;
        // The bytes run 11, 48, 85 and so on. As 37 is odd, any 256 steps in a row give each byte
        // value once, so the 4096 bytes hold all of them 16 times, NUL and line ends included.
        for (int i = 0; i < 4096; ++i)
            garbage.append(char((i * 37 + 11) % 256));
        QVERIFY(writeBytes(path,
                           kind == "garbage" ? garbage : cp1251("[ini]\r\nfile=1\r\n") + garbage));
    }
    if (kind == "permission") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Root reads every file: the check then runs in a child as an ordinary user.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        // The child has to pass through both folders to reach the file, or it would fail on the
        // path and not on the file's own permissions.
        QVERIFY(QFile::setPermissions(m_dir.path(), open));
        QVERIFY(QFile::setPermissions(dir, open));
        if (asNobody)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }

    std::fflush(nullptr);
    // All kinds run in a child, so a crash while reading one of them is reported as a failure of
    // its row.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        // Made in the child after the change of user, so that the file is opened with that user's
        // permissions.
        const IniStore locator(path);
        const QString stored = PasswordCheck::storedPassword(locator);
        int failures = 0;
        // Three entries that a visitor could make without knowing the password. They share one
        // bit, since one success is enough for a failure.
        for (const QString &entered : { InitialPassword, QString(), QStringLiteral("******") }) {
            if (PasswordCheck::matches(entered, stored))
                failures |= 1;
        }
        // Whatever text is returned for an unknown password, entering that text must not open
        // either. The empty text is left out because the loop has tried it already.
        if (!stored.isEmpty() && PasswordCheck::matches(stored, stored))
            failures |= 2;
        _exit(failures);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the checking process died");
    // 1: the initial password, an empty or the dialog's first entry opened the kiosk, 2: the
    // stored form itself opened it, 100: no ordinary user.
    QCOMPARE(WEXITSTATUS(status), 0);
#else
    QSKIP("needs fork() and file permissions");
#endif
}

void TestPasswordCheck::storePassword()
{
    const QString path = m_dir.filePath("filesetting.ini");
    QVERIFY(
        writeBytes(path,
                   cp1251("[file]\r\nfiledir=C:\\Табло\\vitrina.ini\r\n[passwd]\r\npasswd=5730\r\n"
                          "[ini]\r\nfile=1\r\n")));
    IniStore locator(path);
    QVERIFY(PasswordCheck::matches("5730", PasswordCheck::storedPassword(locator)));
    QVERIFY(PasswordCheck::storePassword(locator, "Новый 1"));

    // A new store reads the file itself, whereas the first one could answer from the document it
    // keeps.
    const IniStore reread(path);
    const QString stored = PasswordCheck::storedPassword(reread);
    QVERIFY(PasswordCheck::isHashed(stored));
    QVERIFY(PasswordCheck::matches("Новый 1", stored));
    QVERIFY(!PasswordCheck::matches("5730", stored));
    QCOMPARE(reread.readString("file", "filedir", Default), "C:\\Табло\\vitrina.ini");
    // Only the value of the one key may differ, so its line keeps its place and the other sections
    // stay as they were. The hash is taken from the read above because its salt makes it different
    // in every run.
    QCOMPARE(readBytes(path),
             cp1251("[file]\r\nfiledir=C:\\Табло\\vitrina.ini\r\n[passwd]\r\npasswd=" + stored
                    + "\r\n[ini]\r\nfile=1\r\n"));

    // The folder does not exist, so saving must report failure. The file still does not exist
    // then, and the initial password stays in force.
    IniStore unwritable(m_dir.filePath("missing-folder/filesetting.ini"));
    QVERIFY(!PasswordCheck::storePassword(unwritable, "1"));
    QCOMPARE(PasswordCheck::storedPassword(unwritable), InitialPassword);
}

namespace {
bool declaresTest(const QMetaObject &meta, const QByteArray &name)
{
    // Starts behind the methods inherited from QObject, so that a slot such as deleteLater is not
    // taken for a test.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot && method.name() == name)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    // The tests use processes and waits that need an application object, so it is made before them
    // and destroyed after them.
    QCoreApplication app(argc, argv);
    TestIniStore store;
    TestPasswordCheck password;
    const QList<QObject *> tests { &store, &password };

    // A test function named on the command line runs in the class that declares it only.
    const auto testName = [&tests](const QByteArray &arg) {
        // An argument may name a single row after a colon: "write:empty file" gives the name
        // write. An argument that no class declares gives an empty name and is treated as an
        // option.
        const qsizetype colon = arg.indexOf(':');
        QByteArray name = colon < 0 ? arg : arg.left(colon);
        for (QObject *test : tests) {
            if (declaresTest(*test->metaObject(), name))
                return name;
        }
        return QByteArray();
    };
    // Found out before any class runs, because it decides what a class without a named test does:
    // it runs in full when nothing is named at all, and is left out otherwise.
    bool anyNamed = false;
    for (int i = 1; i < argc; ++i)
        anyNamed = anyNamed || !testName(argv[i]).isEmpty();

    int status = 0;
    for (QObject *test : tests) {
        // QtTest expects the program's name as the first argument, as main() gets it.
        QList<char *> args { argv[0] };
        bool selected = !anyNamed;
        for (int i = 1; i < argc; ++i) {
            const QByteArray name = testName(argv[i]);
            if (name.isEmpty()) {
                // Options go to both classes. With the arguments "-v2 batch" the first class gets
                // both, while the second gets only -v2 and is not selected.
                args.append(argv[i]);
            } else if (declaresTest(*test->metaObject(), name)) {
                // Passed on only to the class that declares it, because QtTest treats an unknown
                // function name as an error.
                args.append(argv[i]);
                selected = true;
            }
        }
        // qExec() returns 0 when all went well. Joining the results with a bitwise or keeps a
        // failure of the first class when the second succeeds; results of 1 and 2 give 3, so the
        // exit code is not a count.
        if (selected)
            status |= QTest::qExec(test, int(args.size()), args.data());
    }
    return status;
}

#include "tst_common.moc"
