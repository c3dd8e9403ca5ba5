#pragma once

#include <QColor>
#include <QUrl>
#include <QWidget>

class QWebEngineView;
class QWebEngineProfile;
class LockedPage;
class QLabel;
class QWebEngineUrlRequestInterceptor;

// The embedded browser shown to visitors, locked down so that nobody can leave the kiosk
// through it: no new windows (a link that asks for one opens here), no downloads, no
// context menu, no print, JavaScript dialogs or pickers (colour, date, file), no
// drag-and-drop navigation, no developer tools, no full screen, and no local file or folder
// outside the folder of the address it was given, by any route. PDF files are shown by the
// built-in viewer unless the owner takes them over (setHandsOverLocalPdf).
// It is created when its view opens and destroyed when the view closes.
class BrowserView : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserView(QWidget *parent = nullptr);
    ~BrowserView() override;

    // The colour shown while no page has been painted yet. A page itself lies on the browser's
    // own white paper, as in any browser: most plain pages set no background and write in black.
    void setBackgroundColor(const QColor &color);
    // A web address, a file URL or a local file path. An empty one shows an empty view with
    // a short notice (and reports a failed load).
    void load(const QString &address);
    void back();
    void forward();
    QUrl url() const;

    // Call before the application object exists in any program that shows a BrowserView:
    // the engine wants shared OpenGL contexts, and refuses to start as root with its sandbox.
    static void prepareProcess();

    // Turns an address as the operator wrote it into a URL: a local path (existing or not)
    // becomes a file URL, anything with a scheme stays as it is, a bare host gets http.
    static QUrl urlFromAddress(const QString &address);

    QWebEngineView *view() const { return m_view; }

    // A local PDF reached from a page (a link, a redirect, a new window) is handed over by
    // localPdfRequested instead of being shown by the built-in viewer. Known by its name before
    // the navigation, by its content after it: the engine reads the file, never this thread.
    void setHandsOverLocalPdf(bool handsOver);

signals:
    void loadFinished(bool ok);
    void localPdfRequested(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWebEngineProfile *m_profile = nullptr;
    LockedPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QWebEngineUrlRequestInterceptor *m_guard = nullptr;
    QLabel *m_notice = nullptr;
    // Set once the first page has loaded: from then on pages lie on white paper.
    bool m_pageShown = false;
};
