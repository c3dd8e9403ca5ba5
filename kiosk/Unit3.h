#pragma once

#include "model/generalsettings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class BellTab;
class CalendarEditor;
class IniReader;
class IniStore;
class ScheduleTab;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Settings window: the operator's general settings on its first tab, and the frame whose
// other three tabs hold the calendar, schedule and bell editors. Created once and kept;
// each opening reloads its contents from the files.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // The page control and its four pages; the last three take their editors as children.
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // "Основные настройки"
    QWidget *TabSheet2 = nullptr; // "Календарь"
    QWidget *TabSheet3 = nullptr; // "Расписание занятий"
    QWidget *TabSheet4 = nullptr; // "Расписание звонков"

    // General tab, named as the window names them.
    QLineEdit *Edit22 = nullptr; // current password
    QLineEdit *Edit23 = nullptr; // new password
    QComboBox *ComboBox1 = nullptr; // style name
    QPushButton *Button14 = nullptr; // "Сменить стиль"
    QLineEdit *Edit24 = nullptr; // photo folder
    QPushButton *Button13 = nullptr;
    QLineEdit *Edit48 = nullptr; // video folder
    QPushButton *Button25 = nullptr;
    QLineEdit *Edit52 = nullptr; // scrolling-text file
    QPushButton *Button26 = nullptr;
    QLabel *Label30 = nullptr; // its character count
    QCheckBox *CheckBox5 = nullptr; // unlocks the settings-file row
    QLineEdit *Edit54 = nullptr; // settings file
    QPushButton *Button27 = nullptr;
    QComboBox *ComboBox2 = nullptr; // font name
    QLineEdit *Edit46 = nullptr; // font size
    QCheckBox *CheckBox1 = nullptr; // bold
    QCheckBox *CheckBox2 = nullptr; // italic
    QCheckBox *CheckBox3 = nullptr; // underline
    QLineEdit *Edit2 = nullptr; // captions: site, calendar, photo, schedule, video
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLineEdit *Edit11 = nullptr; // site address
    QLineEdit *Edit47 = nullptr; // site button's font size
    QLineEdit *Edit55 = nullptr; // re-read interval, minutes
    QLineEdit *Edit53 = nullptr; // scrolling speed
    QLineEdit *Edit49 = nullptr; // slide interval, seconds
    QLineEdit *Edit51 = nullptr; // idle time, seconds
    QCheckBox *CheckBox4 = nullptr; // weather
    QComboBox *ComboBox4 = nullptr; // cities
    QLineEdit *Edit1 = nullptr; // city code
    QPushButton *Button12 = nullptr; // "Закрыть"
    QPushButton *Button11 = nullptr; // "Сохранить"
    // The editors on the calendar, schedule and bell pages.
    CalendarEditor *CalendarTab1 = nullptr;
    ScheduleTab *ScheduleTab1 = nullptr;
    BellTab *BellTab1 = nullptr;
    // On the bell tab; stored by the general Save.
    QCheckBox *CheckBox6 = nullptr;

    // The four stores, held from opening to closing and null otherwise. MainSettingsIni is
    // also null while the settings-file location names a folder.
    std::unique_ptr<IniStore> FileSettingIni; // filesetting.ini in the program folder
    std::unique_ptr<IniStore> MainSettingsIni; // the main settings file
    std::unique_ptr<IniStore> ScheduleIni; // raspisanie.ini beside it
    std::unique_ptr<IniStore> CalendarIni; // dateini.ini beside it

    // Bold, italic and underline as the three boxes last set them; empty at program start.
    GeneralSettings::StyleSet StyleCheckSet;

    void FormShow();
    void FormClose();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button25Click();
    void Button26Click();
    void Button27Click();
    void Button14Click();
    void CheckBox5Click();
    void ComboBox4Select(int index);
    void Edit1KeyUp();

signals:
    // Opening, last step: the other tabs fill themselves from the open stores.
    void tabsOpening();
    // Closing, before the stores are released: the other tabs drop what they built.
    void tabsClosing();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Reload { Opening, Close };
    void createControls();
    QWidget *createGeneralTab();
    void loadFields(Reload reload, const IniReader *main);
    static QString readMain(const IniReader *main, const char *section, const char *key,
                            const QString &def);
    void styleBoxToggled(QCheckBox *box, bool checked);
    bool numberFieldsValid();
    QList<GeneralSettings::KeyValue> mainSettingsValues() const;
    void applyToMainScreen(const IniReader &main);
    void changePassword();
    QString pickFolder(const QString &title, const QString &start);

    // Files are read and written off the screen's thread; these wait for the answer (at most
    // the reader's bound) with the event loop running.
    template<typename T, typename Ask>
    std::optional<T> awaitAnswer(Ask ask);
    template<typename T>
    std::optional<T> awaitWrite(const QString &file, std::function<T()> work);
    template<typename T>
    std::optional<T> awaitRead(const QString &key, std::function<T()> work);

    // The files the opening read, for the other tabs; only during the opening.
    std::unique_ptr<GeneralSettings::OpeningFiles> m_openingFiles;
    bool m_open = false;
    // A city code the file did not take has been reported in this opening.
    bool m_cityWarned = false;
};
