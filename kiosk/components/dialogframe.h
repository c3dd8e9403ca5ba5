#pragma once

#include <QObject>
#include <QRect>

class QDialog;
class QWidget;

// A dialog's own frame and title line. The kiosk runs without a window manager, which would
// otherwise draw them, and a bare dialog in the screen's own colours does not stand out from
// the screen behind it. Drawn in the theme's text colour (the title in its window colour), so
// that the frame stands out against the screen's background in every theme and follows a
// theme change at once.
class DialogFrame : public QObject
{
    Q_OBJECT
public:
    static constexpr int Border = 3;

    // Makes dialog frameless and returns its client area, where the dialog's controls go. The
    // dialog keeps the client's size plus the frame and the title line, at a fixed size.
    static QWidget *install(QDialog *dialog);

    // Where the title line lies in a dialog that has the frame.
    static QRect titleRect(const QDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DialogFrame(QDialog *dialog, QWidget *client);
    void fitDialog();
    void paintFrame();
    int titleHeight() const;

    QDialog *m_dialog;
    QWidget *m_client;
};
