#include "components/browserview.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <functional>

#include <QChildEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

bool isPdf(const QUrl &url)
{
    return url.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// The viewer's toolbar offers download and print; the side panel is of no use on a kiosk.
QUrl withPdfViewerOptions(QUrl url)
{
    if (isPdf(url) && !url.hasFragment())
        url.setFragment(QStringLiteral("toolbar=0&navpanes=0"));
    return url;
}

} // namespace

// A page that never opens anything outside itself: no windows, no dialogs, no downloads
// started from the page's own actions.
class LockedPage : public QWebEnginePage
{
public:
    LockedPage(QWebEngineProfile *profile, QObject *parent);

    void triggerAction(WebAction action, bool checked = false) override;

    // The operator's address: a local one sets the folder whose files and listings may be
    // reached; from any other address no local file may be.
    void setAddress(const QUrl &url);
    bool mayShow(const QUrl &url);
    // The same rule for what the page asks for itself: frames, scripts' requests, pictures.
    bool mayReach(const QUrl &url) const;

    // Set by the view: where a local PDF reached from a page goes instead of the viewer.
    std::function<void(const QUrl &)> handOverPdf;

protected:
    // Links that ask for a new window are loaded in place by the newWindowRequested handler;
    // whatever is left over (an empty window.open()) is dropped.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }
    void javaScriptAlert(const QUrl &, const QString &) override { }
    bool javaScriptConfirm(const QUrl &, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_address; // local path of the operator's address
    QString m_root; // files of this folder and the folders inside it may be reached
};

LockedPage::LockedPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) {
                const QUrl url = request.requestedUrl();
                if (url.isEmpty() || url.scheme() == QLatin1String("about"))
                    return;
                // A link clicked in place would have gone through the navigation rules; so
                // does the window the page asked for instead.
                if (!acceptNavigationRequest(url, NavigationTypeLinkClicked, true))
                    return;
                // Not from inside the opener's call into us: the new navigation would race
                // the one Chromium is setting up for the window it asked for.
                QMetaObject::invokeMethod(
                    this, [this, url] { load(withPdfViewerOptions(url)); }, Qt::QueuedConnection);
            });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    // printRequested is deliberately left unconnected: nothing prints.
}

void LockedPage::triggerAction(WebAction action, bool checked)
{
    switch (action) {
    case ViewSource:
    case InspectElement:
    case SavePage:
    case DownloadLinkToDisk:
    case DownloadImageToDisk:
    case DownloadMediaToDisk:
        return;
    default:
        QWebEnginePage::triggerAction(action, checked);
    }
}

bool LockedPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    // Chromium asks "leave this page?" through the same call; saying no there would trap the
    // visitor on a page that registered a beforeunload handler.
    const QString leavePage = QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
    return msg == leavePage;
}

void LockedPage::setAddress(const QUrl &url)
{
    m_address.clear();
    m_root.clear();
    if (!url.isLocalFile())
        return;
    // As the engine names it: "a/../b" is "b".
    const QString path = url.toLocalFile();
    m_address = QDir::cleanPath(path);
    if (path.endsWith(u'/') && !m_address.endsWith(u'/'))
        m_address += u'/';
    // A folder is named with its trailing "/"; a file's folder is the site's.
    m_root = m_address.endsWith(u'/') ? m_address : m_address.left(m_address.lastIndexOf(u'/') + 1);
}

// A local page can read any file the account can (the kiosk's settings with the password
// among them) and a listing leads up to every folder: only the site's own folder and those
// inside it are reached.
bool LockedPage::mayShow(const QUrl &url)
{
    if (url.isLocalFile()) {
        // The operator's address named a folder without the "/" the engine adds.
        const QString path = url.toLocalFile();
        if (!m_address.isEmpty() && path == m_address + u'/')
            m_root = path;
    }
    return mayReach(url);
}

bool LockedPage::mayReach(const QUrl &url) const
{
    if (url.scheme() != QLatin1String("file"))
        return true;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return false;
    const QString raw = url.toLocalFile();
    QString path = QDir::cleanPath(raw);
    if (raw.endsWith(u'/') && !path.endsWith(u'/'))
        path += u'/';
    return !m_root.isEmpty() && (path.startsWith(m_root) || path == m_address);
}

bool LockedPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Typed navigations are the view's own: the operator's address and the reloads below,
    // which check for themselves.
    if (type != NavigationTypeTyped && !mayShow(url))
        return false;
    if (handOverPdf && isMainFrame && type != NavigationTypeTyped && url.isLocalFile()
        && isPdf(url)) {
        // After this call: the handler may drop this very page.
        QMetaObject::invokeMethod(
            this, [this, url] { handOverPdf(url); }, Qt::QueuedConnection);
        return false;
    }
    // A PDF reached through a link would show the viewer's toolbar: reload it with the options.
    if (isMainFrame && type == NavigationTypeLinkClicked && isPdf(url) && !url.hasFragment()) {
        QMetaObject::invokeMethod(
            this, [this, url] { load(withPdfViewerOptions(url)); }, Qt::QueuedConnection);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

namespace {

// Every request of the page's (frames, scripts' requests, pictures, style sheets) keeps to
// the same boundary as its navigations.
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    RequestGuard(LockedPage *page, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), m_page(page)
    { }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!m_page || !m_page->mayReach(info.requestUrl()))
            info.block(true);
    }
    void forgetPage() { m_page = nullptr; }

private:
    LockedPage *m_page;
};

// The engine opens a colour picker as a window-modal dialog of the view's window, and the
// date, time and file fields open pickers of their own; a picker hidden after the fact
// leaves the window blocked. So no picker opens at all: the fields' own openings (touch,
// keys, showPicker()) are refused before the engine sees them, in every frame: a frame's own
// document gets this script, and a frame a script builds (about:blank, whose realm would
// offer an untouched showPicker()) is guarded as it is inserted. What the guard uses is taken
// before the page's code runs, which may replace built-ins.
const char PickerGuardSource[] = R"JS(
(() => {
    const apply = Reflect.apply;
    const defineProperty = Object.defineProperty;
    const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
    const typeOf = getter(HTMLInputElement.prototype, 'type');
    const eventType = getter(Event.prototype, 'type');
    const eventTarget = getter(Event.prototype, 'target');
    const keyOf = getter(KeyboardEvent.prototype, 'key');
    const altKeyOf = getter(KeyboardEvent.prototype, 'altKey');
    const composedPath = Event.prototype.composedPath;
    const preventDefault = Event.prototype.preventDefault;
    const addListener = EventTarget.prototype.addEventListener;
    const querySelectorAll = Element.prototype.querySelectorAll;
    const frameWindows = [getter(HTMLIFrameElement.prototype, 'contentWindow'),
                          getter(HTMLFrameElement.prototype, 'contentWindow'),
                          getter(HTMLObjectElement.prototype, 'contentWindow')];
    const weakHas = WeakSet.prototype.has;
    const weakAdd = WeakSet.prototype.add;
    const Refusal = DOMException;
    const pickers = Object.create(null);
    pickers.color = pickers.date = pickers['datetime-local'] = pickers.month = pickers.week
        = pickers.time = pickers.file = true;
    const events = ['click', 'mousedown', 'mouseup', 'pointerdown', 'pointerup', 'touchstart',
                    'touchend', 'keydown', 'keypress', 'keyup'];
    const isPicker = (node) => {
        try {
            return pickers[apply(typeOf, node, [])] === true;
        } catch (e) {
            return false; // not a field
        }
    };
    const refuse = (event) => {
        let path;
        try {
            path = apply(composedPath, event, []);
        } catch (e) {
            return;
        }
        let hit = false;
        for (let i = 0; i < path.length && !hit; ++i)
            hit = isPicker(path[i]);
        if (!hit)
            return;
        if (apply(eventType, event, [])[0] === 'k') {
            // Typing a date stays possible; the keys that open the picker do not.
            const key = apply(keyOf, event, []);
            const opens = key === ' ' || key === 'Enter' || key === 'F4'
                || (apply(altKeyOf, event, []) && (key === 'ArrowDown' || key === 'ArrowUp'));
            if (!opens)
                return;
        }
        apply(preventDefault, event, []);
    };
    const guarded = new WeakSet();
    let guardFramesIn;
    const guard = (win) => {
        let proto;
        try {
            if (!win || apply(weakHas, guarded, [win]))
                return;
            proto = win.HTMLInputElement.prototype;
        } catch (e) {
            return; // another origin's frame: its own document gets this script
        }
        apply(weakAdd, guarded, [win]);
        const show = proto.showPicker;
        try {
            defineProperty(proto, 'showPicker', {
                value: function showPicker() {
                    if (isPicker(this))
                        throw new Refusal('Pickers are not available here.', 'NotAllowedError');
                    return apply(show, this, []);
                },
                writable: false, configurable: false, enumerable: false,
            });
        } catch (e) {
            // Guarded already in this realm.
        }
        for (let i = 0; i < events.length; ++i)
            apply(addListener, win, [events[i], refuse, { capture: true, passive: false }]);
        // Mutation events come during the insertion itself, before the inserting script
        // can reach the new frame's realm.
        apply(addListener, win, ['DOMNodeInserted',
                                 (event) => guardFramesIn(apply(eventTarget, event, [])), true]);
    };
    const guardFrame = (node) => {
        for (let i = 0; i < frameWindows.length; ++i) {
            try {
                guard(apply(frameWindows[i], node, []));
                return;
            } catch (e) {
                // Not this kind of frame.
            }
        }
    };
    guardFramesIn = (node) => {
        guardFrame(node);
        let inner;
        try {
            inner = apply(querySelectorAll, node, ['iframe, frame, object']);
        } catch (e) {
            return;
        }
        for (let i = 0; i < inner.length; ++i)
            guardFrame(inner[i]);
    };
    // Reached through the element before it is inserted anywhere this watch sees.
    for (let i = 0; i < frameWindows.length; ++i) {
        const proto = [HTMLIFrameElement, HTMLFrameElement, HTMLObjectElement][i].prototype;
        for (const name of ['contentWindow', 'contentDocument']) {
            const original = getter(proto, name);
            defineProperty(proto, name, {
                get: function() {
                    guardFrame(this);
                    return apply(original, this, []);
                },
                configurable: false, enumerable: true,
            });
        }
    }
    guard(window);
})();
)JS";

// Should a dialog still come (a page that slipped past the guard, an engine version that
// opens another one), it never blocks the window: it opens without modality and off the
// screen, and is dismissed at once.
class DialogBlocker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto *dialog =
                    qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child())) {
                dialog->setWindowModality(Qt::NonModal);
                dialog->setAttribute(Qt::WA_DontShowOnScreen);
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

BrowserView::BrowserView(QWidget *parent) : QWidget(parent)
{
    // No storage name: off the record, so cookies, storage and history die with the view.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                download->cancel();
                // A PDF the engine took for a file to save: shown by the owner, if it wants.
                const QUrl url = download->url();
                if (m_page && m_page->handOverPdf && url.isLocalFile() && m_page->mayReach(url)
                    && download->mimeType() == QLatin1String("application/pdf")) {
                    QMetaObject::invokeMethod(
                        this, [this, url] { emit localPdfRequested(url); }, Qt::QueuedConnection);
                }
            });

    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    // mailto:, tel: and the like would otherwise start an outside program.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    QWebEngineScript pickerGuard;
    pickerGuard.setName(QStringLiteral("picker-guard"));
    pickerGuard.setSourceCode(QString::fromUtf8(PickerGuardSource));
    pickerGuard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    pickerGuard.setWorldId(QWebEngineScript::MainWorld);
    pickerGuard.setRunsOnSubFrames(true);
    m_profile->scripts()->insert(pickerGuard);

    m_page = new LockedPage(m_profile, this);
    m_guard = new RequestGuard(m_page, this);
    m_profile->setUrlRequestInterceptor(m_guard);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(new DialogBlocker(m_view));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);

    // Over the whole view while no document is named: a group without one shows this, not
    // whatever the view showed before.
    m_notice = new QLabel(QStringLiteral("Документ не указан"), this);
    m_notice->setObjectName(QStringLiteral("BrowserNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setAutoFillBackground(true);
    QFont font = m_notice->font();
    font.setPixelSize(36);
    m_notice->setFont(font);
    m_notice->hide();

    // The paper turns white when the first page has been laid out (its contents get a size) or
    // has loaded, whichever comes first: both come before its first paint, so the view goes from
    // the dark colour straight to the page, without a white flash, even on a slow site.
    auto paperUnderPages = [this] {
        if (m_pageShown || m_notice->isVisible())
            return;
        m_pageShown = true;
        m_page->setBackgroundColor(Qt::white);
    };
    connect(m_page, &QWebEnginePage::contentsSizeChanged, this,
            [paperUnderPages](const QSizeF &size) {
                if (!size.isEmpty())
                    paperUnderPages();
            });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this, paperUnderPages](bool ok) {
        // The blank page laid under the notice is no document of anybody's.
        if (m_notice->isVisible())
            return;
        paperUnderPages();
        emit loadFinished(ok);
        // A PDF named otherwise than *.pdf is known only once the engine has read it: the
        // viewer's document tells its type.
        const QUrl url = m_page->url();
        if (ok && m_page->handOverPdf && url.isLocalFile() && !isPdf(url)) {
            m_page->runJavaScript(QStringLiteral("document.contentType"),
                                  [page = QPointer(m_page), url](const QVariant &type) {
                                      if (page && page->handOverPdf && page->url() == url
                                          && type.toString() == QLatin1String("application/pdf"))
                                          page->handOverPdf(url);
                                  });
        }
    });
}

void BrowserView::setHandsOverLocalPdf(bool handsOver)
{
    if (handsOver)
        m_page->handOverPdf = [this](const QUrl &url) { emit localPdfRequested(url); };
    else
        m_page->handOverPdf = nullptr;
}

void BrowserView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_notice->setGeometry(rect());
}

BrowserView::~BrowserView()
{
    // The page must go before its profile, and the view, which refers to the page, first.
    static_cast<RequestGuard *>(m_guard)->forgetPage();
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
    delete m_profile;
    m_profile = nullptr;
}

void BrowserView::setBackgroundColor(const QColor &color)
{
    if (!m_pageShown)
        m_page->setBackgroundColor(color);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
    QPalette notice = m_notice->palette();
    notice.setColor(QPalette::Window, color);
    notice.setColor(QPalette::WindowText,
                    color.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black));
    m_notice->setPalette(notice);
}

void BrowserView::load(const QString &address)
{
    const QUrl url = urlFromAddress(address);
    if (address.trimmed().isEmpty()) {
        // Nothing named: an empty view that says so, never the document shown before.
        m_notice->setGeometry(rect());
        m_notice->show();
        m_notice->raise();
        m_page->setAddress(QUrl());
        m_page->load(QUrl(QStringLiteral("about:blank")));
        QMetaObject::invokeMethod(
            this, [this] { emit loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    m_notice->hide();
    // Chromium silently ignores a web address without a host: no loadFinished would follow.
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || url.isEmpty() || (web && url.host().isEmpty())) {
        QMetaObject::invokeMethod(
            this, [this] { emit loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    m_page->setAddress(url);
    m_page->load(withPdfViewerOptions(url));
}

void BrowserView::back()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void BrowserView::forward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

QUrl BrowserView::url() const
{
    return m_page->url();
}

QUrl BrowserView::urlFromAddress(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};

    // "C:\x", "C:/x" or a bare "C:": a Windows drive, not a one-letter scheme.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    // "\\server\share\x": a Windows network path.
    if (drive.match(text).hasMatch() || text.startsWith(QLatin1String("\\\\"))) {
        QString path = text;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QUrl::fromLocalFile(path);
    }

    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch withScheme = scheme.match(text);
    if (withScheme.hasMatch()) {
        // "example.org:8080/x" reads like a scheme but is a host with a port.
        static const QRegularExpression port(QStringLiteral("^\\d+(/|$)"));
        if (port.match(withScheme.captured(2)).hasMatch())
            return QUrl(QLatin1String("http://") + text, QUrl::TolerantMode);
        return QUrl(text, QUrl::TolerantMode);
    }

    if (QDir::isAbsolutePath(text) || text.startsWith(QLatin1Char('.'))
        || QFileInfo::exists(text)) {
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    }

    // No scheme and nothing on disk: a first part that looks like a host name ("example.org",
    // "localhost") is a web address, anything else ("docs/a.pdf") a relative path.
    const QString first = text.section(QRegularExpression(QStringLiteral("[/\\\\?#]")), 0, 0);
    if (first.contains(QLatin1Char('.'))
        || first.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return QUrl(QLatin1String("http://") + text, QUrl::TolerantMode);
    }
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

void BrowserView::prepareProcess()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
