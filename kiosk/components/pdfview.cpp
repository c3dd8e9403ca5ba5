#include "components/pdfview.h"

#include "model/documentfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPinchGesture>
#include <QPromise>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr int margin = 8; // around the pages, device-independent pixels
constexpr int spacing = 12; // between pages
// A page picture larger than this (device pixels) is rendered smaller and stretched: a
// deeply zoomed A4 page would otherwise take hundreds of megabytes.
constexpr qint64 maximumPixels = 16 * 1024 * 1024;

void deleteDocument(QPdfDocument *document)
{
    // The last holder may be the render thread; the document belongs to the interface thread.
    if (document->thread() == QThread::currentThread())
        delete document;
    else
        document->deleteLater();
}

struct Loaded
{
    std::shared_ptr<QPdfDocument> document;
    QList<QSizeF> pageSizes; // points
    PdfView::Problem problem = PdfView::Problem::None;
};

// Files up to this size are read whole, so that rendering never goes back to the share.
constexpr qint64 maximumCopy = 64 * 1024 * 1024;

// On a loading thread: everything that touches the file, which may hang on a share.
Loaded loadDocument(const QString &path, QThread *home)
{
    using Problem = PdfView::Problem;
    Loaded loaded;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        loaded.problem = Problem::Missing;
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.problem = Problem::Unreadable;
        return loaded;
    }
    auto *document = new QPdfDocument;
    std::shared_ptr<QPdfDocument> holder(document, deleteDocument);
    QPdfDocument::Error error = QPdfDocument::Error::None;
    bool cutShort = false;
    if (info.isFile() && info.size() > maximumCopy) {
        file.close();
        error = document->load(path);
        cutShort = DocumentFile::isCutShort(path);
    } else {
        // Not size(): a pipe or a special file tells 0 and still has bytes.
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty()) {
            loaded.problem =
                file.error() == QFileDevice::NoError ? Problem::Empty : Problem::Unreadable;
            return loaded;
        }
        auto *buffer = new QBuffer(document);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer);
        error = document->error();
        cutShort = DocumentFile::isCutShort(bytes);
    }
    switch (error) {
    case QPdfDocument::Error::None:
        break;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        loaded.problem = Problem::Password;
        break;
    case QPdfDocument::Error::FileNotFound:
        loaded.problem = Problem::Unreadable;
        break;
    default:
        loaded.problem = cutShort ? Problem::CutShort : Problem::Damaged;
        break;
    }
    if (loaded.problem == Problem::None && document->pageCount() <= 0)
        loaded.problem = cutShort ? Problem::CutShort : Problem::Damaged;
    if (loaded.problem != Problem::None)
        return loaded;
    for (int page = 0; page < document->pageCount(); ++page) {
        const QSizeF size = document->pagePointSize(page);
        loaded.pageSizes.append(size.isEmpty() ? QSizeF(595, 842) : size);
    }
    // Handed over to the interface thread, which renders and deletes it.
    document->moveToThread(home);
    loaded.document = std::move(holder);
    return loaded;
}

// The loading threads. A file on a share that stops answering holds its thread until the share
// answers, maybe never, so: a few threads rather than one, an opening of a file already being
// loaded waits for that load rather than taking another thread, and when every thread is held
// an opening fails at once rather than queueing behind them. Used on the interface thread only.
class Loads
{
public:
    static constexpr int threads = 3;

    static Loads &instance()
    {
        // Never destroyed: the program must be able to exit past a thread stuck in a read.
        static Loads *loads = new Loads;
        return *loads;
    }

    QFuture<Loaded> start(const QString &path)
    {
        m_running.removeIf([](const auto &it) { return it.value().isFinished(); });
        const auto it = m_running.constFind(path);
        if (it != m_running.cend())
            return *it;
        auto promise = std::make_shared<QPromise<Loaded>>();
        QFuture<Loaded> future = promise->future();
        promise->start();
        QThread *home = QCoreApplication::instance()->thread();
        const bool started = m_pool.tryStart([promise, path, home] {
            promise->addResult(loadDocument(path, home));
            promise->finish();
        });
        if (!started) {
            Loaded refused;
            refused.problem = PdfView::Problem::Unreadable;
            promise->addResult(refused);
            promise->finish();
            return future;
        }
        m_running.insert(path, future);
        return future;
    }

private:
    Loads()
    {
        m_pool.setMaxThreadCount(threads);
        m_pool.setObjectName(QStringLiteral("pdfLoad"));
    }

    QThreadPool m_pool;
    QHash<QString, QFuture<Loaded>> m_running;
};

} // namespace

PdfView::PdfView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // A finger moves the pages; bars would only be something else to touch.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundColor(m_background);

    // One page at a time, so the page in front is never queued behind a whole batch.
    m_renderThread.setMaxThreadCount(1);
    m_renderThread.setObjectName(QStringLiteral("pdfRender"));

    // A one-finger drag arrives as a mouse drag (Qt turns unhandled touches into mouse events);
    // it also works with a mouse and from tests.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QScrollerProperties::OvershootAlwaysOff);
    scroller->setScrollerProperties(properties);

    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->grabGesture(Qt::PinchGesture);

    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this,
            [this] { showLoaded(nullptr, {}, Problem::Unreadable); });
}

PdfView::~PdfView()
{
    m_renderThread.clear();
}

void PdfView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

QString PdfView::messageFor(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return QStringLiteral("Отсутствует файл документа");
    case Problem::Unreadable:
        return QStringLiteral("Нет доступа до файла документа");
    case Problem::Empty:
        return QStringLiteral("Файл документа пуст");
    case Problem::Password:
        return QStringLiteral("Документ защищён паролем");
    case Problem::Damaged:
        return QStringLiteral("Файл документа повреждён");
    case Problem::CutShort:
        return QStringLiteral("Файл документа записан не полностью");
    }
    return {};
}

void PdfView::close()
{
    delete m_load;
    m_loadTimer.stop();
    ++m_generation;
    m_renderThread.clear();
    m_document.reset();
    m_path.clear();
    m_problem = Problem::None;
    m_pageSizes.clear();
    m_pageTops.clear();
    m_rendered.clear();
    m_wanted.clear();
    m_rendering = -1;
    m_zoom = 1.0;
    m_firstPainted = false;
    QScroller::scroller(viewport())->stop();
}

void PdfView::open(const QString &path)
{
    close();
    m_path = path;
    setAccessibleDescription(QString());
    viewport()->update();

    auto *watcher = new QFutureWatcher<Loaded>(this);
    m_load = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const Loaded loaded = watcher->result();
        showLoaded(loaded.document, loaded.pageSizes, loaded.problem);
    });
    watcher->setFuture(Loads::instance().start(path));
    m_loadTimer.start(m_loadBound);
}

void PdfView::showProblem(const QString &path, Problem problem)
{
    close();
    m_path = path;
    showLoaded(nullptr, {}, problem);
}

void PdfView::showLoaded(std::shared_ptr<QPdfDocument> document, const QList<QSizeF> &pageSizes,
                         Problem problem)
{
    // A load that ran late goes on by itself; its result is dropped with its watcher.
    if (m_load)
        m_load->deleteLater();
    m_load = nullptr;
    m_loadTimer.stop();
    m_problem = problem;
    if (problem == Problem::None) {
        m_document = std::move(document);
        m_pageSizes = pageSizes;
    }
    layoutPages();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    setAccessibleDescription(message());
    viewport()->update();
    requestVisiblePages();
    emit opened(problem == Problem::None);
}

int PdfView::pageWidth() const
{
    return qMax(1, int(std::lround((viewport()->width() - 2 * margin) * m_zoom)));
}

QSize PdfView::pageSize(int page) const
{
    const QSizeF points = m_pageSizes.at(page);
    const int width = pageWidth();
    return QSize(width, qMax(1, int(std::lround(width * points.height() / points.width()))));
}

QSize PdfView::documentSize() const
{
    if (m_pageTops.isEmpty())
        return {};
    const int last = int(m_pageTops.size()) - 1;
    return QSize(pageWidth() + 2 * margin, m_pageTops.at(last) + pageSize(last).height() + margin);
}

void PdfView::layoutPages()
{
    m_pageTops.clear();
    int top = margin;
    for (int page = 0; page < m_pageSizes.size(); ++page) {
        m_pageTops.append(top);
        top += pageSize(page).height() + spacing;
    }
    const QSize document = documentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, document.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setRange(0, qMax(0, document.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(40);
}

QRect PdfView::pageRect(int page) const
{
    if (page < 0 || page >= m_pageTops.size())
        return {};
    return QRect(QPoint(margin - horizontalScrollBar()->value(),
                        m_pageTops.at(page) - verticalScrollBar()->value()),
                 pageSize(page));
}

QPair<int, int> PdfView::visiblePages() const
{
    if (m_pageTops.isEmpty())
        return { 0, -1 };
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The last page starting at or above each edge.
    auto pageAt = [this](int y) {
        const auto it = std::upper_bound(m_pageTops.cbegin(), m_pageTops.cend(), y);
        return qMax(0, int(it - m_pageTops.cbegin()) - 1);
    };
    int first = pageAt(top);
    // In the gap below a page: the next one is the first in sight.
    if (m_pageTops.at(first) + pageSize(first).height() <= top && first + 1 < m_pageTops.size())
        ++first;
    return { first, qMax(first, pageAt(bottom)) };
}

void PdfView::setZoom(qreal zoom, const QPoint &anchor)
{
    zoom = std::clamp(zoom, 1.0, maximumZoom);
    if (!m_document || qFuzzyCompare(zoom, m_zoom))
        return;
    // The anchor as a page and a place on it, which stay the same at any zoom.
    const qreal x = qreal(anchor.x() + horizontalScrollBar()->value() - margin) / pageWidth();
    const int y = anchor.y() + verticalScrollBar()->value();
    const auto it = std::upper_bound(m_pageTops.cbegin(), m_pageTops.cend(), y);
    const int page = qMax(0, int(it - m_pageTops.cbegin()) - 1);
    const qreal down = qreal(y - m_pageTops.at(page)) / pageSize(page).height();
    m_zoom = zoom;
    layoutPages();
    horizontalScrollBar()->setValue(int(std::lround(x * pageWidth() + margin - anchor.x())));
    verticalScrollBar()->setValue(
        int(std::lround(m_pageTops.at(page) + down * pageSize(page).height() - anchor.y())));
    viewport()->update();
    requestVisiblePages();
}

bool PdfView::isPageSharp(int page) const
{
    const auto it = m_rendered.constFind(page);
    return it != m_rendered.cend()
        && it->width == int(std::lround(pageWidth() * devicePixelRatioF()));
}

void PdfView::requestVisiblePages()
{
    m_wanted.clear();
    if (!m_document)
        return;
    const auto [first, last] = visiblePages();
    if (last < first)
        return;
    QList<int> pages;
    for (int page = first; page <= last; ++page)
        pages.append(page);
    // The neighbours too, for a swipe to land on a sharp page; not when zoomed in, where
    // pages are large and a swipe rarely leaves the page.
    const bool zoomed = m_zoom > 1.0;
    if (!zoomed) {
        if (last + 1 < pageCount())
            pages.append(last + 1);
        if (first > 0)
            pages.append(first - 1);
    }
    const int keepFrom = zoomed ? first : first - 2;
    const int keepTo = zoomed ? last : last + 2;
    for (auto it = m_rendered.begin(); it != m_rendered.end();) {
        if (it.key() < keepFrom || it.key() > keepTo)
            it = m_rendered.erase(it);
        else
            ++it;
    }
    for (int page : std::as_const(pages)) {
        if (!isPageSharp(page))
            m_wanted.append(page);
    }
    renderNext();
}

void PdfView::renderNext()
{
    if (m_rendering >= 0 || m_wanted.isEmpty() || !m_document)
        return;
    const int page = m_wanted.takeFirst();
    const qreal dpr = devicePixelRatioF();
    const int width = int(std::lround(pageWidth() * dpr));
    QSize size = pageSize(page) * dpr;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > maximumPixels)
        size = (QSizeF(size) * std::sqrt(double(maximumPixels) / pixels)).toSize();

    m_rendering = page;
    const quint64 generation = m_generation;
    QtConcurrent::run(&m_renderThread, [document = m_document, page, size] {
        // Pages are transparent where nothing is drawn: put them on paper.
        QImage paper(size, QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, document->render(page, size));
        return paper;
    }).then(this, [this, page, width, generation, dpr](QImage image) {
        if (generation != m_generation)
            return;
        m_rendering = -1;
        // Stretched when it was rendered smaller; exact otherwise.
        image.setDevicePixelRatio(dpr);
        m_rendered.insert(page, { image, width });
        viewport()->update(pageRect(page));
        renderNext();
    });
}

void PdfView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (m_problem != Problem::None) {
        // As the program's other texts on the dark screens.
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(36);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(m_background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
        painter.drawText(viewport()->rect().adjusted(40, 40, -40, -40),
                         Qt::AlignCenter | Qt::TextWordWrap, message());
        return;
    }
    const auto [first, last] = visiblePages();
    bool sharpPainted = false;
    for (int page = first; page <= last; ++page) {
        const QRect rect = pageRect(page);
        if (!rect.intersects(event->rect()))
            continue;
        const auto it = m_rendered.constFind(page);
        if (it == m_rendered.cend()) {
            painter.fillRect(rect, Qt::white);
            continue;
        }
        // A picture from another zoom stands in, stretched, until the sharp one comes.
        painter.drawImage(rect, it->image);
        sharpPainted = true;
    }
    if (sharpPainted && !m_firstPainted) {
        m_firstPainted = true;
        QMetaObject::invokeMethod(this, &PdfView::firstPagePainted, Qt::QueuedConnection);
    }
}

void PdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Keep the same place of the document at the top when the width changes.
    const int oldTop = verticalScrollBar()->value();
    const int oldHeight = qMax(1, documentSize().height());
    layoutPages();
    if (!m_pageTops.isEmpty())
        verticalScrollBar()->setValue(int(qint64(oldTop) * documentSize().height() / oldHeight));
    requestVisiblePages();
}

void PdfView::scrollContentsBy(int, int)
{
    viewport()->update();
    requestVisiblePages();
}

bool PdfView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                const QPoint centre = viewport()->mapFromGlobal(pinch->centerPoint().toPoint());
                setZoom(m_zoom * pinch->scaleFactor(), centre);
            }
            gestures->accept(pinch);
            return true;
        }
    } else if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            setZoom(m_zoom * (1.0 + gesture->value()), gesture->position().toPoint());
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void PdfView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double tap zooms in on the place tapped, and the next one back out to the width.
    if (event->button() != Qt::LeftButton)
        return;
    setZoom(m_zoom > 1.0 ? 1.0 : 2.0, event->position().toPoint());
}

void PdfView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const qreal steps = event->angleDelta().y() / 120.0;
        setZoom(m_zoom * std::pow(1.25, steps), event->position().toPoint());
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
