// The photo screen's enlarged view: a tile's photo over the whole screen, swipes between
// photos, and the way back to the tiles. The photo is looked for and decoded off the screen's
// thread and shown when it comes.
#include "Unit5.h"
#include "components/phototile.h"
#include "components/picshow.h"
#include "components/pictures.h"
#include "components/themes.h"
#include "model/filereader.h"
#include "model/photolist.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// What the enlarged view needs of a photo's file, read off the screen's thread.
struct EnlargedPhoto
{
    bool exists = false;
    QImage picture;
};

} // namespace

void TForm5::MyImageDblClick(TPhotoTile *tile)
{
    if (!PicShow1->isHidden())
        return;
    // An empty tile (empty folder) has nothing to enlarge.
    if (tile->photoIndex() < 0 || tile->photoIndex() >= ViewerPhotoList.size())
        return;
    CurrentPhotoIndex = tile->photoIndex();
    openPhoto(CurrentPhotoIndex, 52);
}

void TForm5::Panel1Gesture(SwipeRecognizer::Direction direction)
{
    const int count = ViewerPhotoList.size();
    if (count == 0)
        return;
    int effect;
    if (direction == SwipeRecognizer::Direction::Left) {
        CurrentPhotoIndex = ViewerPaging::wrapNext(CurrentPhotoIndex, count);
        effect = 15;
    } else if (direction == SwipeRecognizer::Direction::Right) {
        CurrentPhotoIndex = ViewerPaging::wrapPrevious(CurrentPhotoIndex, count);
        effect = 14;
    } else {
        return;
    }
    openPhoto(CurrentPhotoIndex, effect);
}

void TForm5::openPhoto(int index, int effect)
{
    const PendingAnswers::Ticket ticket = m_answers.askLatest(AnswerKind::Enlarged);
    const QString path = ViewerPhotoList.at(index);
    const QSize bound = size();
    FileReader::instance().request<EnlargedPhoto>(
        QStringLiteral("enlarged:%1x%2:").arg(bound.width()).arg(bound.height()) + path,
        [path, bound] {
            EnlargedPhoto photo;
            photo.exists = QFileInfo::exists(path);
            // At most screen size.
            if (photo.exists)
                photo.picture = Pictures::decodeWithin(path, bound);
            return photo;
        },
        this,
        [this, ticket, index, effect](std::optional<EnlargedPhoto> photo) {
            // A later tap or swipe, or the screen closed meanwhile.
            if (!m_answers.arrive(ticket) || index >= ViewerPhotoList.size())
                return;
            // Not answering in time, it is shown as a photo that cannot be shown.
            if (photo && !photo->exists) {
                PhotoVanished();
                return;
            }
            if (effect == 52) {
                // A tile's photo enlarged: only from the tiles.
                if (!PicShow1->isHidden())
                    return;
                Panel1->setGeometry(0, 0, width(), height());
                PicShow1->setGeometry(Panel1->rect());
                imageminimize->move(Panel1->width() - imageminimize->width() - 20, 5);
                Panel1->show();
                Panel1->raise();
                PicShow1->show();
            } else if (PicShow1->isHidden()) {
                return;
            }
            PicShow1->setStyle(effect);
            showEnlargedPhoto(photo ? photo->picture : QImage());
        });
}

void TForm5::showEnlargedPhoto(const QImage &picture)
{
    const QString path = ViewerPhotoList.at(CurrentPhotoIndex);
    QPalette pal = NameImage->palette();
    pal.setColor(QPalette::Window, Themes::windowColor());
    // The theme's text colour: black would vanish on the dark themes' window colour.
    pal.setColor(QPalette::WindowText, Themes::windowTextColor());
    NameImage->setPalette(pal);
    NameImage->setText(PhotoFiles::shortName(path));
    NameImage->adjustSize();
    NameImage->move(PicShow1->width() / 2 - NameImage->width() / 2, 20);
    NameImage->raise();
    imageminimize->raise();

    PicShow1->setBackgroundColor(Themes::windowColor());
    // A picture that cannot be decoded shows an empty view with a mark.
    const bool decoded = !picture.isNull();
    PicShow1->setPicture(picture);
    PicShow1->execute();
    BrokenNotice->setVisible(!decoded);
    if (!decoded) {
        BrokenNotice->adjustSize();
        BrokenNotice->move((Panel1->width() - BrokenNotice->width()) / 2,
                           (Panel1->height() - BrokenNotice->height()) / 2);
        BrokenNotice->raise();
    }
}

void TForm5::leaveEnlargedView()
{
    BrokenNotice->hide();
    Panel1->hide();
    PicShow1->hide();
    Panel1->resize(100, 100);
    PicShow1->setGeometry(Panel1->rect());
}

void TForm5::PicShow1DblClick()
{
    leaveEnlargedView();
}

void TForm5::ImageMinimizeClick()
{
    leaveEnlargedView();
}
