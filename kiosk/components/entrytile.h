#pragma once

#include <QColor>
#include <QImage>
#include <QTextDocument>
#include <QWidget>

// A tile showing a picture as its whole background and a short rich text over it, with its
// own colours while the pointer is over it and while it is pressed. A touch presses it as a
// mouse button does. The text never loads anything: no network, no local files.
class EntryTile : public QWidget
{
    Q_OBJECT
public:
    enum class State { Normal, Hover, Down };

    struct Colours
    {
        QColor text = Qt::black;
        QColor hover = Qt::cyan;
        QColor hoverBorder = Qt::black;
        QColor hoverText = Qt::black;
        QColor down = Qt::cyan;
        QColor downBorder = QColor(0, 0, 128);
        QColor downText = QColor(128, 0, 0);
    };

    explicit EntryTile(QWidget *parent = nullptr);

    // Decodes the picture at the tile's size, scaled to cover it, on the calling thread. False
    // (and no picture) when the file is missing or cannot be read.
    bool setPicture(const QString &path);
    // The same decoding on the reader, so that a file on a share that stops answering never
    // holds the screen: the tile shows its text at once and the picture when it comes (a
    // decode of the same picture at the same size is joined). One that cannot be read, or not
    // within the reader's bound, leaves the tile without picture, without a word. An empty
    // path only clears the picture.
    void loadPicture(const QString &path);
    // The decoding alone, safe on any thread.
    static QImage decodePicture(const QString &path, const QSize &size);
    // No picture, and none that is still on its way.
    void clearPicture();
    bool hasPicture() const { return !m_picture.isNull(); }
    // loadPicture()'s decode has not answered yet.
    bool isLoadingPicture() const { return m_pictureLoading; }
    // What the last loadPicture() asked for; empty after clearPicture() or setPicture().
    QString picturePath() const { return m_picturePath; }

    void setText(const QString &html);
    QString text() const { return m_html; }
    // The text as the tile lays it out (tests read what a visitor sees).
    QString plainText() const { return m_document.toPlainText(); }
    QSizeF textSize() const { return m_document.size(); }

    void setColours(const Colours &colours);
    Colours colours() const { return m_colours; }
    State state() const { return m_state; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Document : public QTextDocument
    {
    public:
        using QTextDocument::QTextDocument;

    protected:
        QVariant loadResource(int, const QUrl &) override { return {}; }
    };

    void setState(State state);
    void showPicture(const QImage &image);

    Document m_document;
    QString m_html;
    QImage m_picture;
    QString m_picturePath;
    // Each load and clearing; an answer for an earlier one is dropped.
    quint64 m_pictureRequest = 0;
    bool m_pictureLoading = false;
    Colours m_colours;
    State m_state = State::Normal;
};
