#include "Unit5.h"

#include "Unit1.h"
#include "components/dialogs.h"
#include "components/picshow.h"
#include "components/themes.h"
#include "model/filereader.h"
#include "model/idle.h"
#include "model/photolist.h"
#include "model/runtimesettings.h"
#include "windows.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The tile area's scroll bar: arrow buttons of 15 pixels (the bar is as wide as they are).
class ScrollBarButtons : public QProxyStyle
{
public:
    explicit ScrollBarButtons(QObject *owner)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
        setParent(owner);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return 15;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QFont pixelFont(int pixels, QFont::Weight weight, bool italic = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

enum class Glyph { Previous, Next, Close };

// Button pictures on a transparent background: white over dark themes, near-black over light
// ones, with a thin edge of the other colour so that they stay readable over a pressed
// button's highlight or a photo as well.
QIcon glyphIcon(Glyph glyph, const QSize &size, const QColor &background)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    if (glyph == Glyph::Close) {
        path.moveTo(w * 0.25, h * 0.25);
        path.lineTo(w * 0.75, h * 0.75);
        path.moveTo(w * 0.75, h * 0.25);
        path.lineTo(w * 0.25, h * 0.75);
    } else {
        const qreal dir = glyph == Glyph::Next ? 1 : -1;
        for (qreal x : { w * 0.5 - dir * w * 0.15, w * 0.5 + dir * w * 0.1 }) {
            path.moveTo(x - dir * w * 0.12, h * 0.25);
            path.lineTo(x + dir * w * 0.12, h * 0.5);
            path.lineTo(x - dir * w * 0.12, h * 0.75);
        }
    }
    const QColor colour = Themes::contrastingColor(background);
    const QColor edge = Themes::contrastingColor(colour);
    p.setPen(QPen(edge, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    return QIcon(pixmap);
}

} // namespace

TPhotoTile::TPhotoTile(QWidget *parent) : QWidget(parent)
{ }

void TPhotoTile::setPhoto(int index, const QImage &picture)
{
    m_index = index;
    m_picture = picture;
    m_pending = false;
    update();
}

void TPhotoTile::setPending(int index)
{
    m_index = index;
    m_picture = QImage();
    m_pending = true;
    update();
}

QString TPhotoTile::brokenText()
{
    return QStringLiteral("Фото не удаётся показать");
}

void TPhotoTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isBroken()) {
        // Dark grey with a crossed frame and white text reads on every theme.
        p.fillRect(rect(), QColor(64, 64, 64));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 60, 60), 4));
        const QRect frame = rect().adjusted(4, 4, -4, -4);
        p.drawRect(frame);
        p.drawLine(frame.topLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomLeft());
        QFont font = p.font();
        font.setPixelSize(qBound(10, height() / 10, 24));
        font.setBold(true);
        p.setFont(font);
        // The text on a grey ground of its own, clear of the cross.
        const QRect inner = frame.adjusted(6, 6, -6, -6);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QRect text = p.boundingRect(inner, flags, brokenText());
        p.fillRect(text.adjusted(-8, -4, 8, 4) & inner, QColor(64, 64, 64));
        p.setPen(Qt::white);
        p.drawText(inner, flags, brokenText());
        return;
    }
    if (m_picture.isNull())
        return;
    p.drawImage(rect(), m_picture);
}

void TPhotoTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

TForm5::TForm5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Photo"));
    setWindowFlag(Qt::FramelessWindowHint);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    for (QToolButton *b : { SpeedButton1, SpeedButton2, SpeedButton3 }) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    SpeedButton1->resize(80, 68);
    SpeedButton2->resize(80, 68);
    SpeedButton3->resize(68, 68);
    paintGlyphs();
    SpeedButton1->setIconSize(QSize(64, 56));
    SpeedButton2->setIconSize(QSize(64, 56));
    SpeedButton3->setIconSize(QSize(56, 56));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->verticalScrollBar()->setSingleStep(15);
    ScrollBox1->verticalScrollBar()->setStyle(
        new ScrollBarButtons(ScrollBox1->verticalScrollBar()));
    auto *tileArea = new QWidget;
    tileArea->setObjectName(QStringLiteral("TileArea"));
    ScrollBox1->setWidget(tileArea);
    ScrollBox1->viewport()->installEventFilter(this);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Panel1->hide();
    PicShow1 = new PicShow(Panel1);
    PicShow1->setObjectName(QStringLiteral("PicShow1"));
    // 4 % of the transition per 40 ms frame: about one second.
    PicShow1->setTransitionStep(4);
    PicShow1->setFrameDelay(40);
    PicShow1->setPlacement(PicShow::Placement::Shrink);
    PicShow1->hide();
    NameImage = new QLabel(Panel1);
    NameImage->setObjectName(QStringLiteral("NameImage"));
    NameImage->setFont(pixelFont(24, QFont::Bold, true));
    NameImage->setAutoFillBackground(true);
    NameImage->setMargin(4);
    imageminimize = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), Panel1);
    imageminimize->setObjectName(QStringLiteral("imageminimize"));
    imageminimize->setFont(pixelFont(27, QFont::Bold));
    imageminimize->resize(161, 73);
    imageminimize->setFocusPolicy(Qt::NoFocus);
    BrokenNotice = new QLabel(TPhotoTile::brokenText(), Panel1);
    BrokenNotice->setObjectName(QStringLiteral("BrokenNotice"));
    BrokenNotice->setFont(pixelFont(36, QFont::Bold));
    BrokenNotice->setAlignment(Qt::AlignCenter);
    BrokenNotice->setMargin(24);
    BrokenNotice->setAutoFillBackground(true);
    BrokenNotice->setStyleSheet(
        QStringLiteral("QLabel { background: #404040; color: white; border: 4px solid #dc3c3c; }"));
    BrokenNotice->hide();

    EmptyNotice = new QLabel(QStringLiteral("Доступных фото нет!!!"), this);
    EmptyNotice->setObjectName(QStringLiteral("EmptyNotice"));
    EmptyNotice->setFont(pixelFont(40, QFont::Bold));
    EmptyNotice->setAlignment(Qt::AlignCenter);
    // Swipes and taps reach the tile area under it.
    EmptyNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    EmptyNotice->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    using Swipe = SwipeRecognizer::Direction;
    Gestures = new SwipeRecognizer(this);
    Gestures->watch(this, Swipe::Left | Swipe::Right);
    Gestures->watch(ScrollBox1, Swipe::Left | Swipe::Right);
    Gestures->watch(Panel1, Swipe::Left | Swipe::Right);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm5::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm5::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm5::SpeedButton3Click);
    connect(PicShow1, &PicShow::doubleClicked, this, &TForm5::PicShow1DblClick);
    connect(imageminimize, &QPushButton::clicked, this, &TForm5::ImageMinimizeClick);
    connect(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);
    connect(Gestures, &SwipeRecognizer::swiped, this,
            [this](SwipeRecognizer::Direction d, QWidget *source) {
                if (source == Panel1)
                    Panel1Gesture(d);
                else
                    FormGesture(d);
            });

    FormCreate();
}

TForm5::~TForm5()
{
    Pictures::cancelPrefetch();
}

void TForm5::paintGlyphs()
{
    const QColor background = palette().color(QPalette::Window);
    SpeedButton1->setIcon(glyphIcon(Glyph::Next, QSize(64, 56), background));
    SpeedButton2->setIcon(glyphIcon(Glyph::Previous, QSize(64, 56), background));
    SpeedButton3->setIcon(glyphIcon(Glyph::Close, QSize(56, 56), background));
}

void TForm5::changeEvent(QEvent *event)
{
    // A theme applied while the program runs changes the background behind the buttons.
    if (event->type() == QEvent::PaletteChange && SpeedButton1)
        paintGlyphs();
    QDialog::changeEvent(event);
}

void TForm5::FormCreate()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 1024));
    Panel1->move(0, 0);
    Panel1->resize(size());
    PicShow1->setGeometry(Panel1->rect());
    PicShow1->setBackgroundColor(Themes::windowColor());
}

QSize TForm5::tileSize() const
{
    return ViewerPaging::tileSize(size());
}

TPhotoTile *TForm5::tile(int n) const
{
    return ScrollBox1->widget()->findChild<TPhotoTile *>(
        QStringLiteral("MyImage") + QString::number(n), Qt::FindDirectChildrenOnly);
}

void TForm5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm5::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

void TForm5::FormShow()
{
    const quint64 session = ++m_session;
    Timer1->start();
    // The page stands at once with empty tiles; the listing fills it when it comes.
    PageCursor = 0;
    placeControls();
    createTiles();
    EmptyNotice->hide();
    listFolder([this, session](bool listed) {
        if (session != m_session)
            return;
        if (!listed) {
            // Not from inside the showing itself: the modal loop may not have started yet.
            QTimer::singleShot(0, this, [this, session] {
                if (session == m_session)
                    failListing();
            });
            return;
        }
        PageCursor = 0;
        const ViewerPaging::Page page = ViewerPaging::forward(PageCursor, ViewerPhotoList.size());
        PageCursor = page.cursor;
        fillTiles(page.tiles);
        showEmptyNotice();
    });
}

void TForm5::placeControls()
{
    const int w = width();
    const int h = height();
    SpeedButton2->move(SpeedButton1->width() - 40, 10);
    SpeedButton3->move(w / 2 - 34, 10);
    SpeedButton1->move(w - 80 - 40, 10);
    ScrollBox1->setGeometry(0, SpeedButton1->y() + SpeedButton1->height() + 5, w, h - 88);
}

void TForm5::showEmptyNotice()
{
    // An empty page says why it is empty, in the theme's text colour.
    QPalette pal = EmptyNotice->palette();
    pal.setColor(QPalette::WindowText, Themes::windowTextColor());
    EmptyNotice->setPalette(pal);
    EmptyNotice->setGeometry(ScrollBox1->geometry());
    EmptyNotice->setVisible(ViewerPhotoList.isEmpty());
    EmptyNotice->raise();
    if (!Panel1->isHidden())
        Panel1->raise();
}

void TForm5::FormClose()
{
    // Answers still on their way belong to this opening: they are dropped.
    ++m_session;
    ++m_fill;
    ++m_photoRequest;
    Timer1->stop();
    destroyTiles();
    // No page is turned any more.
    Pictures::cancelPrefetch();
}

void TForm5::listFolder(std::function<void(bool)> then)
{
    ViewerPhotoList.clear();
    if (Form1)
        Form1->restartPhotoStrip();
    const QString folder = runtimeSettings().PhotoFolder;
    // A share that does not answer in time counts as no access.
    FileReader::instance().requestSoon<std::optional<QStringList>>(
        QStringLiteral("names:") + folder, [folder] { return PhotoFiles::listFolder(folder); },
        this,
        [this, folder, then = std::move(then)](std::optional<std::optional<QStringList>> names) {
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
    const quint64 session = m_session;
    listFolder([this, session, listed = std::move(listed)](bool ok) {
        if (session != m_session)
            return;
        if (!ok)
            failListing();
        else if (listed)
            listed();
    });
}

void TForm5::folderCheck(std::function<void()> then)
{
    const quint64 session = m_session;
    const QString folder = runtimeSettings().PhotoFolder;
    FileReader::instance().requestSoon<bool>(
        QStringLiteral("isdir:") + folder, [folder] { return QFileInfo(folder).isDir(); }, this,
        [this, session, then = std::move(then)](std::optional<bool> present) {
            // Closed meanwhile, or a second look of the same moment has closed it already.
            if (session != m_session)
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
    const quint64 fill = ++m_fill;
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
    Pictures::decodeStretchedAllSoon(
        paths, tileSize(), this, [this, fill, indices](std::optional<QList<QImage>> pictures) {
            if (fill != m_fill)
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

void TForm5::createTiles()
{
    destroyTiles();
    QWidget *area = ScrollBox1->widget();
    const QSize size = tileSize();
    int left = 12;
    int bottom = 0;
    for (int column = 1; column <= 4; ++column) {
        int top = 12;
        for (int row = 1; row <= 4; ++row) {
            const int n = 4 * column - 4 + row;
            auto *t = new TPhotoTile(area);
            t->setObjectName(QStringLiteral("MyImage") + QString::number(n));
            t->setGeometry(left, top, size.width(), size.height());
            connect(t, &TPhotoTile::doubleClicked, this, [this, t] { MyImageDblClick(t); });
            t->show();
            bottom = qMax(bottom, top + size.height());
            top = 0 + top + size.height() + 15;
        }
        left += size.width() + 12;
    }
    area->resize(ScrollBox1->viewport()->width(), bottom + 12);
}

void TForm5::destroyTiles()
{
    // A tile may be the one whose double tap is being handled: it goes once that is over,
    // and leaves the tile area at once.
    for (int n = 1; n <= TileCount; ++n) {
        if (TPhotoTile *t = tile(n)) {
            t->hide();
            t->setParent(nullptr);
            t->deleteLater();
        }
    }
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

void TForm5::SpeedButton3Click()
{
    destroyTiles();
    Timer1->stop();
    reject();
}

void TForm5::FormGesture(SwipeRecognizer::Direction direction)
{
    if (!Panel1->isHidden())
        return;
    if (direction == SwipeRecognizer::Direction::Left)
        SpeedButton1Click();
    else if (direction == SwipeRecognizer::Direction::Right)
        SpeedButton2Click();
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

void TForm5::ScrollBox1MouseWheelDown()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + 4);
}

void TForm5::ScrollBox1MouseWheelUp()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - 4);
}

bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta < 0)
            ScrollBox1MouseWheelDown();
        else if (delta > 0)
            ScrollBox1MouseWheelUp();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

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

namespace {

// What the enlarged view needs of a photo's file, read off the screen's thread.
struct EnlargedPhoto
{
    bool exists = false;
    QImage picture;
};

} // namespace

void TForm5::openPhoto(int index, int effect)
{
    const quint64 request = ++m_photoRequest;
    const QString path = ViewerPhotoList.at(index);
    const QSize bound = size();
    FileReader::instance().requestSoon<EnlargedPhoto>(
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
        [this, request, index, effect](std::optional<EnlargedPhoto> photo) {
            // A later tap or swipe, or the viewer closed meanwhile.
            if (request != m_photoRequest || index >= ViewerPhotoList.size())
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

void TForm5::PhotoVanished()
{
    const quint64 session = m_session;
    listFolder([this, session](bool listed) {
        if (session != m_session)
            return;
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

void TForm5::Timer1Timer()
{
    const quint32 idle = IdleSeconds();
    if (idle >= IdleLimitSeconds) {
        leaveEnlargedView();
        SpeedButton3Click();
        Timer1->stop();
    }
    if (idle >= 2)
        imageminimize->hide();
    if (idle == 0)
        imageminimize->show();
}
