#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Writes to one file run one after another, in the order they were asked for, on a thread
// of that file's own: two writes of the same file never overlap, so no write undoes another
// (each one reads the file, changes it and replaces it whole). The answer comes within the
// reader's bound (FileReader::bound()) or as std::nullopt; a write still stuck on a share
// goes on and lands in its turn once the share answers. One stuck file ties up one thread.
class WriteQueue : public QObject
{
    Q_OBJECT
public:
    static WriteQueue &instance();

    template<typename T>
    void request(const QString &file, std::function<T()> work, QObject *context,
                 std::function<void(std::optional<T>)> done)
    {
        struct Answer
        {
            bool given = false;
        };
        auto answer = std::make_shared<Answer>();
        QPointer<QObject> guard(context);
        // result is null when the bound has passed.
        auto deliver = [answer, guard, done = std::move(done)](const T *result) {
            if (answer->given || !guard)
                return;
            answer->given = true;
            done(result ? std::optional<T>(*result) : std::optional<T>());
        };
        QTimer::singleShot(bound(), this, [deliver] { deliver(nullptr); });
        ++m_pending[file];
        start(file, [this, file, work = std::move(work), deliver] {
            T result = work();
            QMetaObject::invokeMethod(
                this,
                [this, file, deliver, result = std::move(result)] {
                    finished(file);
                    deliver(&result);
                },
                Qt::QueuedConnection);
        });
    }

    // Writes of this file asked for and not yet returned, stuck ones included.
    int pendingCount(const QString &file) const { return m_pending.value(file); }

    // The operator's message for a write of path that did not answer within the bound: it
    // lands in its turn once the share answers.
    static QString lateText(const QString &path);

private:
    WriteQueue() = default;
    static int bound();
    void start(const QString &file, std::function<void()> task);
    void finished(const QString &file);

    QHash<QString, QThreadPool *> m_lanes;
    QHash<QString, int> m_pending;
};
