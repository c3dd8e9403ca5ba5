/*
 * Draws a clickable tile in layers: picture or plain fill, state colour, text on a veil, then the
 * border. Pictures arrive either decoded on the spot or from the reader, and both ways pass
 * through clearPicture(), whose request counter decides whether a late answer still counts. Text
 * is laid out when it is set or the width changes, so painting only reads the finished layout.
 * Pointer events move m_state, and paintEvent() derives its colours from that.
 */
#include "components/entrytile.h"

#include "model/filereader.h"

#include <QAbstractTextDocumentLayout>
#include <QEnterEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>

namespace {
constexpr int Border = 3;
constexpr int TextMargin = 10;
constexpr int MaxShownCharacters = 3000;
} // namespace

EntryTile::EntryTile(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // TextMargin is then the only margin, which the width sums in setText(), resizeEvent() and
    // paintEvent() rely on.
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
}

bool EntryTile::setPicture(const QString &path)
{
    // Also outdates a loadPicture() still under way, whose answer would otherwise replace this
    // picture.
    clearPicture();
    showPicture(decodePicture(path, size()));
    return hasPicture();
}

void EntryTile::loadPicture(const QString &path)
{
    // Has to come before the request: it raises m_pictureRequest, and the callback below keeps the
    // raised value to compare with.
    clearPicture();
    if (path.isEmpty())
        return;
    m_picturePath = path;
    m_pictureLoading = true;
    const QSize tileSize = size();
    FileReader::instance().request<QImage>(
        QStringLiteral("entry-picture:%1x%2:").arg(tileSize.width()).arg(tileSize.height()) + path,
        [path, tileSize] { return decodePicture(path, tileSize); }, this,
        [this, request = m_pictureRequest](std::optional<QImage> image) {
            // Leaves before touching m_pictureLoading, which by now describes a newer request or a
            // clearing.
            if (request != m_pictureRequest)
                return;
            m_pictureLoading = false;
            if (image)
                showPicture(*image);
        });
}

QImage EntryTile::decodePicture(const QString &path, const QSize &size)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    const QSize target = size.expandedTo(QSize(1, 1));
    if (source.isValid() && !source.isEmpty()) {
        // Scaled to cover the tile; formats that can (JPEG) decode at that size at once.
        const QSize cover = source.scaled(target, Qt::KeepAspectRatioByExpanding);
        // Only ever shrinks here. A 4000x3000 picture for a 300x300 tile is read at 400x300, and
        // the crop below then takes 50 pixels off each side.
        if (cover.width() < source.width())
            reader.setScaledSize(cover);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Smaller pictures, and those whose size the reader could not tell beforehand, get their
    // scaling here.
    if (image.size() != target) {
        image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop(
            QPoint((image.width() - target.width()) / 2, (image.height() - target.height()) / 2),
            target);
        image = image.copy(crop);
    }
    return image;
}

void EntryTile::showPicture(const QImage &image)
{
    m_picture = image;
    update();
}

void EntryTile::clearPicture()
{
    ++m_pictureRequest;
    m_pictureLoading = false;
    m_picturePath.clear();
    m_picture = QImage();
    update();
}

void EntryTile::setText(const QString &html)
{
    // Keeps the whole text, so text() returns it uncut even when the document is shortened below.
    m_html = html;
    m_document.setDefaultFont(font());
    m_document.setHtml(html);
    // The tile shows a few hundred characters at most; laying out a far longer text would
    // only stall the touch, so what can never be seen is dropped.
    if (m_document.characterCount() > MaxShownCharacters) {
        QTextCursor cursor(&m_document);
        cursor.setPosition(MaxShownCharacters);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertText(QStringLiteral("…"));
    }
    // Without the lower limit a tile 19 wide would give 19 - 20 = -1, which Qt takes as no line
    // width, and nothing would wrap.
    m_document.setTextWidth(qMax(1, width() - 2 * TextMargin));
    update();
}

void EntryTile::setColours(const Colours &colours)
{
    m_colours = colours;
    update();
}

void EntryTile::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void EntryTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document.setTextWidth(qMax(1, width() - 2 * TextMargin));
}

void EntryTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_state == State::Normal)
        setState(State::Hover);
}

void EntryTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Ends a press too: a release that follows finds the state no longer Down and emits nothing.
    setState(State::Normal);
}

void EntryTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setState(State::Down);
}

void EntryTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_state != State::Down)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // A touch leaves no pointer behind to hover with.
    setState(inside && event->source() == Qt::MouseEventNotSynthesized ? State::Hover
                                                                       : State::Normal);
    // Emitted last, with the state already settled, so a slot may hide the tile or load it anew.
    if (inside)
        emit clicked();
}

void EntryTile::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Set directly, as a hidden tile needs no repaint; it comes back neither hovered nor pressed.
    m_state = State::Normal;
}

void EntryTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen's width, 1.5, so that the whole 3 pixel stroke falls inside the
    // widget.
    const QRectF frame =
        QRectF(rect()).adjusted(Border / 2.0, Border / 2.0, -Border / 2.0, -Border / 2.0);

    QColor border = palette().color(QPalette::Highlight);
    QColor text = m_colours.text;
    // Stays invalid in the Normal state, which the checks below read as no state colour.
    QColor wash;
    if (m_state == State::Hover) {
        border = m_colours.hoverBorder;
        text = m_colours.hoverText;
        wash = m_colours.hover;
    } else if (m_state == State::Down) {
        border = m_colours.downBorder;
        text = m_colours.downText;
        wash = m_colours.down;
    }

    if (!m_picture.isNull()) {
        painter.drawImage(rect(), m_picture);
        if (wash.isValid()) {
            wash.setAlphaF(m_state == State::Down ? 0.55 : 0.35);
            painter.fillRect(rect(), wash);
        }
    } else {
        painter.fillRect(rect(), wash.isValid() ? wash : QColor(0xF0, 0xFB, 0xFF));
    }

    // The text on a light veil, so that it reads on any picture.
    const QSizeF textSize = m_document.size();
    const qreal inner = height() - 2 * TextMargin;
    const qreal shown = qMin(textSize.height(), inner);
    // Centres short text and cuts long text at the bottom: in a tile 100 high, text 30 high starts
    // at 35, while text 200 high starts at 10 and shows 80.
    const qreal top = TextMargin + (inner - shown) / 2;
    if (!m_html.isEmpty() && !m_document.isEmpty()) {
        const QRectF veil(TextMargin / 2.0, top - TextMargin / 2.0, width() - TextMargin,
                          shown + TextMargin);
        QPainterPath path;
        path.addRoundedRect(veil, 8, 8);
        QColor veilColour = text.lightness() > 128 ? QColor(0, 0, 0) : QColor(255, 255, 255);
        veilColour.setAlphaF(m_picture.isNull() ? 0.0 : 0.6);
        painter.fillPath(path, veilColour);

        painter.save();
        painter.translate(TextMargin, top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // Colours the text for this painting only, so a change of state needs no new layout;
        // colours set in the HTML itself stay.
        context.palette.setColor(QPalette::Text, text);
        context.clip = QRectF(0, 0, width() - 2 * TextMargin, shown);
        painter.setClipRect(context.clip);
        m_document.documentLayout()->draw(&painter, context);
        painter.restore();
    }

    QPen pen(border, Border);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}
