#pragma once

#include <QImage>
#include <QWidget>

// One tile of the photo screen: its picture stretched to the tile, and the index of that
// picture in the screen's list (-1: none).
class TPhotoTile : public QWidget
{
    Q_OBJECT
public:
    explicit TPhotoTile(QWidget *parent = nullptr);

    void setPhoto(int index, const QImage &picture);
    // The tile's photo is chosen, its picture on its way: the tile stays empty meanwhile.
    void setPending(int index);
    int photoIndex() const { return m_index; }
    QImage picture() const { return m_picture; }
    bool isPending() const { return m_pending; }
    // A photo that could not be decoded (or did not come in time): the tile shows a mark
    // saying so.
    bool isBroken() const { return m_index >= 0 && m_picture.isNull() && !m_pending; }

    // The mark's text on a tile or view of a picture that cannot be decoded.
    static QString brokenText();

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_index = -1;
    QImage m_picture;
    bool m_pending = false;
};
