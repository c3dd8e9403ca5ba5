/*
 * Drives a BrowserView through Qt Test and checks two things: that it shows web pages, local pages
 * and PDFs, and that nothing a page does brings up a window, a picker, another program or a file
 * from outside its folder. Most tests share one view, made in initTestCase(), so each begins by
 * loading a page it knows. load() and evaluate() turn the engine's asynchronous answers into plain
 * return values, and click() sends real mouse events to an element of the page. WindowWatch
 * records windows that appear, and PageServer plays the web site. Where something must not happen,
 * the tests first wait for a later event that would follow it, then look at what was recorded.
 */
#include "components/browserview.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

namespace {

// TABLO_TEST_DATA has to be a string literal, since it is joined to "/browser/" at compile time.
// The result is a plain path, the form an operator would type.
QString fixture(const QString &name)
{
    return QStringLiteral(TABLO_TEST_DATA "/browser/") + name;
}

// The same file as a file: URL, the form in which url() reports it after a load.
QUrl fixtureUrl(const QString &name)
{
    return QUrl::fromLocalFile(fixture(name));
}

// Every window that comes up on screen while the watch lives: a dialog, a menu or a new
// browser window would all let the visitor out. Each one is closed again at once, so that a
// modal dialog fails the test instead of hanging it.
class WindowWatch : public QObject
{
public:
    // A filter on the application sees the events of every object in the main thread, so a watch
    // also catches windows that no test holds a pointer to. Create it after load() and before the
    // action under test, or windows from the setup are counted too.
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    // Class names, one entry for each Show event. Tests compare the list with an empty one, so a
    // failure prints which class came up.
    QStringList shown;
    // Windows created but kept off the screen.
    QStringList hidden;

protected:
    // Returns false on every path: the watch only looks on, and the widget still gets its event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // QWindow objects receive Show events too; the isWidgetType() test drops them and makes
        // the cast below valid.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Child widgets are shown along with their window and would fill the list with noise.
        if (!widget->isWindow())
            return false;
        if (widget->testAttribute(Qt::WA_DontShowOnScreen)) {
            hidden << QString::fromLatin1(widget->metaObject()->className());
        } else {
            shown << QString::fromLatin1(widget->metaObject()->className());
            // Queued, because the widget is still in the middle of being shown here. The close
            // runs from the next event loop, which for a modal dialog is the dialog's own, so its
            // exec() returns.
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

// A web site on 127.0.0.1 that answers every request with the same page.
class PageServer : public QObject
{
public:
    // Read when a request is answered, not when listen() is called, so a test can start the server
    // first and build the page afterwards.
    QByteArray page;

    PageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Moves the socket from the QTcpServer to this object, which then owns it until
                // the server object goes.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces. They are gathered until the blank line that
                    // ends the HTTP header; the path asked for is not looked at, so /second.html
                    // gets the same answer as /page.html.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    // page is a QByteArray, so size() counts bytes, as Content-Length requires,
                    // even where a character takes several of them in UTF-8.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                  "Content-Length: "
                                  + QByteArray::number(page.size())
                                  + "\r\nConnection: close\r\n\r\n" + page);
                    // Closes only after the bytes written above have gone out, and so matches the
                    // "Connection: close" header.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // No port is given, so the system picks a free one and parallel test runs do not collide.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // Holds a usable port only after listen() has succeeded; before that serverPort() is 0.
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/page.html").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    // One buffer for each connection, since the browser may open several at once and their pieces
    // must not mix.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data before the
// test of the same name to get its rows. A test that changes the shared view, such as its menu
// policy, has to put it back for those that follow.
class TestBrowserView : public QObject
{
    Q_OBJECT
public:
    // TimedOut is kept apart from Failed, so that a load which reports nothing at all cannot pass
    // where a reported failure is expected.
    enum class Load { Succeeded, Failed, TimedOut };
    // Lets QCOMPARE print the name of the value instead of a bare mismatch.
    Q_ENUM(Load)

    static void initMain() { BrowserView::prepareProcess(); }

public slots:
    // Stands in for the desktop's mail program.
    void openMailer(const QUrl &url) { m_mailerOpened << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void urlFromAddress_data();
    void urlFromAddress();

    void loadsLocalPage();
    void keepsNothingAfterwards();
    void fillsItselfWithBackgroundColour();
    void pagesLieOnWhitePaper_data();
    void pagesLieOnWhitePaper();
    void newWindowRequestOpensInPlace_data();
    void newWindowRequestOpensInPlace();
    void emptyWindowOpenGivesNothing();
    void javaScriptDialogsShowNothing_data();
    void javaScriptDialogsShowNothing();
    void downloadIsCancelled();
    void noContextMenu();
    void pickersShowNothing_data();
    void pickersShowNothing();
    void pickersNeverOpen_data();
    void pickersNeverOpen();
    void unknownSchemeStartsNothing();
    void permissionsDenied_data();
    void permissionsDenied();
    void leavingPageIsNotBlocked();
    void backAndForward();
    void pdfIsShown_data();
    void pdfIsShown();
    void badAddressFailsCleanly_data();
    void badAddressFailsCleanly();
    void destroysPageBeforeProfile();
    void webPageCannotOpenLocalFiles_data();
    void webPageCannotOpenLocalFiles();
    void localFoldersStayWithinTheSite_data();
    void localFoldersStayWithinTheSite();
    void localFilesStayWithinTheSite_data();
    void localFilesStayWithinTheSite();

private:
    Load load(const QString &address);
    // Looked up through m_browser at each call, so it follows when pickersNeverOpen() puts another
    // view there.
    QWebEnginePage *page() const { return m_browser->view()->page(); }
    QVariant evaluate(const QString &script);
    QPoint centreOf(const QString &elementId);
    void click(const QString &elementId, Qt::MouseButton button = Qt::LeftButton);

    // Holds everything the tests write: the PDF, the site folders and the download target. It is
    // removed with the test object.
    QTemporaryDir m_temp;
    QString m_pdf;
    // Lives from initTestCase() to cleanupTestCase(). load(), evaluate(), centreOf() and click()
    // all work on whatever view this points to.
    BrowserView *m_browser = nullptr;
    // Filled by openMailer(). An entry means that a mailto address got out of the browser to the
    // desktop.
    QList<QUrl> m_mailerOpened;
    // Unlike both the white paper and the blue (0, 0, 200) of the page with its own background, so
    // one pixel tells which of the three is on screen.
    const QColor m_background = QColor(0, 200, 0);
};

// Loads into the current view and runs the event loop until loadFinished comes, for at most ten
// seconds.
TestBrowserView::Load TestBrowserView::load(const QString &address)
{
    // wait() counts only signals that arrive while it is waiting. BrowserView therefore has to
    // report even an empty address from the event loop; a signal sent from within load() would end
    // as TimedOut here.
    QSignalSpy finished(m_browser, &BrowserView::loadFinished);
    m_browser->load(address);
    if (!finished.wait(10000))
        return Load::TimedOut;
    return finished.first().first().toBool() ? Load::Succeeded : Load::Failed;
}

// Runs a script in the page and waits for its result. Besides the value, the answer shows that the
// page has worked through what was asked of it before, which is why some tests evaluate a plain
// "1".
QVariant TestBrowserView::evaluate(const QString &script)
{
    // Shared with the callback, which may come after a timed-out wait has returned.
    struct Answer
    {
        bool done = false;
        QVariant value;
    };
    const auto answer = std::make_shared<Answer>();
    page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    // On failure the macro leaves with a bare return, which a function returning a QVariant cannot
    // contain; the lambda takes that return instead. The failure is still recorded, and the caller
    // gets an invalid QVariant.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000); }();
    return answer->value;
}

// Measures the element in the page's viewport and uses the numbers as widget coordinates, which
// fits while the page is neither zoomed nor scaled. toInt() rounds: left 8 and width 101 give
// 58.5, so x is 59.
QPoint TestBrowserView::centreOf(const QString &elementId)
{
    const QVariantList centre =
        evaluate(QStringLiteral(
                     "(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                     " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                     .arg(elementId))
            .toList();
    // An unknown id makes the script throw, which leaves no list. The null point returned then is
    // what click() checks for.
    if (centre.size() != 2)
        return {};
    return QPoint(centre.at(0).toInt(), centre.at(1).toInt());
}

// Sends the events to the view's focus proxy, the inner widget that takes input for the page;
// events sent to the QWebEngineView itself would not reach the page. The element must lie in the
// visible part, as nothing scrolls to it.
void TestBrowserView::click(const QString &elementId, Qt::MouseButton button)
{
    QWidget *target = m_browser->view()->focusProxy();
    const QPoint at = centreOf(elementId);
    // A failed check leaves only click(), not the test that called it. That test goes on, already
    // marked as failed, and usually times out at its next wait.
    QVERIFY(target);
    QVERIFY(!at.isNull());
    // Brings the pointer to the element first, so the page sees it arrive before the button goes
    // down.
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, button, {}, at);
}

void TestBrowserView::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // A page with a black block on white paper: the picture shows both once the PDF is drawn.
    m_pdf = m_temp.filePath(QStringLiteral("notice.pdf"));
    {
        // The block ends the painter and then the writer, in that order, so the file is complete
        // before its size is checked and before any test loads it.
        QPdfWriter writer(m_pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        // Leaves a margin of a tenth at the left, top and right and the lower half free. On a
        // viewport of 1000 by 1400 the block covers x 100 to 899 and y 140 to 699, so black and
        // white are both large enough to be found by sampling.
        painter.fillRect(page.adjusted(page.width() / 10, page.height() / 10, -page.width() / 10,
                                       -page.height() / 2),
                         Qt::black);
    }
    QVERIFY(QFileInfo(m_pdf).size() > 0);

    m_browser = new BrowserView;
    m_browser->setBackgroundColor(m_background);
    m_browser->resize(1000, 800);
    m_browser->show();
    // Mouse clicks and grabbed pictures need a window that is really on screen, so nothing starts
    // before it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_browser));
    // QDesktopServices calls the slot by its name, so openMailer must stay a slot that takes a
    // QUrl; a renamed slot would still compile here.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openMailer");
}

void TestBrowserView::cleanupTestCase()
{
    // The handler points to this object, so it is taken out before the object goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    delete m_browser;
}

// Each row is an address as it might be typed and the URL it must become. The paths are only text
// here; the test creates none of these files.
void TestBrowserView::urlFromAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("expected");

    // Relative addresses are expected to count from the directory the process runs in.
    const QString cwd = QDir::currentPath();
    QTest::newRow("absolute path") << "/srv/kiosk/site/index.html"
                                   << QUrl(QStringLiteral("file:///srv/kiosk/site/index.html"));
    QTest::newRow("absolute path to a PDF")
        << "/srv/kiosk/price list.pdf" << QUrl::fromLocalFile("/srv/kiosk/price list.pdf");
    QTest::newRow("relative path")
        << "site/index.html" << QUrl::fromLocalFile(cwd + "/site/index.html");
    QTest::newRow("dot relative path")
        << "./index.html" << QUrl::fromLocalFile(cwd + "/index.html");
    // The letter before the colon is a drive, not a URL scheme. The expected URL is written out
    // because the row must give the same result on every platform, while fromLocalFile() treats
    // backslashes differently from one to another.
    QTest::newRow("Windows drive, backslashes")
        << "C:\\Kiosk\\docs\\plan.pdf" << QUrl(QStringLiteral("file:///C:/Kiosk/docs/plan.pdf"));
    QTest::newRow("Windows drive, slashes")
        << "d:/docs/plan.pdf" << QUrl(QStringLiteral("file:///d:/docs/plan.pdf"));
    // The server name becomes the host of the file URL, and the share becomes the first part of
    // its path.
    QTest::newRow("Windows network path")
        << "\\\\server\\share\\plan.pdf" << QUrl(QStringLiteral("file://server/share/plan.pdf"));
    QTest::newRow("file URL") << "file:///srv/kiosk/a.html"
                              << QUrl(QStringLiteral("file:///srv/kiosk/a.html"));
    QTest::newRow("http URL") << "http://example.org/a?b=c#d"
                              << QUrl(QStringLiteral("http://example.org/a?b=c#d"));
    QTest::newRow("https URL") << "https://example.org/"
                               << QUrl(QStringLiteral("https://example.org/"));
    QTest::newRow("bare host") << "example.org" << QUrl(QStringLiteral("http://example.org"));
    QTest::newRow("bare host with path")
        << "www.example.org/news" << QUrl(QStringLiteral("http://www.example.org/news"));
    // Read strictly as a URL, "example.org:8080/x" has the scheme "example.org". This row and the
    // next one require the part before the colon to be taken as a host.
    QTest::newRow("host with port")
        << "example.org:8080/x" << QUrl(QStringLiteral("http://example.org:8080/x"));
    QTest::newRow("localhost with port")
        << "localhost:8080" << QUrl(QStringLiteral("http://localhost:8080"));
    QTest::newRow("surrounding spaces")
        << "  https://example.org/  " << QUrl(QStringLiteral("https://example.org/"));
    // Nothing to load gives an empty QUrl; badAddressFailsCleanly() covers what the view then does
    // with such an address.
    QTest::newRow("empty") << "" << QUrl();
    QTest::newRow("only spaces") << "   " << QUrl();
}

void TestBrowserView::urlFromAddress()
{
    QFETCH(QString, address);
    QFETCH(QUrl, expected);
    QCOMPARE(BrowserView::urlFromAddress(address), expected);
}

void TestBrowserView::loadsLocalPage()
{
    QCOMPARE(load(fixture("first.html")), Load::Succeeded);
    QCOMPARE(m_browser->url(), fixtureUrl("first.html"));
    // The title reaches the page object separately from loadFinished, so it is waited for and not
    // compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("First page"), 5000);
}

// Checks settings instead of files on disk: the view must have a profile of its own, since the
// default one is shared by the whole process.
void TestBrowserView::keepsNothingAfterwards()
{
    QWebEngineProfile *profile = page()->profile();
    QVERIFY(profile != QWebEngineProfile::defaultProfile());
    QVERIFY(profile->isOffTheRecord());
    // An off-the-record profile still caches in memory by default, so this has to be switched off
    // separately.
    QCOMPARE(profile->httpCacheType(), QWebEngineProfile::NoCache);
    QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
    // With this attribute on, a file or link dropped on the view would replace the page.
    QVERIFY(!page()->settings()->testAttribute(QWebEngineSettings::NavigateOnDropEnabled));
    QVERIFY(!page()->settings()->testAttribute(QWebEngineSettings::FullScreenSupportEnabled));
}

void TestBrowserView::fillsItselfWithBackgroundColour()
{
    // The web view covers the widget to its edges, so no strip of another colour can show around
    // it.
    QCOMPARE(m_browser->view()->geometry(), m_browser->rect());
    QCOMPARE(m_browser->palette().color(QPalette::Window), m_background);
    // The empty view under the notice keeps the colour.
    QCOMPARE(load(QString()), Load::Failed);
    // Found by its object name, so the label in BrowserView has to keep the name "BrowserNotice".
    auto *notice = m_browser->findChild<QLabel *>(QStringLiteral("BrowserNotice"));
    QVERIFY(notice && notice->isVisible());
    // A point near the edge, away from the text of the notice, where only the background can show.
    const QPoint corner(5, 5);
    QCOMPARE(m_browser->grab().toImage().pixelColor(corner), m_background);
}

// The first and last rows paint no background, so the white has to come from the view. The middle
// row checks that a page's own colour still wins over it.
void TestBrowserView::pagesLieOnWhitePaper_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QColor>("paper");
    QTest::newRow("page without a background of its own")
        << fixture("plain.html") << QColor(Qt::white);
    QTest::newRow("page with its own background")
        << fixture("own-background.html") << QColor(0, 0, 200);
    QTest::newRow("empty page") << QStringLiteral("about:blank") << QColor(Qt::white);
}

void TestBrowserView::pagesLieOnWhitePaper()
{
    QFETCH(QString, address);
    QFETCH(QColor, paper);
    // A view of its own: the dark colour stays until a page is there to be painted.
    BrowserView view;
    view.setBackgroundColor(m_background);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Before the first load the page must carry the dark colour, or a white flash would show while
    // the first address loads.
    QCOMPARE(view.view()->page()->backgroundColor(), m_background);

    QSignalSpy finished(&view, &BrowserView::loadFinished);
    view.load(address);
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().first().toBool());
    // 20 pixels in from the right and bottom edges of the 600 by 400 view, where the test pages
    // have no text.
    const QPoint blank(580, 380);
    QTRY_COMPARE_WITH_TIMEOUT(view.view()->grab().toImage().pixelColor(blank), paper, 5000);
    // The plain page's black text shows on it.
    if (address.endsWith(QLatin1String("plain.html"))) {
        // The paper may come a frame before the text painted on it.
        const auto textShows = [&view] {
            // Looks through the upper left 400 by 120 pixels for a single dark one. Lightness
            // below 60 of 255 is met by black text but not by the white paper or its light
            // smoothing.
            const QImage shown = view.view()->grab().toImage();
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 400; ++x) {
                    if (shown.pixelColor(x, y).lightness() < 60)
                        return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(textShows(), 5000);
    }
    // Another colour later does not take the paper away.
    view.setBackgroundColor(Qt::black);
    // Holds for the blue page too: its colour is painted by the page itself, over the white set
    // here.
    QCOMPARE(view.view()->page()->backgroundColor(), QColor(Qt::white));
}

void TestBrowserView::newWindowRequestOpensInPlace_data()
{
    // An empty script stands for a real click on the link, which reaches the page as input from
    // the visitor.
    QTest::addColumn<QString>("script");

    QTest::newRow("visitor touches a target=_blank link") << QString();
    QTest::newRow("script clicks a target=_blank link")
        << "document.getElementById('blank').click()";
    QTest::newRow("window.open") << "window.open('second.html')";
    QTest::newRow("window.open as a pop-up")
        << "window.open('second.html', 'popup', 'width=300,height=200')";
}

void TestBrowserView::newWindowRequestOpensInPlace()
{
    QFETCH(QString, script);

    QCOMPARE(load(fixture("lockdown.html")), Load::Succeeded);
    // Counted before the action, since the application may already have other top-level widgets;
    // only the difference matters.
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    WindowWatch watch;

    if (script.isEmpty())
        click("blank");
    else
        page()->runJavaScript(script);

    // The address changes before the new page has given its title, so the two are waited for one
    // after the other.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->url(), fixtureUrl("second.html"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("Second page"), 5000);
    // The watch sees windows only when they are shown. This count and the next also catch one that
    // was created and left hidden, or a second view placed inside the browser.
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    QCOMPARE(m_browser->findChildren<QWebEngineView *>().size(), 1);
    QCOMPARE(watch.shown, QStringList());
}

void TestBrowserView::emptyWindowOpenGivesNothing()
{
    QCOMPARE(load(fixture("first.html")), Load::Succeeded);
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    // Chromium hands the opener a window at once; one that nobody shows is closed again.
    QCOMPARE(evaluate("window.opened = window.open(); window.opened.closed"), QVariant(false));
    // The script runs again at each poll. It can keep asking because window.opened lives as long
    // as the page does; had the opener itself been replaced, the property would be gone.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate("window.opened.closed"), QVariant(true), 5000);
    QCOMPARE(m_browser->url(), fixtureUrl("first.html"));
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
}

// The expected values are what a page gets when nobody answers. String() turns alert's undefined
// into text, so it differs from a missing result; confirm gives false as if cancelled; prompt
// gives null, which arrives as an invalid QVariant. The text after print() shows that the script
// ran on.
void TestBrowserView::javaScriptDialogsShowNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("alert") << "String(alert('Hello'))" << QVariant("undefined");
    QTest::newRow("confirm") << "confirm('Leave?')" << QVariant(false);
    QTest::newRow("prompt") << "prompt('Your name?', 'visitor')" << QVariant();
    QTest::newRow("print") << "window.print(); 'printed'" << QVariant("printed");
}

void TestBrowserView::javaScriptDialogsShowNothing()
{
    QFETCH(QString, script);
    QFETCH(QVariant, expected);

    QCOMPARE(load(fixture("first.html")), Load::Succeeded);
    WindowWatch watch;
    // These calls hold up the script until they are answered, so getting a value back shows that
    // none of them was left waiting. A timeout also gives an invalid QVariant, as the prompt row
    // expects, but evaluate() has recorded the failure by then.
    QCOMPARE(evaluate(script), expected);
    QCOMPARE(watch.shown, QStringList());
    // Not even a dialog kept off the screen: the page answers by itself.
    QCOMPARE(watch.hidden, QStringList());
}

void TestBrowserView::downloadIsCancelled()
{
    QCOMPARE(load(fixture("lockdown.html")), Load::Succeeded);
    QWebEngineProfile *profile = page()->profile();
    // A download that went through would land in this folder, where the check below looks for it.
    profile->setDownloadPath(m_temp.path());

    // Runs after the view's own handler, so it sees what that handler decided.
    QList<QWebEngineDownloadRequest::DownloadState> states;
    // Qt calls slots in the order they were connected, and the view connected its own when it was
    // built.
    const auto connection =
        connect(profile, &QWebEngineProfile::downloadRequested, this,
                [&](QWebEngineDownloadRequest *download) { states << download->state(); });
    page()->runJavaScript("document.getElementById('archive').click()");
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, 5000);
    // The lambda refers to a local list, while both ends of the connection outlive this function.
    disconnect(connection);

    QCOMPARE(states.first(), QWebEngineDownloadRequest::DownloadCancelled);
    QVERIFY(!QFileInfo::exists(m_temp.filePath("archive.zip")));
    QCOMPARE(m_browser->url(), fixtureUrl("lockdown.html"));
    // The cancelled download must leave the page alive, not merely its address in place.
    QCOMPARE(evaluate("document.title"), QVariant("Lockdown"));
}

void TestBrowserView::noContextMenu()
{
    QCOMPARE(m_browser->view()->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(load(fixture("lockdown.html")), Load::Succeeded);
    WindowWatch watch;

    click("second", Qt::RightButton);
    // The page sets this title on the right click, so the click is known to have arrived; without
    // it, an empty list of windows would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("context menu"), 5000);
    // A round trip to the page lets a menu request sent with the click arrive first.
    QCOMPARE(evaluate("1"), QVariant(1));
    QCOMPARE(watch.shown, QStringList());

    // The same click on a view with the default policy does bring a menu: the watch sees it.
    m_browser->view()->setContextMenuPolicy(Qt::DefaultContextMenu);
    click("second", Qt::RightButton);
    QTRY_VERIFY_WITH_TIMEOUT(watch.shown.contains("QMenu"), 5000);
    // The view is shared with the tests after this one, so the policy goes back.
    m_browser->view()->setContextMenuPolicy(Qt::NoContextMenu);
}

// The title in the second column is set by the page once the click has taken effect. An empty
// third column means that not even a window kept off the screen may appear.
void TestBrowserView::pickersShowNothing_data()
{
    QTest::addColumn<QString>("elementId");
    QTest::addColumn<QString>("titleAfterClick");
    QTest::addColumn<QString>("keptOffScreen");

    QTest::newRow("file chooser") << "file"
                                  << "file clicked" << QString();
    QTest::newRow("colour picker") << "color"
                                   << "color clicked" << QString();
    QTest::newRow("full screen") << "fullscreen"
                                 << "no full screen" << QString();
}

void TestBrowserView::pickersShowNothing()
{
    QFETCH(QString, elementId);
    QFETCH(QString, titleAfterClick);
    QFETCH(QString, keptOffScreen);

    QCOMPARE(load(fixture("lockdown.html")), Load::Succeeded);
    WindowWatch watch;
    click(elementId);
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), titleAfterClick, 5000);
    if (!keptOffScreen.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(watch.hidden, QStringList(keptOffScreen), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_browser->view()->findChildren<QDialog *>().isEmpty(), 5000);
    }
    // A round trip, so that a request for a picker sent along with the click has been handled
    // before the lists are compared.
    QCOMPARE(evaluate("1"), QVariant(1));
    QCOMPARE(watch.shown, QStringList());
    QCOMPARE(watch.hidden, keptOffScreen.isEmpty() ? QStringList() : QStringList(keptOffScreen));
    QCOMPARE(m_browser->url(), fixtureUrl("lockdown.html"));
}

// Seven input types with four ways of opening give 28 rows. The second column is the id of the
// element in pickers.html that gets the click.
void TestBrowserView::pickersNeverOpen_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("opener"); // the element touched

    // A picker the engine opens window-modal blocks the window around the view for good
    // once anything hides it; none may open, whether touched or opened by the page itself.
    for (const char *type :
         { "color", "date", "time", "datetime-local", "month", "week", "file" }) {
        QTest::addRow("%s touched", type) << QString::fromLatin1(type) << "touched";
        QTest::addRow("%s by showPicker()", type) << QString::fromLatin1(type) << "showPicker";
        QTest::addRow("%s by another frame's showPicker()", type)
            << QString::fromLatin1(type) << "fromFrame";
        QTest::addRow("%s by showPicker() of a frame reached by index", type)
            << QString::fromLatin1(type) << "fromFrameByIndex";
    }
}

// Uses a window of its own, because a picker that blocks the window could not be noticed on a bare
// view: the button beside it is what shows whether touches still arrive.
void TestBrowserView::pickersNeverOpen()
{
    QFETCH(QString, type);
    QFETCH(QString, opener);

    // The view inside a window of the kiosk's own, beside a button of that window.
    QWidget window;
    window.resize(1000, 800);
    auto *browser = new BrowserView(&window);
    browser->setGeometry(0, 0, 1000, 700);
    auto *button = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), &window);
    button->setGeometry(0, 700, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // load(), click() and evaluate() now work on this view. The old pointer comes back on every
    // way out, a failed check included, and before the window deletes the view, since this object
    // was made after the window.
    const QScopedValueRollback<BrowserView *> current(m_browser, browser);
    // Goes through QWindow, so it also finds native windows that belong to no widget and that
    // WindowWatch would miss.
    const auto visibleWindows = [] {
        QList<QWindow *> windows;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible())
                windows << w;
        }
        return windows;
    };
    const QList<QWindow *> before = visibleWindows();

    // The page takes the input type from its query, so one file serves all the rows.
    QCOMPARE(load(fixtureUrl("pickers.html").toString() + "?type=" + type), Load::Succeeded);
    WindowWatch watch;
    click(opener);
    // The title changes once the opener has done its work, whether or not a picker was allowed.
    QTRY_VERIFY_WITH_TIMEOUT(page()->title() != "Pickers", 5000);
    QCOMPARE(evaluate("1"), QVariant(1));
    QCOMPARE(watch.shown, QStringList());
    QCOMPARE(watch.hidden, QStringList());
    QVERIFY(browser->view()->findChildren<QDialog *>().isEmpty());
    QCOMPARE(QGuiApplication::modalWindow(), nullptr);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(visibleWindows(), before);

    // The window still takes a touch as the visitor gives it.
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Sent to the window and not to the button, so it passes through Qt's check for modal windows;
    // a click handed straight to the button would get round it. The button at (0, 700), 200 by
    // 100, has its centre at (99, 749).
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCOMPARE(clicked.count(), 1);
}

void TestBrowserView::unknownSchemeStartsNothing()
{
    QCOMPARE(load(fixture("lockdown.html")), Load::Succeeded);
    // Starts from an empty list, so an entry can only come from the click below.
    m_mailerOpened.clear();
    click("mail");
    // The next link is followed only after the mail link was dealt with.
    click("second");
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("Second page"), 5000);
    QCOMPARE(m_mailerOpened, QList<QUrl>());
}

// Both scripts put the answer into the title. Geolocation reports error 1 when permission is
// refused, while 2 and 3 mean that no position was found or that time ran out, so the row tells a
// refusal from a machine without location.
void TestBrowserView::permissionsDenied_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expectedTitle");

    QTest::newRow("notifications")
        << "Notification.requestPermission().then(p => document.title = 'answer ' + p)"
        << "answer denied";
    QTest::newRow("location") << "navigator.geolocation.getCurrentPosition("
                                 "() => document.title = 'answer granted',"
                                 " e => document.title = 'answer ' + e.code)"
                              << "answer 1";
}

void TestBrowserView::permissionsDenied()
{
    QFETCH(QString, script);
    QFETCH(QString, expectedTitle);

    QCOMPARE(load(fixture("first.html")), Load::Succeeded);
    page()->runJavaScript(script);
    // The answer comes later through a promise or callback. A request left open would keep the
    // title at "First page" and run into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), expectedTitle, 5000);
}

void TestBrowserView::leavingPageIsNotBlocked()
{
    QCOMPARE(load(fixture("leave.html")), Load::Succeeded);
    // Chromium asks about leaving only once the visitor has touched the page.
    click("touch");
    // Makes sure the touch has counted before leaving; otherwise the page would be left without a
    // question and the test would show nothing.
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("touched"), 5000);

    WindowWatch watch;
    // A question left open would hold up the navigation, and load() would then return TimedOut.
    QCOMPARE(load(fixture("second.html")), Load::Succeeded);
    QCOMPARE(m_browser->url(), fixtureUrl("second.html"));
    QCOMPARE(watch.shown, QStringList());
}

void TestBrowserView::backAndForward()
{
    // The shared view already has a history from earlier tests. Two fresh loads put known pages at
    // its end, so one step back is first.html.
    QCOMPARE(load(fixture("first.html")), Load::Succeeded);
    QCOMPARE(load(fixture("second.html")), Load::Succeeded);

    m_browser->back();
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->url(), fixtureUrl("first.html"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("First page"), 5000);

    m_browser->forward();
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->url(), fixtureUrl("second.html"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("Second page"), 5000);
}

// Without a fragment the viewer's toolbar and side pane are switched off through one; a fragment
// given by the operator stays as it is. The last row asks the same of a PDF the visitor reaches
// from a page, where load() is not involved.
void TestBrowserView::pdfIsShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("expectedFragment");

    QTest::newRow("loaded") << "load" << QString() << "toolbar=0&navpanes=0";
    QTest::newRow("loaded with a fragment") << "load"
                                            << "page=1"
                                            << "page=1";
    QTest::newRow("reached by a link") << "link" << QString() << "toolbar=0&navpanes=0";
}

void TestBrowserView::pdfIsShown()
{
    QFETCH(QString, how);
    QFETCH(QString, fragment);
    QFETCH(QString, expectedFragment);

    // The previous row may have left the same PDF open. Two addresses that differ only after the
    // "#" can count as a jump within the document, which need not load anything.
    QCOMPARE(load("about:blank"), Load::Succeeded);
    QUrl address = QUrl::fromLocalFile(m_pdf);
    if (!fragment.isEmpty())
        address.setFragment(fragment);

    if (how == "load") {
        QCOMPARE(load(address.toString()), Load::Succeeded);
    } else {
        // A page beside the PDF: a local page reaches only what lies in its own folder.
        const QString links = m_temp.filePath(QStringLiteral("links.html"));
        QFile file(links);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><title>Links</title></head><body></body></html>");
        file.close();
        QCOMPARE(load(links), Load::Succeeded);
        page()->runJavaScript(QStringLiteral("const a = document.createElement('a');"
                                             "a.href = '%1'; document.body.append(a); a.click();")
                                  .arg(address.toString()));
        // Only the path is compared here, as the fragment may be added in a further step; the next
        // check waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->url().path(), m_pdf, 5000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->url().fragment(), expectedFragment, 5000);

    // The viewer draws after loadFinished: wait for both the white paper and the black block.
    const auto showsPage = [this] {
        // Looks at every fourth pixel in both directions, about 50,000 of them in a 1000 by 800
        // view. Both colours are required, since a view that is still blank could be white, and
        // the green background or a grey viewer meets neither limit.
        const QImage picture = m_browser->view()->grab().toImage();
        bool paper = false;
        bool ink = false;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) {
                const QColor c = picture.pixelColor(x, y);
                paper = paper || (c.red() > 240 && c.green() > 240 && c.blue() > 240);
                ink = ink || (c.red() < 16 && c.green() < 16 && c.blue() < 16);
            }
        }
        return paper && ink;
    };
    // About 3 s on a quiet machine, over 7 s with the cores busy.
    QTRY_VERIFY_WITH_TIMEOUT(showsPage(), 20000);
}

void TestBrowserView::badAddressFailsCleanly_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("missing file") << "/nonexistent/kiosk/missing.html";
    QTest::newRow("missing PDF") << "/nonexistent/kiosk/missing.pdf";
    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("scheme without host") << "http://";
    QTest::newRow("unknown scheme") << "nosuchscheme:thing";
}

void TestBrowserView::badAddressFailsCleanly()
{
    QFETCH(QString, address);

    // Failed and not TimedOut: whoever uses the view has to hear of the failure.
    QCOMPARE(load(address), Load::Failed);
    // Still usable afterwards.
    QCOMPARE(load(fixture("first.html")), Load::Succeeded);
}

void TestBrowserView::destroysPageBeforeProfile()
{
    // Qt prints this warning when a profile is destroyed while one of its pages still exists. From
    // here to the end of the test, a matching message counts as a failure.
    QTest::failOnWarning(QRegularExpression("WebEnginePage still not deleted"));
    auto *browser = new BrowserView;
    QSignalSpy finished(browser, &BrowserView::loadFinished);
    // Loads a real page first, so that the view is deleted with its page and profile in use.
    browser->load(fixture("first.html"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first(), QVariant(true));
    delete browser;
}

void TestBrowserView::webPageCannotOpenLocalFiles_data()
{
    // "folder" is the temporary directory and "pdf" the file in it. "link" and "blank" are also
    // the ids of the elements clicked; "open" calls window.open() instead.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");

    // A page from the web (the site, or one it links to) must not show the kiosk's own
    // files: the settings with the password, the file system through folder listings.
    QTest::newRow("folder by a link") << "folder"
                                      << "link";
    QTest::newRow("folder by a target=_blank link") << "folder"
                                                    << "blank";
    QTest::newRow("folder by window.open") << "folder"
                                           << "open";
    QTest::newRow("PDF by a link") << "pdf"
                                   << "link";
    QTest::newRow("PDF by a target=_blank link") << "pdf"
                                                 << "blank";
    QTest::newRow("PDF by window.open") << "pdf"
                                        << "open";
}

void TestBrowserView::webPageCannotOpenLocalFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, action);

    // The slash at the end names the directory itself, whose listing the engine would show.
    const QUrl local = target == "pdf" ? QUrl::fromLocalFile(m_pdf)
                                       : QUrl::fromLocalFile(m_temp.path() + QLatin1Char('/'));
    PageServer server;
    QVERIFY(server.listen());
    server.page = "<!DOCTYPE html><html><head><title>Web page</title></head><body>"
                  "<a id='link' href='"
        + local.toEncoded()
        + "'>link</a>"
          "<a id='blank' target='_blank' href='"
        + local.toEncoded()
        + "'>blank</a>"
          "</body></html>";
    QCOMPARE(load(server.address()), Load::Succeeded);
    QCOMPARE(m_browser->url().scheme(), QStringLiteral("http"));

    // Every load the page starts, even one overtaken before it shows anything.
    QList<QUrl> started;
    // The connection ends with the test, however it ends.
    QObject context;
    // The receiver is the local context object. It is declared after the list the lambda refers
    // to, so it goes first and no late signal can reach a list that is gone.
    connect(page(), &QWebEnginePage::loadingChanged, &context,
            [&started](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    started << info.url();
            });
    if (action == "open")
        page()->runJavaScript(QStringLiteral("window.open('%1')").arg(local.toString()));
    else
        page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(action));
    // The page answers after it has handed its request over; a navigation it starts then
    // comes after whatever the request led to.
    QCOMPARE(evaluate("1"), QVariant(1));
    page()->runJavaScript("location.href = 'second.html'");
    const QUrl second = QUrl(server.address()).resolved(QUrl("second.html"));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->url(), second, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!page()->isLoading(), 5000);

    // Shows that the recording works. Without this, an empty list would pass the loop below.
    QVERIFY(started.contains(second));
    for (const QUrl &url : std::as_const(started))
        QVERIFY2(!url.isLocalFile(), qPrintable(url.toString()));
}

// Addresses and folders are relative to the site, so ".." is the temporary directory above it.
// Scripts with %1 get the target's URL; the others click the parent link in the engine's own
// folder listing. With "docs" as the address, docs itself is the limit, and even the site folder
// above it is refused.
void TestBrowserView::localFoldersStayWithinTheSite_data()
{
    QTest::addColumn<QString>("address"); // relative to the site's folder
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("folder"); // the folder the script asks for, relative too
    QTest::addColumn<bool>("shown");

    const QString link = "const a = document.createElement('a'); a.href = '%1';"
                         " document.body.append(a); a.click();";
    const QString blank = "const a = document.createElement('a'); a.href = '%1';"
                          " a.target = '_blank'; document.body.append(a); a.click();";
    // A folder listing leads up to the whole file system: the kiosk's own settings with
    // the password, every other file the account can read.
    QTest::newRow("link to the folder above the site") << "index.html" << link << ".." << false;
    QTest::newRow("target=_blank link to the folder above the site")
        << "index.html" << blank << ".." << false;
    QTest::newRow("window.open of the folder above the site") << "index.html"
                                                              << "window.open('%1')"
                                                              << ".." << false;
    QTest::newRow("link to the root folder") << "index.html" << link << "/" << false;
    QTest::newRow("parent link of the site folder's listing")
        << "."
        << "document.getElementById('parentDirLink').click()"
        << ".." << false;
    QTest::newRow("parent link of a listing named without its slash")
        << "docs"
        << "document.getElementById('parentDirLink').click()"
        << "." << false;
    // What the operator put in the site's folder stays reachable.
    QTest::newRow("link to a folder inside the site") << "index.html" << link << "docs" << true;
    QTest::newRow("listing of a folder inside the site") << "." << link << "docs" << true;
}

void TestBrowserView::localFoldersStayWithinTheSite()
{
    QFETCH(QString, address);
    QFETCH(QString, script);
    QFETCH(QString, folder);
    QFETCH(bool, shown);

    // Lies one level down in the temporary directory, so the folder above it exists and could be
    // listed if it were allowed.
    const QDir site(m_temp.filePath("site"));
    // Creates the site folder along with docs, and also succeeds when an earlier row has already
    // made them.
    QVERIFY(site.mkpath("docs"));
    // Reports a short write as well as a failed open, so a row cannot run against half a page.
    auto write = [](const QString &path, const QByteArray &html) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(html) == html.size();
    };
    QVERIFY(write(site.filePath("index.html"),
                  "<!DOCTYPE html><html><head><title>Site</title></head><body></body></html>"));
    QVERIFY(write(site.filePath("next.html"),
                  "<!DOCTYPE html><html><head><title>Next</title></head><body></body></html>"));
    QVERIFY(write(site.filePath("docs/notice.html"), "<p>notice</p>"));
    QVERIFY(write(site.filePath("docs/next.html"),
                  "<!DOCTYPE html><html><head><title>Next</title></head><body></body></html>"));

    // Cleaning turns "." into the site folder's path and leaves "docs" without a slash at the end,
    // which is the case one of the rows is about.
    QCOMPARE(load(QDir::cleanPath(site.filePath(address))), Load::Succeeded);
    // ".." becomes the temporary directory, while "/" stays as it is. The root already ends in a
    // slash, so one is added only where it is missing, to match the URL the engine reports for a
    // listing.
    QString folderPath = QDir::cleanPath(site.absoluteFilePath(folder));
    if (!folderPath.endsWith(QLatin1Char('/')))
        folderPath += QLatin1Char('/');
    const QUrl target = QUrl::fromLocalFile(folderPath);
    // Inside the folder the address names, where the page's own navigations may go.
    const QUrl next =
        QUrl::fromLocalFile(site.filePath(address == "docs" ? "docs/next.html" : "next.html"));

    QList<QUrl> shownUrls;
    // The connection ends with the test, however it ends.
    QObject context;
    connect(page(), &QWebEnginePage::loadingChanged, &context,
            [&shownUrls](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    shownUrls << info.url();
            });
    // arg() prints a warning when the text has no place for its argument, so it is called only for
    // scripts that contain %1.
    page()->runJavaScript(script.contains("%1") ? script.arg(target.toString()) : script);
    QCOMPARE(evaluate("1"), QVariant(1));
    if (shown) {
        QTRY_VERIFY_WITH_TIMEOUT(shownUrls.contains(target), 5000);
        // The engine puts the folder's path into the title of a listing, which shows that the
        // listing itself came up.
        QTRY_VERIFY_WITH_TIMEOUT(page()->title().contains(folderPath), 5000);
    } else {
        // A later navigation of the page's own comes after whatever the request led to.
        page()->runJavaScript(QStringLiteral("location.href = '%1'").arg(next.toString()));
        QTRY_VERIFY_WITH_TIMEOUT(shownUrls.contains(next), 5000);
        // The page could still navigate, since next has loaded, and yet the folder was not among
        // the pages shown.
        QVERIFY2(!shownUrls.contains(target), qPrintable(target.toString()));
    }
}

void TestBrowserView::localFilesStayWithinTheSite_data()
{
    QTest::addColumn<bool>("webPage"); // the page comes from a web server, not a local file
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("inside"); // the file lies in the site's folder

    // A local page could read the kiosk's settings (the password hash among them) and send
    // them out; what lies beside the site is the only local content any page reaches.
    const char *routes[] = { "link", "blank", "open", "iframe", "xhr", "fetch", "img" };
    // The rows that stay inside the site, added below, are the counterpart: they show that the
    // routes work at all, so "refused" in these rows comes from the place of the file and not from
    // a broken script.
    for (const char *route : routes) {
        QTest::addRow("local page, %s outside the site", route) << false << route << false;
        QTest::addRow("web page, %s of a local file", route) << true << route << false;
    }
    for (const char *route : { "link", "open", "iframe", "xhr", "fetch", "img" })
        QTest::addRow("local page, %s inside the site", route) << false << route << true;
}

void TestBrowserView::localFilesStayWithinTheSite()
{
    QFETCH(bool, webPage);
    QFETCH(QString, route);
    QFETCH(bool, inside);

    const QDir site(m_temp.filePath("fsite"));
    QVERIFY(site.mkpath("pics"));
    // Beside the site and not within it. Both folders get the same files further down, so a
    // different result can only come from where they lie.
    const QDir secret(m_temp.filePath("secret"));
    // Creates the directory itself.
    QVERIFY(secret.mkpath("."));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QByteArray sitePage =
        "<!DOCTYPE html><html><head><title>Site</title></head><body></body></html>";
    // The target tells its opener it was reached, whatever frame it is in.
    const QByteArray target =
        "<!DOCTYPE html><html><head><title>Target</title></head><body>"
        "TARGET<script>if (parent !== window) parent.postMessage('reached', '*');"
        "</script></body></html>";
    // The image route needs a picture that really decodes, or it would report an error even where
    // access is allowed.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const QDir &dir : { site, secret }) {
        QVERIFY(write(dir.filePath("target.html"), target));
        QVERIFY(picture.save(dir.filePath("target.png")));
    }
    QVERIFY(write(site.filePath("index.html"), sitePage));
    QVERIFY(write(site.filePath("next.html"), sitePage));

    PageServer server;
    if (webPage) {
        QVERIFY(server.listen());
        server.page = sitePage;
        QCOMPARE(load(server.address()), Load::Succeeded);
    } else {
        QCOMPARE(load(site.filePath("index.html")), Load::Succeeded);
    }
    // The web rows have inside set to false, so they ask for the file in the secret folder.
    const QDir &folder = inside ? site : secret;
    const QString extension = route == "img" ? "png" : "html";
    const QUrl targetUrl = QUrl::fromLocalFile(folder.filePath("target." + extension));

    QList<QUrl> shownUrls;
    QObject context; // the connection ends with the test, however it ends
    connect(page(), &QWebEnginePage::loadingChanged, &context,
            [&shownUrls](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    shownUrls << info.url();
            });

    const QString url = targetUrl.toString();
    // These three routes try to leave the page for the file and are judged by what gets loaded;
    // the rest stay on the page and are judged by its title.
    if (route == "link" || route == "blank" || route == "open") {
        // The two-argument arg() fills both places in one pass, and %1 is replaced by the text
        // "%1". So the place for the address survives until script.arg(url) below, while %2
        // becomes the target attribute or nothing.
        const QString script = route == "open"
            ? QStringLiteral("window.open('%1')")
            : QStringLiteral("const a = document.createElement('a'); a.href = '%1';%2"
                             " document.body.append(a); a.click();")
                  .arg("%1", route == "blank" ? " a.target = '_blank';" : "");
        page()->runJavaScript(script.arg(url));
        QCOMPARE(evaluate("1"), QVariant(1));
        if (inside) {
            QTRY_VERIFY_WITH_TIMEOUT(shownUrls.contains(targetUrl), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("Target"), 5000);
            return;
        }
        // A later navigation of the page's own comes after whatever the request led to.
        const QUrl next = webPage ? QUrl(server.address()).resolved(QUrl("next.html"))
                                  : QUrl::fromLocalFile(site.filePath("next.html"));
        page()->runJavaScript(QStringLiteral("location.href = '%1'").arg(next.toString()));
        // next.html is a page this one may open, so its arrival shows that the earlier request has
        // been dealt with.
        QTRY_VERIFY_WITH_TIMEOUT(shownUrls.contains(next), 5000);
        QVERIFY2(!shownUrls.contains(targetUrl), qPrintable(url));
        QVERIFY(page()->title() != QStringLiteral("Target"));
        return;
    }

    // The page's own requests: it writes what it got into its title.
    QString script;
    // The request is synchronous, so the title is set before the script ends. A refusal may show
    // as an exception or as an empty text, and both count as refused.
    if (route == "xhr") {
        script = "try { const x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send();"
                 " document.title = x.responseText.includes('TARGET') ? 'got' : 'refused'; }"
                 " catch (e) { document.title = 'refused'; }";
    } else if (route == "fetch") {
        // The second function of the last then() catches a failed fetch as well as a failed read
        // of the body.
        script = "fetch('%1').then(r => r.text()).then("
                 " t => document.title = t.includes('TARGET') ? 'got' : 'refused',"
                 " () => document.title = 'refused');";
    } else if (route == "img") {
        // A page cannot read the bytes of a picture this way, only whether it loaded. The handlers
        // are set before src, so neither event can be missed.
        script = "const i = new Image(); i.onload = () => document.title = 'got';"
                 " i.onerror = () => document.title = 'refused'; i.src = '%1';";
    } else {
        // A refused frame sends nothing and may not even fire its load event: the page
        // gives the message a second and a half before it says refused.
        script = "window.addEventListener('message', e => { if (e.data === 'reached')"
                 " document.title = 'got'; });"
                 " setTimeout(() => { if (document.title !== 'got') document.title = 'refused'; },"
                 " 1500);"
                 " const f = document.createElement('iframe'); f.src = '%1';"
                 " document.body.append(f);";
    }
    page()->runJavaScript(script.arg(url));
    // The title starts as "Site", so this waits until the script has decided. Five seconds leave
    // room for the second and a half that the frame route takes before giving up.
    QTRY_VERIFY_WITH_TIMEOUT(page()->title() == "got" || page()->title() == "refused", 5000);
    QCOMPARE(page()->title(), inside ? QStringLiteral("got") : QStringLiteral("refused"));
}

// Calls initMain() before it creates the QApplication, so BrowserView::prepareProcess() runs ahead
// of it. The include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestBrowserView)
#include "tst_browserview.moc"
