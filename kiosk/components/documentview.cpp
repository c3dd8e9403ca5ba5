#include "documentview.h"

#include "browserview.h"
#include "documentfile.h"
#include "pdfview.h"

#include <QVBoxLayout>

DocumentView::DocumentView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setBackgroundColor(m_background);
}

DocumentView::~DocumentView() = default;

void DocumentView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
    if (m_pdf)
        m_pdf->setBackgroundColor(color);
    if (m_browser)
        m_browser->setBackgroundColor(color);
}

// Makes the kind of view wanted the one shown, dropping the other.
template<typename View>
View *DocumentView::use(QPointer<View> &keep)
{
    if (keep)
        return keep;
    delete m_pdf;
    delete m_browser;
    keep = new View(this);
    keep->setBackgroundColor(m_background);
    layout()->addWidget(keep);
    // Its size now, not at the next layout pass: the first page is rendered for this width.
    keep->setGeometry(rect());
    keep->show();
    return keep;
}

void DocumentView::load(const QString &address)
{
    const QUrl url = BrowserView::urlFromAddress(address);
    if (url.isLocalFile() && DocumentFile::isPdf(url.toLocalFile())) {
        PdfView *pdf = use(m_pdf);
        const bool ok = pdf->open(url.toLocalFile());
        if (hasFocus() || isAncestorOf(focusWidget()))
            pdf->setFocus();
        QMetaObject::invokeMethod(
            this, [this, ok] { emit loadFinished(ok); }, Qt::QueuedConnection);
        return;
    }
    BrowserView *browser = use(m_browser);
    connect(browser, &BrowserView::loadFinished, this, &DocumentView::loadFinished,
            Qt::UniqueConnection);
    browser->load(address);
}

void DocumentView::back()
{
    if (m_browser)
        m_browser->back();
}

void DocumentView::forward()
{
    if (m_browser)
        m_browser->forward();
}

QUrl DocumentView::url() const
{
    if (m_pdf)
        return QUrl::fromLocalFile(m_pdf->path());
    if (m_browser)
        return m_browser->url();
    return {};
}

PdfView *DocumentView::pdfView() const
{
    return m_pdf;
}

BrowserView *DocumentView::browserView() const
{
    return m_browser;
}
