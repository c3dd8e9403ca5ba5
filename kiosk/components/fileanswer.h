#pragma once

#include "model/filereader.h"
#include "model/writequeue.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// An operator's action that needs a file's answer before it goes on (an editor's write, whose
// result decides what the screen shows next) waits for it here with the event loop running:
// the main screen's clock and timers go on while the share is slow or hangs. busy takes no
// input meanwhile; what it shows stays, and the focus comes back afterwards. The answer comes
// within the reader's bound, or std::nullopt.
namespace FileAnswer {

template<typename T, typename Ask>
std::optional<T> await(QWidget *busy, Ask ask)
{
    std::optional<T> answer;
    QEventLoop loop;
    ask(&loop, [&](std::optional<T> a) {
        answer = std::move(a);
        loop.quit();
    });
    QPointer<QWidget> guard(busy);
    QPointer<QWidget> focused = busy ? busy->window()->focusWidget() : nullptr;
    const bool wasEnabled = busy && busy->isEnabled();
    if (wasEnabled)
        busy->setEnabled(false);
    loop.exec();
    if (guard && wasEnabled)
        guard->setEnabled(true);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return answer;
}

// work runs on the file's own write thread, after the writes of that file asked before.
template<typename T>
std::optional<T> awaitWrite(QWidget *busy, const QString &file, std::function<T()> work)
{
    return await<T>(busy, [&](QObject *context, std::function<void(std::optional<T>)> done) {
        WriteQueue::instance().request<T>(file, std::move(work), context, std::move(done));
    });
}

template<typename T>
std::optional<T> awaitRead(QWidget *busy, const QString &key, std::function<T()> work)
{
    return await<T>(busy, [&](QObject *context, std::function<void(std::optional<T>)> done) {
        FileReader::instance().request<T>(key, std::move(work), context, std::move(done));
    });
}

} // namespace FileAnswer
