#pragma once

#include "components/swiperecognizer.h"
#include "model/pendinganswers.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <functional>

class PicShow;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TPhotoTile;

// The photo viewer: the pictures of the photo folder as pages of 16 tiles, a tile enlarged
// by a double tap, swipes between pages and between enlarged photos. Closes itself after
// two minutes without input.
class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    static constexpr int TileCount = 16;
    static constexpr quint32 IdleLimitSeconds = 120;

    // Controls, named as the screen names them.
    QToolButton *SpeedButton1 = nullptr; // next page
    QToolButton *SpeedButton2 = nullptr; // previous page
    QToolButton *SpeedButton3 = nullptr; // close
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *Panel1 = nullptr; // the enlarged view
    PicShow *PicShow1 = nullptr;
    QLabel *NameImage = nullptr;
    QPushButton *imageminimize = nullptr;
    // Over the tile area while the folder holds no picture.
    QLabel *EmptyNotice = nullptr;
    // Over the enlarged view while its photo cannot be decoded.
    QLabel *BrokenNotice = nullptr;
    QTimer *Timer1 = nullptr; // idle rules
    SwipeRecognizer *Gestures = nullptr;

    QStringList ViewerPhotoList;
    int PageCursor = 0;
    int CurrentPhotoIndex = 0;

    // Tile n (1 to 16), "MyImage" + n; null while the viewer is closed.
    TPhotoTile *tile(int n) const;
    // True while answers about the photo folder (its listing, a folder check, a page's
    // pictures, an enlarged photo) are on their way.
    bool isLoading() const { return m_answers.waiting() > 0; }

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void FormGesture(SwipeRecognizer::Direction direction);
    void Panel1Gesture(SwipeRecognizer::Direction direction);
    void ScrollBox1MouseWheelDown();
    void ScrollBox1MouseWheelUp();
    void MyImageDblClick(TPhotoTile *tile);
    void PicShow1DblClick();
    void ImageMinimizeClick();
    void Timer1Timer();

    // The folder's files are looked at off the screen's thread, and the screen never waits
    // for them: what follows a listing, a folder check or a photo's decoding happens when the
    // answer comes (in a later turn of the event loop). A share that does not answer within
    // the reader's bound counts as no access. listed is called when the listing has
    // succeeded; otherwise the viewer closes with its message.
    void ListPhotoFolder(std::function<void()> listed = {});
    void FillTilesForward();
    void PhotoVanished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Beside Unit5.cpp: Unit5pages.cpp (the listing, the folder checks, the tiles' filling)
    // and Unit5enlarged.cpp (the enlarged view).

    // The button pictures in colours that stand out against the present theme.
    void paintGlyphs();
    void FormCreate();
    void FormShow();
    void FormClose();
    void listFolder(std::function<void(bool)> then);
    void failListing();
    // then runs once the photo folder has turned out to be there; otherwise the viewer closes
    // with its message.
    void folderCheck(std::function<void()> then);
    void placeControls();
    void createTiles();
    void destroyTiles();
    void fillTiles(const QList<int> &indices);
    void prefetchNeighbours();
    void showEmptyNotice();
    void leaveEnlargedView();
    // Looks for the photo at index and decodes it in the background, then shows it in the
    // enlarged view with effect; a photo gone is PhotoVanished.
    void openPhoto(int index, int effect);
    void showEnlargedPhoto(const QImage &picture);
    QSize tileSize() const;

    // Only the latest page fill and the latest photo asked for are shown.
    enum AnswerKind { PageFill, Enlarged };
    // The answers of this opening still on their way; closing drops them.
    PendingAnswers m_answers;
};
