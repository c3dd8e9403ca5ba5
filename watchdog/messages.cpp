/*
 * Sends each message to a replaceable handler, and to a built-in modal box while none is
 * installed.
 */
#include "messages.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

class RealMessageBoxes : public MessageBoxes
{
public:
    void message(QWidget *owner, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                        QMessageBox::Ok, owner);
        // The caller waits here until the box is closed, while timers and other events still run.
        box.exec();
    }
};

RealMessageBoxes realBoxes;
MessageBoxes *current = nullptr;

} // namespace

MessageBoxes::~MessageBoxes() = default;

MessageBoxes &MessageBoxes::instance()
{
    return current ? *current : realBoxes;
}

void MessageBoxes::setInstance(MessageBoxes *boxes)
{
    current = boxes;
}
