#pragma once

#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>

class IniStore;
class Processes;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

// The watchdog's window: three settings, a start and a stop button. Once configured the
// program watches without ever showing it.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // settingsPath is start.ini beside the executable.
    TForm1(std::unique_ptr<Processes> processes, const QString &settingsPath,
           QWidget *parent = nullptr);
    ~TForm1() override;

    // The pauses around opening the watched program (1 s before, 5 s after); they hold
    // back the checks but not the window.
    void setWaits(std::chrono::milliseconds beforeOpen, std::chrono::milliseconds afterOpen);

    // Reads start.ini; when it is configured, checks once and starts watching.
    void FormCreate();
    // True when FormCreate found the settings configured: the window is never shown.
    bool runsHidden() const { return m_runsHidden; }
    // True between a failed search and the end of the pause after opening.
    bool isWaiting() const;

    // Controls, named as the window names them.
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QTimer *Timer1 = nullptr;
    QListWidget *ListBox1 = nullptr; // hidden: the names of the last search

    std::unique_ptr<IniStore> StartIni;

    QString WatchedImageName;
    QString StartCommand;
    int CheckInterval = 0; // milliseconds
    bool ProcessFound = false;

    // Handlers.
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

private:
    enum class Wait { None, BeforeOpen, AfterOpen };
    enum class AfterWaits { StartTimer, RunPendingTick };

    // Fills ListBox1 and sets ProcessFound; false when no process list could be taken.
    bool Search();
    void openAfterWaits(AfterWaits then);
    void waitFinished();
    void startTimer1();

    std::unique_ptr<Processes> m_processes;
    QTimer *m_waitTimer = nullptr;
    Wait m_wait = Wait::None;
    AfterWaits m_afterWaits = AfterWaits::StartTimer;
    bool m_tickPending = false;
    bool m_runsHidden = false;
    std::chrono::milliseconds m_beforeOpen { 1000 };
    std::chrono::milliseconds m_afterOpen { 5000 };
};
