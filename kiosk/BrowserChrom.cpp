#include "BrowserChrom.h"

TFormBrowser::TFormBrowser(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Веб-страница"), parent)
{
}
