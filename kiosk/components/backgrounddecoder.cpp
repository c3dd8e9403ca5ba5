#include "backgroundworker_p.h"
#include "pictures.h"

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

    ~Decoder() override { stopThread(); }

    void request(const QString &path, const QSize &bound, QObject *context,
                 std::function<void(const QImage &)> done)
    {
        post([&] { m_queue.push_back({ path, bound, context, std::move(done) }); });
    }

private:
    struct Request
    {
        QString path;
        QSize bound;
        QPointer<QObject> context;
        std::function<void(const QImage &)> done;
    };

    void run() override
    {
        Request r;
        while (waitFor([this] { return !m_queue.empty(); },
                       [&] {
                           r = std::move(m_queue.front());
                           m_queue.pop_front();
                       })) {
            const QImage image = decodeWithin(r.path, r.bound);
            deliver([context = r.context, done = std::move(r.done), image] {
                if (context)
                    done(image);
            });
        }
    }

    std::deque<Request> m_queue; // under the lock
};

} // namespace

void decodeWithinInBackground(const QString &path, const QSize &bound, QObject *context,
                              std::function<void(const QImage &)> done)
{
    if (Decoder *d = worker<Decoder>(Create::IfMissing))
        d->request(path, bound, context, std::move(done));
}

} // namespace Pictures
