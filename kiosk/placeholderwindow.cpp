/*
 * Builds a dialog that shows its caption as window title and as a large centred label, above a
 * button that rejects it.
 */
#include "placeholderwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(caption, this);
    QFont font = title->font();
    font.setPixelSize(32);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto *close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
    close->setMinimumSize(300, 90);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The stretch of 1 gives spare height to the title; the button takes none.
    layout->addWidget(title, 1);
    layout->addWidget(close, 0, Qt::AlignCenter);
    resize(800, 500);
}
