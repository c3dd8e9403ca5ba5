/*
 * Provides line edits for handlers that act on key releases: the base one signals each real
 * release, and the time field adds a fixed mask that is filled part by part and read back with
 * blanks.
 */
#include "components/maskedit.h"

#include <QKeyEvent>

KeyReleaseEdit::KeyReleaseEdit(QWidget *parent) : QLineEdit(parent)
{ }

void KeyReleaseEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // Auto-repeat sends a release with every repeated press; one report per key is enough.
    if (!event->isAutoRepeat())
        emit keyReleased();
}

namespace {
constexpr QChar Blank = u'_';
}

TimeMaskEdit::TimeMaskEdit(QWidget *parent) : KeyReleaseEdit(parent)
{
    setInputMask(QStringLiteral("99:99:99;_"));
    setMaxLength(8);
}

void TimeMaskEdit::setTimeText(const QString &text)
{
    const QStringList parts = text.split(u':');
    QString shown;
    for (int i = 0; i < 3; ++i) {
        const QString part = i < parts.size() ? parts[i].trimmed() : QString();
        bool digits = !part.isEmpty() && part.size() <= 2;
        for (QChar c : part)
            digits = digits && c.isDigit();
        if (i > 0)
            shown += u':';
        // Each part fills exactly two positions, so the colons stay in place: "9:5" becomes
        // "09:05:__" and "123:00:00" becomes "__:00:00".
        shown += digits ? part.rightJustified(2, u'0') : QString(2, Blank);
    }
    setText(shown);
}

QString TimeMaskEdit::timeText() const
{
    // text() would leave out the empty positions; displayText() keeps them.
    QString shown = displayText();
    shown.replace(Blank, u' ');
    return shown;
}
