#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>

class IniSnapshot;
class QThreadPool;

// Reads and writes files for the screens on threads of its own, so that a share that stops
// answering never holds the user-interface thread. Every request has a bound
// (InstallationSettings::FileBoundMs): an answer later than that counts as "cannot be read".
// Requests under the same key (a file's or folder's path and what is done with it) join the
// one still running, even a stuck one, so a hung file ties up one thread however often the
// screens ask. The threads are never waited for at the program's end.
class FileReader : public QObject
{
    Q_OBJECT
public:
    static FileReader &instance();

    int bound() const { return m_bound; }
    // Tests shorten it; 0 or less restores the installation's bound.
    void setBound(int milliseconds);

    // Runs work on a reader thread and hands its result to done on context's thread, or
    // std::nullopt once the bound has passed. done is not called when context is gone.
    template<typename T>
    void request(const QString &key, std::function<T()> work, QObject *context,
                 std::function<void(std::optional<T>)> done)
    {
        startOrJoin(
            typedKey<T>(key), [work = std::move(work)]() -> std::any { return work(); }, context,
            [done = std::move(done)](const std::any *result) {
                done(result ? std::optional<T>(std::any_cast<const T &>(*result))
                            : std::optional<T>());
            });
    }

    // Waits on the calling thread until deadline, at most the bound: for the program's
    // start, before there is a screen to keep alive. Work still running goes on; a later
    // request under the same key joins it.
    template<typename T>
    std::optional<T> wait(const QString &key, std::function<T()> work,
                          QDeadlineTimer deadline = QDeadlineTimer::Forever)
    {
        const std::any result = waitAny(
            typedKey<T>(key), [work = std::move(work)]() -> std::any { return work(); }, deadline);
        if (!result.has_value())
            return std::nullopt;
        return std::any_cast<const T &>(result);
    }

    // While the windows are created, the start waits for their files until this deadline
    // (all of them together); otherwise Forever.
    void setStartDeadline(QDeadlineTimer deadline) { m_startDeadline = deadline; }
    QDeadlineTimer startDeadline() const { return m_startDeadline; }

    // Works started and not yet returned, stuck ones included.
    int busyCount() const { return m_busy.load(); }
    // True while work of type T under key has not returned.
    template<typename T>
    bool isPending(const QString &key) const
    {
        return m_jobs.contains(typedKey<T>(key));
    }

private:
    // Work of another result type never joins: its answer could not be handed over.
    template<typename T>
    static QString typedKey(const QString &key)
    {
        return QString::fromLatin1(typeid(T).name()) + u'|' + key;
    }

    struct Job;
    struct Waiter
    {
        quint64 id = 0;
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(const std::any *)> done;
    };

    FileReader();
    std::shared_ptr<Job> jobFor(const QString &key, std::function<std::any()> work);
    void startOrJoin(const QString &key, std::function<std::any()> work, QObject *context,
                     std::function<void(const std::any *)> done);
    std::any waitAny(const QString &key, std::function<std::any()> work, QDeadlineTimer deadline);
    void finished(const QString &key, const std::shared_ptr<Job> &job);
    void expire(const QString &key, quint64 waiter);

    QThreadPool *m_pool = nullptr;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    int m_bound = 0;
    QDeadlineTimer m_startDeadline { QDeadlineTimer::Forever };
    quint64 m_nextWaiter = 0;
    std::atomic<int> m_busy { 0 };
};

// A whole INI file read through the reader, waiting at most the bound (for a window's
// opening); null when it did not answer in time.
std::shared_ptr<const IniSnapshot> readIniWithinBound(const QString &path);

// A whole INI file read through the reader, taken on context's thread when it arrives: the
// snapshot, or null when it did not answer within the bound. Joins a read of the same file
// still on its way (readIniWithinBound's as well).
void requestIni(const QString &path, QObject *context,
                std::function<void(std::shared_ptr<const IniSnapshot>)> done);
