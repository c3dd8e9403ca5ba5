/*
 * Builds the photo viewer's full-screen window and runs it from opening to closing. A show event
 * leads to FormShow, which lays out sixteen empty tiles and asks for the folder listing; the
 * answer arrives later and fills them. A hide event leads to FormClose, which drops outstanding
 * answers, stops the timer and removes the tiles, so a late answer can't touch a closed viewer.
 * Swipes are routed by the widget they came from, and a one-second timer closes the viewer when
 * idle. Whether Panel1 is hidden tells the tile page from the enlarged view.
 */
#include "Unit5.h"

#include "components/phototile.h"
#include "components/picshow.h"
#include "components/pictures.h"
#include "components/themes.h"
#include "model/idle.h"
#include "model/photolist.h"

#include <QGuiApplication>
#include <QLabel>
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
        // QWidget::setStyle does not take ownership, so the scroll bar is made the parent and
        // deletes the style with itself.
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

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel sizes of
// the controls whatever the screen's DPI.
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
        // Two chevrons side by side, mirrored by dir. For Next at width 64 the centres are 22.4
        // and 38.4, each reaching 7.68 to either side, with the tips at 30.08 and 46.08. For
        // Previous the centres are 41.6 and 25.6 and the tips point left.
        const qreal dir = glyph == Glyph::Next ? 1 : -1;
        for (qreal x : { w * 0.5 - dir * w * 0.15, w * 0.5 + dir * w * 0.1 }) {
            path.moveTo(x - dir * w * 0.12, h * 0.25);
            path.lineTo(x + dir * w * 0.12, h * 0.5);
            path.lineTo(x - dir * w * 0.12, h * 0.75);
        }
    }
    const QColor colour = Themes::contrastingColor(background);
    const QColor edge = Themes::contrastingColor(colour);
    // The same path is drawn twice: 9 wide in the edge colour, then 6 wide in the main colour,
    // which leaves 1.5 pixels of edge on each side. The other order would cover the glyph.
    p.setPen(QPen(edge, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    return QIcon(pixmap);
}

} // namespace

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
    // The icon sizes equal the pixmap sizes in paintGlyphs, so the pictures are shown unscaled.
    // Change both together.
    SpeedButton1->setIconSize(QSize(64, 56));
    SpeedButton2->setIconSize(QSize(64, 56));
    SpeedButton3->setIconSize(QSize(56, 56));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This step serves the arrow buttons; the wheel goes through eventFilter and moves by its own
    // amount.
    ScrollBox1->verticalScrollBar()->setSingleStep(15);
    ScrollBox1->verticalScrollBar()->setStyle(
        new ScrollBarButtons(ScrollBox1->verticalScrollBar()));
    auto *tileArea = new QWidget;
    tileArea->setObjectName(QStringLiteral("TileArea"));
    // The scroll area takes ownership of the tile area, which is why it was created without a
    // parent.
    ScrollBox1->setWidget(tileArea);
    ScrollBox1->viewport()->installEventFilter(this);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    // Hidden explicitly, so showing the dialog does not show it too. FormGesture and
    // showEmptyNotice read this state as "no photo enlarged".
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
    // A swipe on the enlarged view changes the photo; one on the window or the tile area turns the
    // page.
    connect(Gestures, &SwipeRecognizer::swiped, this,
            [this](SwipeRecognizer::Direction d, QWidget *source) {
                if (source == Panel1)
                    Panel1Gesture(d);
                else
                    FormGesture(d);
            });

    // Comes last because it sizes Panel1 and PicShow1, which must exist by then.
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

// SpeedButton1 is null until the constructor creates it, and a palette event before that has no
// buttons to paint.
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
    // Without a screen to ask, a size of 1280 by 1024 is assumed.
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

// Tiles are found by object name among the tile area's direct children, so no list of pointers has
// to be kept in step. The result is null once destroyTiles has detached the tile.
TPhotoTile *TForm5::tile(int n) const
{
    return ScrollBox1->widget()->findChild<TPhotoTile *>(
        QStringLiteral("MyImage") + QString::number(n), Qt::FindDirectChildrenOnly);
}

void TForm5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing; they
    // must not reload the page as an opening does.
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
    m_answers.dropAll();
    Timer1->start();
    // The page stands at once with empty tiles; the listing fills it when it comes.
    PageCursor = 0;
    // Must precede createTiles, which takes the tile area's width from the viewport sized here.
    placeControls();
    createTiles();
    EmptyNotice->hide();
    listFolder([this](bool listed) {
        if (!listed) {
            failListing();
            return;
        }
        // The cursor starts from 0 again, as the page is now worked out from the new list's
        // length.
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
    // With a height of 1024 the area starts at 10 + 68 + 5 = 83 and is 936 high, ending 5 pixels
    // above the bottom edge.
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
    // Raised above the tiles, after which an open enlarged view is put back on top of the notice.
    EmptyNotice->raise();
    if (!Panel1->isHidden())
        Panel1->raise();
}

void TForm5::FormClose()
{
    // Answers still on their way belong to this opening: they are dropped.
    m_answers.dropAll();
    Timer1->stop();
    destroyTiles();
    // No page is turned any more.
    Pictures::cancelPrefetch();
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
            // Numbers run down the columns: column 2, row 3 is 8 - 4 + 3 = tile 7, and tiles 1 to
            // 4 fill the left column.
            const int n = 4 * column - 4 + row;
            auto *t = new TPhotoTile(area);
            t->setObjectName(QStringLiteral("MyImage") + QString::number(n));
            t->setGeometry(left, top, size.width(), size.height());
            connect(t, &TPhotoTile::doubleClicked, this, [this, t] { MyImageDblClick(t); });
            // A child added to a parent that is already visible stays hidden until shown.
            t->show();
            bottom = qMax(bottom, top + size.height());
            top = 0 + top + size.height() + 15;
        }
        left += size.width() + 12;
    }
    // The scroll area does not resize its widget, so the height set here decides how far it
    // scrolls. Tiles 225 high have tops at 12, 252, 492 and 732, so the bottom is 957 and the area
    // 969 high.
    area->resize(ScrollBox1->viewport()->width(), bottom + 12);
}

void TForm5::destroyTiles()
{
    // A tile may be the one whose double tap is being handled: it goes once that is over,
    // and leaves the tile area at once.
    for (int n = 1; n <= TileCount; ++n) {
        if (TPhotoTile *t = tile(n)) {
            t->hide();
            // Detaching frees the name at once, so createTiles can reuse "MyImage1" and tile()
            // can't return an old tile still waiting for deletion.
            t->setParent(nullptr);
            t->deleteLater();
        }
    }
}

void TForm5::SpeedButton3Click()
{
    destroyTiles();
    Timer1->stop();
    // Hides the dialog, so FormClose follows through hideEvent; it finds the tiles gone and the
    // timer stopped, and drops the outstanding answers.
    reject();
}

void TForm5::FormGesture(SwipeRecognizer::Direction direction)
{
    // While a photo is enlarged, page turns are ignored.
    if (!Panel1->isHidden())
        return;
    if (direction == SwipeRecognizer::Direction::Left)
        SpeedButton1Click();
    else if (direction == SwipeRecognizer::Direction::Right)
        SpeedButton2Click();
}

void TForm5::ScrollBox1MouseWheelDown()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    // Each wheel event moves 4 pixels however large its delta; the scroll bar keeps the value
    // within its range.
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
        // Consumed even when the vertical delta is 0, otherwise the scroll area would scroll by
        // its own step as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm5::Timer1Timer()
{
    const quint32 idle = IdleSeconds();
    if (idle >= IdleLimitSeconds) {
        // The enlarged view is left first, so the next opening starts with the tiles and not with
        // an old photo.
        leaveEnlargedView();
        SpeedButton3Click();
        Timer1->stop();
    }
    // The close button of the enlarged view disappears after 2 idle seconds and returns on the
    // first tick that finds 0. At 1 second neither test holds and it stays as it was.
    if (idle >= 2)
        imageminimize->hide();
    if (idle == 0)
        imageminimize->show();
}
