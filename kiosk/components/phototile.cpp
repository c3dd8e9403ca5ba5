/*
 * Draws one of three looks chosen from the index, picture and pending flag that the two setters
 * leave behind: a stretched picture, nothing, or a crossed frame with text. Each setter replaces
 * all three values and schedules a repaint.
 */
#include "components/phototile.h"

#include <QMouseEvent>
#include <QPainter>

TPhotoTile::TPhotoTile(QWidget *parent) : QWidget(parent)
{ }

// A null picture with an index of 0 or more turns the tile broken; with -1 it stays empty.
void TPhotoTile::setPhoto(int index, const QImage &picture)
{
    m_index = index;
    m_picture = picture;
    m_pending = false;
    update();
}

void TPhotoTile::setPending(int index)
{
    m_index = index;
    // Without this the previous photo would still be painted under the new index.
    m_picture = QImage();
    m_pending = true;
    update();
}

QString TPhotoTile::brokenText()
{
    return QStringLiteral("Фото не удаётся показать");
}

void TPhotoTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isBroken()) {
        // Dark grey with a crossed frame and white text reads on every theme.
        p.fillRect(rect(), QColor(64, 64, 64));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 60, 60), 4));
        const QRect frame = rect().adjusted(4, 4, -4, -4);
        p.drawRect(frame);
        p.drawLine(frame.topLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomLeft());
        QFont font = p.font();
        // A tile 160 high gets 16 pixels; below 100 it stays at 10, from 240 up at 24.
        font.setPixelSize(qBound(10, height() / 10, 24));
        font.setBold(true);
        p.setFont(font);
        // The text on a grey ground of its own, clear of the cross.
        const QRect inner = frame.adjusted(6, 6, -6, -6);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QRect text = p.boundingRect(inner, flags, brokenText());
        // The intersection keeps the padding from painting over the red frame when the text fills
        // the width.
        p.fillRect(text.adjusted(-8, -4, 8, 4) & inner, QColor(64, 64, 64));
        p.setPen(Qt::white);
        p.drawText(inner, flags, brokenText());
        return;
    }
    if (m_picture.isNull())
        return;
    p.drawImage(rect(), m_picture);
}

void TPhotoTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
