#include "siteview.h"

#include <QCloseEvent>
#include <QVBoxLayout>

SiteView::SiteView(QWidget *owner, const QRect &area, const QColor &background,
                   const QString &address)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SiteView"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_browser = new DocumentView(this);
    m_browser->setObjectName(QStringLiteral("SiteBrowser"));
    m_browser->setBackgroundColor(background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setGeometry(QRect(owner->mapToGlobal(area.topLeft()), area.size()));
    // Loaded before the window shows: the view that the address needs is made here, and an
    // OpenGL child that appears in a window already shown makes Qt create the window anew.
    m_browser->load(address);
    show();
    raise();
}

SiteView::~SiteView() = default;

void SiteView::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
