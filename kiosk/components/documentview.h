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
// What a local file not named .pdf is, is read from it on the reader service (FileReader), never
// on this thread: until the answer comes the view shows nothing, and a file that does not
// answer within the reader's bound gets the PDF view's "no access" message.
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
    // A web address, a file URL or a local file path. A later load() overtakes one still
    // waiting for its file.
    void load(const QString &address);
    // The browser's history; a PDF opened from a page goes back to that page.
    void back();
    void forward();
    // The address shown; empty while a local file is being looked at.
    QUrl url() const;

    // The view in use, or null.
    PdfView *pdfView() const;
    BrowserView *browserView() const;

signals:
    // Once per load() not overtaken: for a PDF, whether it could be shown (its message is shown
    // otherwise).
    void loadFinished(bool ok);
    // The view for the last load() is in place (at once, or when its file has answered).
    void viewChosen();

private:
    template<typename View>
    View *use(QPointer<View> &keep);
    PdfView *usePdf();
    void showPdf(const QString &path);
    void showPage(const QString &address);
    void showLinkedPdf(const QUrl &url);

    QColor m_background = Qt::black;
    QPointer<PdfView> m_pdf;
    QPointer<BrowserView> m_browser;
    quint64 m_load = 0; // drops answers for an overtaken load()
    QUrl m_pending; // the local file being looked at, while it is
};
