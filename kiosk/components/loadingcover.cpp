/*
 * Lays a label over a widget and disables that widget until uncover(). Both notices go through
 * cover(), which sets m_covering; place() then decides from that flag and the widget's visibility
 * whether the label shows. The event filter runs place() again as the widget changes, so a cover
 * asked for while the widget is hidden appears together with it.
 */
#include "components/loadingcover.h"

#include <QEvent>
#include <QFileInfo>

// Beside the covered widget; a widget without a parent is covered from inside.
LoadingCover::LoadingCover(QWidget *covered)
    : QLabel(covered->parentWidget() ? covered->parentWidget() : covered), m_covered(covered)
{
    setObjectName(QStringLiteral("LoadingCover"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setMargin(40);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    // Hidden explicitly, or the label would appear along with its parent before any notice was
    // asked for.
    QLabel::hide();
    covered->installEventFilter(this);
}

void LoadingCover::showLoading(const QString &path)
{
    cover(QStringLiteral("Загрузка файла «%1»…").arg(QFileInfo(path).fileName()));
}

void LoadingCover::showUnreadable(const QString &path)
{
    cover(QStringLiteral("Файл «%1» не отвечает. Изменения недоступны: закройте окно и "
                         "откройте его снова, когда файл станет доступен.")
              .arg(path));
}

void LoadingCover::uncover()
{
    // Without a cover up the widget's enabled state is left alone, so an extra call does not
    // enable a widget disabled elsewhere.
    if (!m_covering)
        return;
    m_covering = false;
    hide();
    if (m_covered)
        m_covered->setEnabled(true);
}

void LoadingCover::cover(const QString &text)
{
    m_covering = true;
    setText(text);
    if (!m_covered)
        return;
    m_covered->setEnabled(false);
    place();
}

void LoadingCover::place()
{
    if (!m_covered || !m_covering || !m_covered->isVisible()) {
        hide();
        return;
    }
    QWidget *beside = m_covered->parentWidget();
    // The widget may have gained or changed its parent since construction. setParent() hides the
    // label; show() below brings it back.
    if (beside && parentWidget() != beside)
        setParent(beside);
    setGeometry(parentWidget() == m_covered ? m_covered->rect() : m_covered->geometry());
    show();
    raise();
}

bool LoadingCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_covered) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            place();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}
