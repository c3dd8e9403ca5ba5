// The main screen's section buttons: each opens its window modally and the strip pauses or
// goes on around it.
#include "MyCalendar.h"
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit5.h"
#include "Unit6.h"
#include "components/dialogs.h"
#include "model/filereader.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QFileInfo>

namespace {

// Whether a folder is there, asked through the reader; nullopt when it does not answer in time.
std::optional<bool> folderThere(const QString &folder)
{
    return FileReader::instance().wait<bool>(QStringLiteral("isdir:") + folder,
                                             [folder] { return QFileInfo(folder).isDir(); });
}

} // namespace

void TForm1::Button21Click()
{
    // A folder that does not answer in time has no films to show either.
    if (!folderThere(runtimeSettings().VideoFolder).value_or(false)) {
        showMessage(this, QStringLiteral("Доступных видеоматериалов нет!"), windowTitle());
        return;
    }
    stopStrip();
    showModal(Form6);
    // The strip resumes when the video player has closed.
    startTimer1();
}

void TForm1::Button22Click()
{
    // Not answering in time, the photo screen opens and says that it has no access.
    if (!folderThere(runtimeSettings().PhotoFolder).value_or(true)) {
        showMessage(this, QStringLiteral("Доступных фото нет!!!"), windowTitle());
        return;
    }
    // The strip keeps advancing behind the viewer.
    showModal(Form5);

    stopStrip();
    Strip->showNext(size());
    startTimer1();
}

void TForm1::Raspisanie1Click()
{
    showModal(FormCalendar);
}

void TForm1::Raspisanie3Click()
{
    MyRaspisanie->setBellsShown(runtimeSettings().ScheduleViewEnabled);
    showModal(MyRaspisanie);
}
