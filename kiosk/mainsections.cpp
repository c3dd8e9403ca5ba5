// The main screen's section buttons: each opens its window modally and the strip pauses or
// goes on around it. The photo and video buttons first ask the reader whether their folder
// is there and open when the answer comes: the screen never waits on a share.
#include "MyCalendar.h"
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit5.h"
#include "Unit6.h"
#include "components/dialogs.h"
#include "model/filereader.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Only the latest touch of the photo and video buttons counts.
constexpr int SectionCheck = 0;

} // namespace

bool TForm1::sectionCheckPending() const
{
    return m_sectionChecks.waiting() > 0;
}

void TForm1::checkSectionFolder(const QString &folder,
                                std::function<void(std::optional<bool>)> answered)
{
    const PendingAnswers::Ticket ticket = m_sectionChecks.askLatest(SectionCheck);
    FileReader::instance().request<bool>(
        QStringLiteral("isdir:") + folder, [folder] { return QFileInfo(folder).isDir(); }, this,
        [this, ticket, answered = std::move(answered)](std::optional<bool> present) {
            // A later touch, or another section opened meanwhile: that one is what counts.
            if (!m_sectionChecks.arrive(ticket))
                return;
            // A window over the screen (opened by keys), the site view or the exit: the
            // touch is no longer what the visitor is doing.
            if (m_exitConfirmed || QApplication::activeModalWidget()
                || screenState() != ScreenState::Normal) {
                releaseStripForVideo();
                return;
            }
            // nullopt: the folder did not answer in time.
            answered(present);
        });
}

void TForm1::dropSectionChecks()
{
    m_sectionChecks.dropAll();
    releaseStripForVideo();
}

void TForm1::releaseStripForVideo()
{
    if (!m_stripHeldForVideo)
        return;
    m_stripHeldForVideo = false;
    startTimer1();
}

void TForm1::Button21Click()
{
    // The strip stops at the touch: an advance under way would otherwise come while the
    // folder is looked at, behind the player.
    stopStrip();
    m_stripHeldForVideo = true;
    checkSectionFolder(runtimeSettings().VideoFolder, [this](std::optional<bool> present) {
        // A folder that does not answer in time has no films to show either.
        if (!present.value_or(false)) {
            releaseStripForVideo();
            showMessage(this, QStringLiteral("Доступных видеоматериалов нет!"), windowTitle());
            return;
        }
        m_stripHeldForVideo = false;
        showModal(Form6);
        // The strip resumes when the video player has closed.
        startTimer1();
    });
}

void TForm1::Button22Click()
{
    // The strip goes on while the folder is looked at and behind the viewer, also after a
    // touch of the video button that this one overtakes.
    releaseStripForVideo();
    checkSectionFolder(runtimeSettings().PhotoFolder, [this](std::optional<bool> present) {
        // Not answering in time, the photo screen opens and says that it has no access.
        if (!present.value_or(true)) {
            showMessage(this, QStringLiteral("Доступных фото нет!!!"), windowTitle());
            return;
        }
        showModal(Form5);

        stopStrip();
        Strip->showNext(size());
        startTimer1();
    });
}

void TForm1::Raspisanie1Click()
{
    dropSectionChecks();
    showModal(FormCalendar);
}

void TForm1::Raspisanie3Click()
{
    dropSectionChecks();
    MyRaspisanie->setBellsShown(runtimeSettings().ScheduleViewEnabled);
    showModal(MyRaspisanie);
}
