#pragma once

#include <QPointer>
#include <QWidget>

#include "components/documentview.h"

// The site view's document view (the browser, or the PDF view for a PDF address) in a window of its
// own, laid over the main screen below its buttons. A window that has once held the browser engine
// keeps composing every frame through OpenGL for as long as it lives; in a window of its own the
// engine goes with the window, and the main screen draws as cheaply after the site view as before
// it.
class SiteView : public QWidget
{
    Q_OBJECT
public:
    // Shown over owner, at area (in owner's coordinates), as soon as its view is in place.
    SiteView(QWidget *owner, const QRect &area, const QColor &background, const QString &address);
    ~SiteView() override;

    DocumentView *browser() const { return m_browser; }

protected:
    // Alt+F4 or a window manager's close request: the site view is closed by its own button.
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<DocumentView> m_browser;
};
