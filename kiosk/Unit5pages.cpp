// The photo screen's pages: the folder's listing, the folder checks before a page turn, and
// the tiles' filling. Every look at the photo folder is an answer taken when it comes: the
// screen never waits on a share that does not answer.
#include "Unit1.h"
#include "Unit5.h"
#include "components/dialogs.h"
#include "components/phototile.h"
#include "components/pictures.h"
#include "model/filereader.h"
#include "model/photolist.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QFileInfo>
#include <QTimer>

void TForm5::listFolder(std::function<void(bool)> then)
{
    ViewerPhotoList.clear();
    if (Form1)
        Form1->restartPhotoStrip();
    const QString folder = runtimeSettings().PhotoFolder;
    const PendingAnswers::Ticket ticket = m_answers.ask();
    // A share that does not answer in time counts as no access.
    FileReader::instance().request<std::optional<QStringList>>(
        QStringLiteral("names:") + folder, [folder] { return PhotoFiles::listFolder(folder); },
        this,
        [this, ticket, folder,
         then = std::move(then)](std::optional<std::optional<QStringList>> names) {
            // Closed meanwhile.
            if (!m_answers.arrive(ticket))
                return;
            if (!names || !*names) {
                then(false);
                return;
            }
            ViewerPhotoList = PhotoFiles::picturePaths(folder, **names);
            then(true);
        });
}

void TForm5::failListing()
{
    showMessage(this, QStringLiteral("Отсутствует доступ к каталогу с фото"), windowTitle());
    SpeedButton3Click();
}

void TForm5::ListPhotoFolder(std::function<void()> listed)
{
    listFolder([this, listed = std::move(listed)](bool ok) {
        if (!ok)
            failListing();
        else if (listed)
            listed();
    });
}

void TForm5::folderCheck(std::function<void()> then)
{
    const QString folder = runtimeSettings().PhotoFolder;
    const PendingAnswers::Ticket ticket = m_answers.ask();
    FileReader::instance().request<bool>(
        QStringLiteral("isdir:") + folder, [folder] { return QFileInfo(folder).isDir(); }, this,
        [this, ticket, then = std::move(then)](std::optional<bool> present) {
            // Closed meanwhile, also by a second look of the same moment.
            if (!m_answers.arrive(ticket))
                return;
            if (present.value_or(false))
                then();
            else
                failListing();
        });
}

void TForm5::fillTiles(const QList<int> &indices)
{
    // Decoded straight at tile size, off the screen's thread; a tile waits empty for its
    // picture, and one that cannot be decoded (or does not come in time) shows its mark.
    const PendingAnswers::Ticket ticket = m_answers.askLatest(AnswerKind::PageFill);
    QStringList paths;
    for (int index : indices)
        paths.append(ViewerPhotoList.value(index));
    for (int n = 1; n <= TileCount; ++n) {
        if (TPhotoTile *t = tile(n)) {
            const int index = indices.value(n - 1, -1);
            if (index >= 0 && index < ViewerPhotoList.size())
                t->setPending(index);
            else
                t->setPhoto(-1, QImage());
        }
    }
    Pictures::decodeStretchedAllLater(
        paths, tileSize(), this, [this, ticket, indices](std::optional<QList<QImage>> pictures) {
            // A later page, or the screen closed.
            if (!m_answers.arrive(ticket))
                return;
            for (int n = 1; n <= TileCount; ++n) {
                TPhotoTile *t = tile(n);
                const int index = indices.value(n - 1, -1);
                if (t && index >= 0 && index < ViewerPhotoList.size())
                    t->setPhoto(index, pictures ? pictures->value(n - 1) : QImage());
            }
            // The share answers: the pages next to this one are worth reading too.
            if (pictures)
                prefetchNeighbours();
        });
}

void TForm5::prefetchNeighbours()
{
    // The pages the next and the previous page turn will show, decoded in the background so
    // that the turn finds them kept; the next page first.
    const int count = ViewerPhotoList.size();
    QStringList paths;
    for (const ViewerPaging::Page &page :
         { ViewerPaging::forward(PageCursor, count), ViewerPaging::backward(PageCursor, count) }) {
        for (int index : page.tiles)
            paths.append(ViewerPhotoList.value(index));
    }
    Pictures::prefetchStretched(paths, tileSize());
}

void TForm5::FillTilesForward()
{
    folderCheck([this] {
        const ViewerPaging::Page page = ViewerPaging::forward(PageCursor, ViewerPhotoList.size());
        PageCursor = page.cursor;
        fillTiles(page.tiles);
    });
}

void TForm5::SpeedButton1Click()
{
    // An empty folder has nothing to page through; a missing one still says so.
    if (ViewerPhotoList.isEmpty()) {
        folderCheck([] {});
        return;
    }
    FillTilesForward();
}

void TForm5::SpeedButton2Click()
{
    folderCheck([this] {
        if (ViewerPhotoList.isEmpty())
            return;
        const ViewerPaging::Page page = ViewerPaging::backward(PageCursor, ViewerPhotoList.size());
        PageCursor = page.cursor;
        fillTiles(page.tiles);
    });
}

void TForm5::PhotoVanished()
{
    listFolder([this](bool listed) {
        if (!listed) {
            failListing();
            // Closed from the enlarged view: the next opening starts among the tiles.
            leaveEnlargedView();
            return;
        }
        showMessage(this, QStringLiteral("Отсутствует доступ к фото"), windowTitle());
        leaveEnlargedView();
        showEmptyNotice();
        if (ViewerPhotoList.size() >= 2) {
            folderCheck([this] {
                PageCursor = 0;
                FillTilesForward();
            });
        }
    });
}
