/*
 * Turns a dialog into a frame around one client widget and keeps the two sizes in step. install
 * creates the client and a DialogFrame that filters the events of both: a client resize or a
 * change of font or title refits the dialog, and a paint event draws border and title. Size
 * therefore flows from client to dialog, never back. The dialog owns both objects, so they go when
 * it does.
 */
#include "components/dialogframe.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Shared by measuring and painting, so the title line is as high as its bold text needs.
QFont titleFont(const QWidget *dialog)
{
    QFont font = dialog->font();
    font.setBold(true);
    return font;
}

} // namespace

DialogFrame::DialogFrame(QDialog *dialog, QWidget *client)
    : QObject(dialog), m_dialog(dialog), m_client(client)
{
    setObjectName(QStringLiteral("DialogFrame"));
}

QWidget *DialogFrame::install(QDialog *dialog)
{
    // Changing window flags hides a visible dialog, so install belongs before show().
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    auto *client = new QWidget(dialog);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The client keeps the theme's window colour; the dialog around it is the frame.
    client->setAutoFillBackground(true);
    auto *frame = new DialogFrame(dialog, client);
    dialog->installEventFilter(frame);
    client->installEventFilter(frame);
    frame->fitDialog();
    return client;
}

QRect DialogFrame::titleRect(const QDialog *dialog)
{
    // Found by the object name set in the constructor. Searching direct children only keeps the
    // frame of a nested dialog from being taken for this one's.
    const auto *frame =
        dialog->findChild<DialogFrame *>(QStringLiteral("DialogFrame"), Qt::FindDirectChildrenOnly);
    if (!frame)
        return QRect();
    return QRect(Border, Border, dialog->width() - 2 * Border, frame->titleHeight());
}

int DialogFrame::titleHeight() const
{
    return QFontMetrics(titleFont(m_dialog)).height() + 8;
}

void DialogFrame::fitDialog()
{
    const int top = Border + titleHeight();
    m_client->move(Border, top);
    // A client of 400 by 300 under a title line of 28 gives a dialog of 406 by 334. The client's
    // size is left alone here, so its resize event cannot set off a loop.
    m_dialog->setFixedSize(m_client->width() + 2 * Border, m_client->height() + top + Border);
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        fitDialog();
    } else if (watched == m_dialog) {
        switch (event->type()) {
        case QEvent::Paint:
            paintFrame();
            break;
        case QEvent::FontChange:
        case QEvent::WindowTitleChange:
            fitDialog();
            m_dialog->update();
            break;
        default:
            break;
        }
    }
    // The base class returns false, so the watched widget still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void DialogFrame::paintFrame()
{
    // The client area covers the rest; the dialog's own paint draws nothing over this.
    QPainter painter(m_dialog);
    const QPalette &palette = m_dialog->palette();
    painter.fillRect(m_dialog->rect(), palette.color(QPalette::WindowText));
    const QRect title = titleRect(m_dialog);
    painter.setPen(palette.color(QPalette::Window));
    painter.setFont(titleFont(m_dialog));
    // The 12 matches the margin of 6 at each end of the text below.
    const QString text = painter.fontMetrics().elidedText(m_dialog->windowTitle(), Qt::ElideRight,
                                                          title.width() - 12);
    painter.drawText(title.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}
