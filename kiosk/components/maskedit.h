#pragma once

#include <QLineEdit>

// A text field that reports each released key, for handlers that act on "key released".
class KeyReleaseEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KeyReleaseEdit(QWidget *parent = nullptr);

signals:
    void keyReleased();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};

// A time-of-day field with the mask "hh:mm:ss": two digits each, ':' kept in the text, an
// empty position shown as "_" and read as a blank ("  :  :  " when empty).
class TimeMaskEdit : public KeyReleaseEdit
{
    Q_OBJECT
public:
    explicit TimeMaskEdit(QWidget *parent = nullptr);

    // Takes a stored time such as "9:00:00" or "09:15:00"; one-digit parts get a leading
    // zero, parts that are not digits stay blank.
    void setTimeText(const QString &text);
    // The text as shown, blanks for empty positions.
    QString timeText() const;
};
