#pragma once

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class BrowserView;
class PdfView;

// The view for a document address: a local PDF file (known by its content, see DocumentFile)
// goes to the native PDF view, which shows it at once and for a fraction of the browser's
// memory; everything else to the locked-down browser. Only the one in use exists: the browser
// engine is started only for an address that needs it.
// A local PDF that a page leads to opens in the native view as well, over the page, and back()
// returns to the page.
// Its operations are the browser view's, so a caller that showed addresses there swaps it in.
class DocumentView : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentView(QWidget *parent = nullptr);
    ~DocumentView() override;

    void setBackgroundColor(const QColor &color);
    // A web address, a file URL or a local file path.
    void load(const QString &address);
    // The browser's history; a PDF opened from a page goes back to that page.
    void back();
    void forward();
    QUrl url() const;

    // The view in use, or null.
    PdfView *pdfView() const;
    BrowserView *browserView() const;

signals:
    // Once per load(): for a PDF, whether it could be shown (its message is shown otherwise).
    void loadFinished(bool ok);

private:
    template<typename View>
    View *use(QPointer<View> &keep);
    void showLinkedPdf(const QUrl &url);

    QColor m_background = Qt::black;
    QPointer<PdfView> m_pdf;
    QPointer<BrowserView> m_browser;
};
