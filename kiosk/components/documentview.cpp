#include "components/documentview.h"

#include "components/browserview.h"
#include "components/pdfview.h"
#include "model/documentfile.h"
#include "model/filereader.h"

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
    if (keep) {
        // The other one, a PDF opened from a page, goes.
        if (static_cast<QWidget *>(keep.data()) != m_pdf.data())
            delete m_pdf;
        if (static_cast<QWidget *>(keep.data()) != m_browser.data())
            delete m_browser;
        keep->show();
        return keep;
    }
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
    const quint64 load = ++m_load;
    m_pending.clear();
    const QUrl url = BrowserView::urlFromAddress(address);
    if (!url.isLocalFile()) {
        showPage(address);
        return;
    }
    const QString path = url.toLocalFile();
    if (DocumentFile::hasPdfName(path)) {
        showPdf(path);
        return;
    }
    // The file may lie on a share that does not answer. Meanwhile nothing of the document
    // before shows (it would stand under the new one's caption).
    m_pending = url;
    if (m_pdf)
        m_pdf->hide();
    if (m_browser)
        m_browser->hide();
    FileReader::instance().request<bool>(
        QStringLiteral("pdf:") + path, [path] { return DocumentFile::isPdf(path); }, this,
        [this, load, path, address](std::optional<bool> pdf) {
            if (load != m_load)
                return;
            m_pending.clear();
            if (!pdf) {
                usePdf()->showProblem(path, PdfView::Problem::Unreadable);
                emit viewChosen();
            } else if (*pdf) {
                showPdf(path);
            } else {
                showPage(address);
            }
        });
}

PdfView *DocumentView::usePdf()
{
    PdfView *pdf = use(m_pdf);
    connect(pdf, &PdfView::opened, this, &DocumentView::loadFinished, Qt::UniqueConnection);
    if (hasFocus() || isAncestorOf(focusWidget()))
        pdf->setFocus();
    return pdf;
}

void DocumentView::showPdf(const QString &path)
{
    usePdf()->open(path);
    emit viewChosen();
}

void DocumentView::showPage(const QString &address)
{
    BrowserView *browser = use(m_browser);
    connect(browser, &BrowserView::loadFinished, this, &DocumentView::loadFinished,
            Qt::UniqueConnection);
    browser->setHandsOverLocalPdf(true);
    connect(browser, &BrowserView::localPdfRequested, this, &DocumentView::showLinkedPdf,
            Qt::UniqueConnection);
    browser->load(address);
    emit viewChosen();
}

// The page stays behind, hidden, for back().
void DocumentView::showLinkedPdf(const QUrl &url)
{
    if (!m_browser)
        return;
    const bool focused = hasFocus() || isAncestorOf(focusWidget());
    delete m_pdf;
    m_pdf = new PdfView(this);
    m_pdf->setBackgroundColor(m_background);
    layout()->addWidget(m_pdf);
    m_pdf->setGeometry(rect());
    m_browser->hide();
    m_pdf->show();
    if (focused)
        m_pdf->setFocus();
    m_pdf->open(url.toLocalFile());
    // Known by its content only after the browser went there: its page is the one before.
    if (m_browser->url().adjusted(QUrl::RemoveFragment) == url)
        m_browser->back();
}

void DocumentView::back()
{
    if (m_pdf && m_browser) {
        delete m_pdf;
        m_browser->show();
        return;
    }
    if (m_browser)
        m_browser->back();
}

void DocumentView::forward()
{
    if (m_browser && !m_pdf)
        m_browser->forward();
}

QUrl DocumentView::url() const
{
    // Nothing is shown while the file is looked at.
    if (!m_pending.isEmpty())
        return {};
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
