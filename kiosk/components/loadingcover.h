#pragma once

#include <QLabel>
#include <QPointer>

// A notice laid over a widget whose file is on its way or could not be read: it hides the
// widget's controls (which take no input meanwhile) and says why. It lies beside the covered
// widget, not inside it, so that disabling the widget does not grey the notice, and it
// follows the widget's place, size and visibility.
class LoadingCover : public QLabel
{
    Q_OBJECT
public:
    explicit LoadingCover(QWidget *covered);

    // "Загрузка файла «name»…" while the file is read.
    void showLoading(const QString &path);
    // The file did not answer within the reader's bound: nothing is saved over it.
    void showUnreadable(const QString &path);
    // The widget takes input again.
    void uncover();

    bool isCovering() const { return m_covering; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover(const QString &text);
    void place();

    QPointer<QWidget> m_covered;
    bool m_covering = false;
};
