#include "Raspisanie.h"

#include <QLabel>

TMyRaspisanie::TMyRaspisanie(QWidget *parent)
    : PlaceholderWindow(QStringLiteral("Расписание занятий"), parent)
{
    FlowPanel2 = new QWidget(this);
    FlowPanel2->setObjectName(QStringLiteral("FlowPanel2"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
}
