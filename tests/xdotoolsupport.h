#pragma once

// Driving the real program from outside through the X server, as a keyboard and a mouse
// would (XTEST), for the tests that start `Tablo` itself.

#include <QFile>
#include <QMultiMap>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace XDo {

inline QString run(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible windows of a process, by title. `search --name` does not match non-ASCII
// titles ("Пароль", "Настройки"), so every window is listed and the titles compared here.
inline QMultiMap<QString, QString> windowsOf(qint64 pid)
{
    QMultiMap<QString, QString> byTitle;
    const QString ids =
        run({ QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
              QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
              QStringLiteral(".") });
    for (const QString &id : ids.split(u'\n', Qt::SkipEmptyParts))
        byTitle.insert(run({ QStringLiteral("getwindowname"), id }), id);
    return byTitle;
}

inline QString windowOf(qint64 pid, const QString &title)
{
    return windowsOf(pid).value(title);
}

// Focuses the window and presses keys there.
inline void keysTo(const QString &window, const QStringList &keys)
{
    run({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    run(QStringList { QStringLiteral("key"), QStringLiteral("--clearmodifiers") } + keys);
}

inline void typeTo(const QString &window, const QString &text)
{
    run({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    run({ QStringLiteral("type"), text });
}

// A left click at a point of the window.
inline void clickAt(const QString &window, const QPoint &point)
{
    run({ QStringLiteral("mousemove"), QStringLiteral("--window"), window,
          QString::number(point.x()), QString::number(point.y()) });
    run({ QStringLiteral("click"), QStringLiteral("1") });
}

// The real kiosk, started from a copy of the program in a folder of its own (it writes its
// settings next to itself); killed at the end of the test if it still runs.
class Kiosk : public QProcess
{
public:
    ~Kiosk() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }

    bool startIn(const QString &program, const QString &folder)
    {
        const QString copy = folder + QStringLiteral("/Tablo");
        if (!QFile::copy(program, copy))
            return false;
        setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setStandardOutputFile(QProcess::nullDevice());
        setWorkingDirectory(folder);
        start(copy, {});
        return waitForStarted(10000);
    }
};

} // namespace XDo
