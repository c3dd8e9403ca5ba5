#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <memory>

class QPdfDocument;

// A local PDF document for a touch screen: continuous pages fitted to the view's width, moved
// by a finger with kinetic scrolling, zoomed by pinching or a double tap. Nothing else: no
// toolbar, no selection, no links out. Pages are rendered on a thread of the view's own at the
// screen's pixel density, and only the ones on screen (and their neighbours), so a long
// document opens as fast as a short one. The file is read and parsed off the user-interface
// thread too, within a bound: a share that stops answering leaves the "no access" message,
// never a frozen screen. A document that cannot be shown leaves a message in the view.
class PdfView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Problem { None, Missing, Unreadable, Empty, Password, Damaged, CutShort };

    explicit PdfView(QWidget *parent = nullptr);
    ~PdfView() override;

    void setBackgroundColor(const QColor &color);

    // Starts showing the PDF file at path from its first page at the width of the view;
    // opened() tells when it is there or cannot be shown (problem() then tells why and the
    // view shows its message).
    void open(const QString &path);
    // Shows problem's message for path without reading it (what the file is could not be
    // told in time); opened(false) follows as for open().
    void showProblem(const QString &path, Problem problem);
    QString path() const { return m_path; }
    bool isLoading() const { return bool(m_load); }
    Problem problem() const { return m_problem; }
    // How long a file may take to be read before the view gives up on it.
    void setLoadBound(std::chrono::milliseconds bound) { m_loadBound = bound; }
    static constexpr std::chrono::milliseconds defaultLoadBound { 3000 };
    // The text the view shows instead of the document; empty while it shows one.
    QString message() const { return messageFor(m_problem); }
    static QString messageFor(Problem problem);

    int pageCount() const { return int(m_pageSizes.size()); }
    // Where a page lies in the viewport's coordinates at the present scroll and zoom.
    QRect pageRect(int page) const;
    // 1 fits the pages to the view's width; up to 4.
    qreal zoom() const { return m_zoom; }
    // Keeps the document point under anchor (viewport coordinates) where it is.
    void setZoom(qreal zoom, const QPoint &anchor);
    // True when a page's picture at the present width has been painted on screen.
    bool isPageSharp(int page) const;

    static constexpr qreal maximumZoom = 4.0;

signals:
    // Once per open() that was not overtaken by another one.
    void opened(bool ok);
    // The first time after open() that a rendered page reached the screen.
    void firstPagePainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Rendered
    {
        QImage image;
        int width = 0; // the page width in device pixels it was rendered for
    };

    void close();
    void showLoaded(std::shared_ptr<QPdfDocument> document, const QList<QSizeF> &pageSizes,
                    Problem problem);
    void layoutPages();
    int pageWidth() const; // device-independent pixels
    QSize pageSize(int page) const;
    QSize documentSize() const;
    QPair<int, int> visiblePages() const;
    void requestVisiblePages();
    void renderNext();

    QPointer<QObject> m_load; // the pending load's watcher
    QTimer m_loadTimer;
    std::chrono::milliseconds m_loadBound = defaultLoadBound;
    std::shared_ptr<QPdfDocument> m_document;
    QString m_path;
    Problem m_problem = Problem::None;
    QList<QSizeF> m_pageSizes; // points
    QList<int> m_pageTops; // device-independent pixels from the document's top
    qreal m_zoom = 1.0;
    QColor m_background = Qt::black;

    QHash<int, Rendered> m_rendered;
    QList<int> m_wanted; // pages to render, nearest first
    int m_rendering = -1; // the page on the render thread
    quint64 m_generation = 0; // drops renders of a closed document
    bool m_firstPainted = false;
    QThreadPool m_renderThread;
};
