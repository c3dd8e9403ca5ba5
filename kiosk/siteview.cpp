#include "siteview.h"

#include <QCloseEvent>
#include <QVBoxLayout>

SiteView::SiteView(QWidget *owner, const QRect &area, const QColor &background,
                   const QString &address)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SiteView"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_browser = new BrowserView(this);
    m_browser->setObjectName(QStringLiteral("SiteBrowser"));
    m_browser->setBackgroundColor(background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setGeometry(QRect(owner->mapToGlobal(area.topLeft()), area.size()));
    show();
    raise();
    m_browser->load(address);
}

SiteView::~SiteView() = default;

void SiteView::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
