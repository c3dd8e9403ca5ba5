#pragma once

// What the dialogs' own frame and title line must show: read from a grab of the dialog, for
// tests that link the components.

#include "components/dialogframe.h"
#include "components/themes.h"

#include <QDialog>
#include <QImage>

namespace TestSupport {

// Empty when the dialog, shown over a screen of the colour screen, has a frameless window
// with a frame all round that stands out against the screen (3:1 at least) and a title line
// above its client area with the title's text in it; otherwise what is wrong.
inline QString frameFault(QDialog *dialog, const QColor &screen)
{
    if (!dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QStringLiteral("has no frame of its own");
    const QImage shot = dialog->grab().toImage();
    const QRect all = shot.rect();
    const QPoint edges[] = { { 1, 1 },
                             { all.width() - 2, all.height() / 2 },
                             { all.width() / 2, all.height() - 2 },
                             { 1, all.height() - 2 } };
    for (const QPoint &p : edges) {
        const qreal ratio = Themes::contrastRatio(shot.pixelColor(p), screen);
        if (ratio < 3)
            return QStringLiteral("frame at %1,%2 has contrast %3")
                .arg(p.x())
                .arg(p.y())
                .arg(ratio, 0, 'f', 2);
    }
    const QRect title = DialogFrame::titleRect(dialog);
    if (title.height() < 12)
        return QStringLiteral("no title line");
    const QWidget *client = dialog->findChild<QWidget *>(QStringLiteral("ClientArea"));
    if (!client || client->y() < title.bottom())
        return QStringLiteral("the title line is not above the client area");
    // The title's letters: pixels that stand out against the line's own colour.
    const QColor line = shot.pixelColor(title.left() + 1, title.top() + 1);
    int letters = 0;
    for (int y = title.top(); y <= title.bottom(); ++y) {
        for (int x = title.left(); x <= title.right(); ++x)
            letters += Themes::contrastRatio(shot.pixelColor(x, y), line) >= 3 ? 1 : 0;
    }
    if (letters < 40)
        return QStringLiteral("title line without readable text (%1 pixels)").arg(letters);
    return QString();
}

} // namespace TestSupport
