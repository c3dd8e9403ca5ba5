#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The watchdog's view of the system: the names of the running programs and the way a
// program or document is opened. The window talks only to Processes, so tests can stand
// in for the system.
class Processes
{
public:
    virtual ~Processes();

    // The executable file names (no folder) of all running processes, in the order the
    // system lists them, a program started through a link of another name under both names;
    // nothing when no list could be taken.
    virtual std::optional<QStringList> snapshot() = 0;
    // Opens a program (started detached, in the watchdog's working folder, which it
    // inherits) or hands a document or address to the desktop. Failures are not reported.
    virtual void open(const QString &command) = 0;

    // The implementation for the machine the watchdog runs on.
    static std::unique_ptr<Processes> createSystem();
};

namespace ProcessList {

// True when an entry equals name exactly, letter case included.
bool contains(const QStringList &imageNames, const QString &name);

// Seconds of a check interval: a decimal integer (optional sign, blanks around allowed);
// nothing for any other text.
std::optional<int> intervalSeconds(const QString &text);
// Milliseconds for a timer, saturated at the largest interval a timer takes.
int intervalMilliseconds(int seconds);

// The two fields of a Linux /proc/PID/stat line the snapshot needs.
struct StatFields
{
    QString name; // the command name between the parentheses (at most 15 bytes)
    char state = 0; // 'R', 'S', ..., 'Z' for a zombie
};
// Nothing when the line has no "(name) state" shape.
std::optional<StatFields> parseStat(const QByteArray &stat);
// True for a process that has ended but not yet been collected by its parent.
bool hasEnded(char state);
// The file name of the executable a /proc/PID/exe link points to; a program whose file
// was replaced or removed while running shows " (deleted)" after its path there.
QString imageNameFromLink(const QString &target);
// The file name a program was started by, from a /proc/PID/cmdline (arguments separated by
// NUL) and the command name of its stat line: a program started through a link of another
// name is known by that name to the system's own tools (ps, pidof) and to whoever
// configures the watchdog. Nothing when the command line does not begin with the command
// name (the kernel keeps its first 15 bytes): a program that rewrote its command line.
QString startedName(const QByteArray &cmdline, const QString &commandName);

// What opening a command does.
struct OpenTarget
{
    enum class Kind { Nothing, Program, Document };
    Kind kind = Kind::Nothing;
    QString target; // the program's full path, or the document's address
};
// A path is resolved against workingFolder ("\" counts as a separator); an existing
// executable file is a program, any other existing file or folder and any address with a
// scheme is a document; a bare name that is no file there is looked up in PATH.
OpenTarget classifyCommand(const QString &command, const QString &workingFolder);

} // namespace ProcessList
