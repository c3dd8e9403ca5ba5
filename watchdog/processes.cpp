/*
 * Lists the names of running programs and opens commands, with one implementation for Windows and
 * one for other systems, chosen at compile time. The helpers in ProcessList do the parsing and
 * keep no state of their own; classifyCommand also looks at the file system. Outside Windows,
 * snapshot() walks /proc and passes each process's stat, exe and cmdline through these helpers,
 * while open() lets classifyCommand choose between starting a program and handing an address to
 * the desktop. An unusable list is reported as nothing, not as an empty list, so that a caller can
 * tell it from a program that is not running.
 */
#include "processes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <limits>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#else
#include <climits>
#include <unistd.h>
#endif

Processes::~Processes() = default;

namespace ProcessList {

bool contains(const QStringList &imageNames, const QString &name)
{
    return std::any_of(imageNames.cbegin(), imageNames.cend(), [&name](const QString &entry) {
        return entry.compare(name, Qt::CaseSensitive) == 0;
    });
}

std::optional<int> intervalSeconds(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Digits are checked by hand, which leaves only overflow for toInt to catch: "+15" gives 15,
    // "-" has no digit and gives nothing, and "3000000000" passes this loop but fails in toInt.
    int digits = 0;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (i == 0 && (c == u'-' || c == u'+'))
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

int intervalMilliseconds(int seconds)
{
    // Widened before multiplying: 3000000 seconds are 3000000000 ms, more than an int holds, and
    // end as 2147483647 instead of overflowing.
    const qint64 ms = qint64(seconds) * 1000;
    return int(
        std::clamp<qint64>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<StatFields> parseStat(const QByteArray &stat)
{
    // The name may itself hold blanks and parentheses; it ends at the last ')'.
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    // For "7 (a b) S 1" the last parenthesis is at 6 and the state is read at 8. The size test
    // keeps both reads after the parenthesis inside the line.
    if (open < 0 || close < open || close + 2 >= stat.size() || stat.at(close + 1) != ' ')
        return std::nullopt;
    StatFields fields;
    fields.name = QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1));
    fields.state = stat.at(close + 2);
    return fields;
}

bool hasEnded(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

QString imageNameFromLink(const QString &target)
{
    static const QString Deleted = QStringLiteral(" (deleted)");
    QString path = target;
    if (path.endsWith(Deleted))
        path.chop(Deleted.size());
    // Without a slash lastIndexOf gives -1 and mid(0) keeps the whole text. An empty target stays
    // empty, which snapshot() takes as the sign to use the stat name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString startedName(const QByteArray &cmdline, const QString &commandName)
{
    constexpr qsizetype CommandNameBytes = 15;
    const qsizetype end = cmdline.indexOf('\0');
    const QByteArray first = end < 0 ? cmdline : cmdline.left(end);
    const QByteArray name = first.mid(first.lastIndexOf('/') + 1);
    // Compared as bytes, because the kernel's limit counts bytes. A program started as
    // "watchdog-control-panel" has the command name "watchdog-contro"; the first 15 bytes agree,
    // so the full name is returned.
    if (name.isEmpty() || name.left(CommandNameBytes) != QFile::encodeName(commandName))
        return {};
    return QFile::decodeName(name);
}

OpenTarget classifyCommand(const QString &command, const QString &workingFolder)
{
    if (command.isEmpty())
        return {};
    // Settings written on Windows use "\" between folders.
    QString path = command;
    path.replace(u'\\', u'/');
    const QFileInfo file(QDir(workingFolder).absoluteFilePath(path));
    // What exists on disk wins over the later readings, so a file in the working folder hides a
    // program of the same name in PATH.
    if (file.exists()) {
        // Folders can carry the execute permission too; isFile() keeps them from being started as
        // programs.
        if (file.isFile() && file.isExecutable())
            return { OpenTarget::Kind::Program, file.absoluteFilePath() };
        return { OpenTarget::Kind::Document,
                 QUrl::fromLocalFile(file.absoluteFilePath()).toString() };
    }
    const QUrl url(command);
    // A one-letter scheme is a Windows drive: "C:\Tablo.exe" must not be taken for an address with
    // the scheme "c".
    if (url.isValid() && url.scheme().size() > 1)
        return { OpenTarget::Kind::Document, url.toString() };
    // Only a bare name is looked up; a path with a folder in it that was not found above ends as
    // Nothing.
    if (!path.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(path);
        if (!found.isEmpty())
            return { OpenTarget::Kind::Program, found };
    }
    return {};
}

} // namespace ProcessList

namespace {

#ifdef Q_OS_WIN

class WindowsProcesses : public Processes
{
public:
    std::optional<QStringList> snapshot() override
    {
        const HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snap == INVALID_HANDLE_VALUE)
            return std::nullopt;
        QStringList names;
        PROCESSENTRY32W entry;
        // Process32FirstW fails unless the structure's size is filled in beforehand.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
            names.append(QString::fromWCharArray(entry.szExeFile));
        CloseHandle(snap);
        // A running system has at least one process, so an empty list means the reading failed.
        if (names.isEmpty())
            return std::nullopt;
        return names;
    }

    void open(const QString &command) override
    {
        // The shell's "open": no parameters, no working folder of its own.
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(command.utf16()), nullptr,
                      nullptr, SW_SHOWNORMAL);
    }
};

#else

class UnixProcesses : public Processes
{
public:
    std::optional<QStringList> snapshot() override
    {
        const QDir proc(QStringLiteral("/proc"));
        const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QList<qint64> pids;
        for (const QString &entry : entries) {
            bool ok = false;
            // Process folders are the ones with a numeric name; others, such as "sys", fail the
            // conversion.
            const qint64 pid = entry.toLongLong(&ok);
            if (ok)
                pids.append(pid);
        }
        // The folder listing is sorted as text, where "10" comes before "9"; this puts the
        // processes in numeric order.
        std::sort(pids.begin(), pids.end());

        QStringList names;
        for (const qint64 pid : std::as_const(pids)) {
            const QByteArray dir = "/proc/" + QByteArray::number(pid);
            QFile statFile(QString::fromLatin1(dir + "/stat"));
            if (!statFile.open(QIODevice::ReadOnly))
                continue; // ended since the listing
            const std::optional<ProcessList::StatFields> stat =
                ProcessList::parseStat(statFile.readAll());
            // An ended process that its parent has not collected yet no longer runs.
            if (!stat || ProcessList::hasEnded(stat->state))
                continue;
            QString name = ProcessList::imageNameFromLink(readLink(dir + "/exe"));
            // Other users' processes and kernel threads hide their executable.
            if (name.isEmpty())
                name = stat->name;
            if (!name.isEmpty())
                names.append(name);
            // Started through a link of another name: known by both, so that a watched
            // name the operator took from ps never starts a second copy.
            QFile cmdlineFile(QString::fromLatin1(dir + "/cmdline"));
            if (cmdlineFile.open(QIODevice::ReadOnly)) {
                const QString started =
                    ProcessList::startedName(cmdlineFile.read(4096), stat->name);
                // When both names agree, the usual case, the process is listed once.
                if (!started.isEmpty() && started != name)
                    names.append(started);
            }
        }
        // Not even this process: /proc is not the process list here.
        if (names.isEmpty())
            return std::nullopt;
        return names;
    }

    void open(const QString &command) override
    {
        const QString workingFolder = QDir::currentPath();
        const ProcessList::OpenTarget target = ProcessList::classifyCommand(command, workingFolder);
        switch (target.kind) {
        case ProcessList::OpenTarget::Kind::Program:
            // The whole command was taken as one path or name, so there are no arguments to pass.
            QProcess::startDetached(target.target, {}, workingFolder);
            break;
        case ProcessList::OpenTarget::Kind::Document:
            QDesktopServices::openUrl(QUrl(target.target));
            break;
        case ProcessList::OpenTarget::Kind::Nothing:
            break;
        }
    }

private:
    static QString readLink(const QByteArray &path)
    {
        char buffer[PATH_MAX];
        // readlink() writes no terminating NUL; the returned length alone marks the end of the
        // path.
        const ssize_t size = ::readlink(path.constData(), buffer, sizeof(buffer));
        if (size <= 0)
            return {};
        return QFile::decodeName(QByteArray(buffer, size));
    }
};

#endif

} // namespace

std::unique_ptr<Processes> Processes::createSystem()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsProcesses>();
#else
    return std::make_unique<UnixProcesses>();
#endif
}
