/*
 * Runs picture work on one background thread in the order it was requested. Each piece of work
 * runs on that thread and returns a second function, which is then delivered to the user-interface
 * thread and called there if its context object still exists.
 */
#include "components/backgroundworker_p.h"
#include "components/pictures.h"

#include <deque>
#include <functional>

namespace Pictures {

using namespace Internal;

namespace {

// Decodes pictures within a bound for the user-interface thread, one after the other, and
// hands each back there.
class Decoder : public BackgroundWorker
{
public:
    explicit Decoder(QObject *parent)
        : BackgroundWorker(QStringLiteral("pictureDecoder"), QThread::InheritPriority, parent)
    { }

    // The thread uses m_queue and the overridden run(), so it must end before this part of the
    // object is destroyed; requests still queued are dropped.
    ~Decoder() override { stopThread(); }

    void request(QObject *context, std::function<std::function<void()>()> work)
    {
        post([&] { m_queue.push_back({ context, std::move(work) }); });
    }

private:
    struct Request
    {
        QPointer<QObject> context;
        std::function<std::function<void()>()> work;
    };

    void run() override
    {
        Request r;
        while (waitFor([this] { return !m_queue.empty(); },
                       [&] {
                           r = std::move(m_queue.front());
                           m_queue.pop_front();
                       })) {
            // r.work() runs here, outside the lock, so new requests can be queued meanwhile. The
            // context is tested at delivery, since it may be destroyed during the work.
            deliver([context = r.context, then = r.work()] {
                if (context)
                    then();
            });
        }
    }

    std::deque<Request> m_queue; // under the lock
};

} // namespace

void decodeWithinInBackground(const QString &path, const QSize &bound, QObject *context,
                              std::function<void(const QImage &)> done)
{
    // The inner capture decodes on the worker thread; just done(image) is left for the
    // user-interface thread.
    runInDecoderOrder(context, [path, bound, done = std::move(done)]() -> std::function<void()> {
        return [done, image = decodeWithin(path, bound)] { done(image); };
    });
}

void runInDecoderOrder(QObject *context, std::function<std::function<void()>()> work)
{
    // Without an application object there is no worker, and the work is dropped uncalled.
    if (Decoder *d = worker<Decoder>(Create::IfMissing))
        d->request(context, std::move(work));
}

} // namespace Pictures
