#pragma once

// What the settings window's own files share (Unit3.cpp, generaltab.cpp); no other window
// includes it.

#include "Unit3.h"
#include "components/fileanswer.h"
#include "model/filereader.h"
#include "model/writequeue.h"

#include <QTabWidget>

namespace SettingsWindow {

// Height of every field and button: a finger's width on the kiosk's touch screen.
inline constexpr int RowHeight = 30;

// A file that did not answer within the reader's bound: the operator's message.
QString notAnsweredMessage(const QString &path);

} // namespace SettingsWindow

template<typename T, typename Ask>
std::optional<T> TForm3::awaitAnswer(Ask ask)
{
    // The window keeps what was typed but takes no input until the answer is there.
    return FileAnswer::await<T>(PageControl1, std::move(ask));
}

template<typename T>
std::optional<T> TForm3::awaitWrite(const QString &file, std::function<T()> work)
{
    return awaitAnswer<T>([&](QObject *context, std::function<void(std::optional<T>)> done) {
        WriteQueue::instance().request<T>(file, std::move(work), context, std::move(done));
    });
}

template<typename T>
std::optional<T> TForm3::awaitRead(const QString &key, std::function<T()> work)
{
    return awaitAnswer<T>([&](QObject *context, std::function<void(std::optional<T>)> done) {
        FileReader::instance().request<T>(key, std::move(work), context, std::move(done));
    });
}
