#include "model/writequeue.h"

#include "model/filereader.h"

#include <QDir>
#include <QThreadPool>

WriteQueue &WriteQueue::instance()
{
    // Never destroyed, like the reader: a thread stuck on a share must not hold the end.
    static WriteQueue *queue = new WriteQueue;
    return *queue;
}

QString WriteQueue::lateText(const QString &path)
{
    return QStringLiteral("Файл %1 не ответил за %2 с: изменение будет записано, когда файл "
                          "станет доступен.")
        .arg(QDir::toNativeSeparators(path))
        .arg(bound() / 1000.0);
}

int WriteQueue::bound()
{
    return FileReader::instance().bound();
}

void WriteQueue::start(const QString &file, std::function<void()> task)
{
    QThreadPool *&lane = m_lanes[file];
    if (!lane) {
        // One thread: the lane's writes run in the order they were started.
        lane = new QThreadPool;
        lane->setMaxThreadCount(1);
    }
    lane->start(std::move(task));
}

void WriteQueue::finished(const QString &file)
{
    if (--m_pending[file] <= 0)
        m_pending.remove(file);
}
