#include "siteview.h"

#include <QCloseEvent>
#include <QVBoxLayout>

SiteView::SiteView(QWidget *owner, const QRect &area, const QColor &background,
                   const QString &address)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SiteView"));
    // Nobody sees it (no frame, no task bar); it tells the window apart from outside.
    setWindowTitle(QStringLiteral("Tablo site view"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_browser = new DocumentView(this);
    m_browser->setObjectName(QStringLiteral("SiteBrowser"));
    m_browser->setBackgroundColor(background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setGeometry(QRect(owner->mapToGlobal(area.topLeft()), area.size()));
    // Shown once the view that the address needs is made (at once, or when a local file has
    // told what it is): an OpenGL child that appears in a window already shown makes Qt create
    // the window anew.
    connect(m_browser, &DocumentView::viewChosen, this, [this] {
        if (!isVisible()) {
            show();
            raise();
        }
    });
    m_browser->load(address);
}

SiteView::~SiteView() = default;

void SiteView::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
