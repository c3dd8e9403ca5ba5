#pragma once

#include "model/schedule.h"

#include <QWidget>

class IniStore;
class QLabel;
class QPushButton;
class QTableWidget;
class TimeMaskEdit;

// The settings window's tab "Расписание звонков": the bell list of the main settings file,
// its start and end fields, and "Добавить", "Удалить", "Сохранить". A deletion and a save go
// to the file at once, each as one whole write. The window places its own CheckBox6 at
// (48, 327) on this tab.
class BellTab : public QWidget
{
    Q_OBJECT
public:
    explicit BellTab(QWidget *parent = nullptr);

    // The settings window's opening: the bell fill from its open store, kept until close().
    void open(IniStore &mainIni);
    void close();

    // The rows as shown.
    QList<BellPair> pairs() const;

    QTableWidget *ListView1 = nullptr;
    QLabel *Label40 = nullptr;
    QLabel *Label41 = nullptr;
    QLabel *Label42 = nullptr;
    QLabel *Label43 = nullptr; // number of the selected pair
    TimeMaskEdit *MaskEdit1 = nullptr; // start
    TimeMaskEdit *MaskEdit2 = nullptr; // end
    QPushButton *SpeedButton6 = nullptr; // "Добавить"
    QPushButton *SpeedButton8 = nullptr; // "Удалить"
    QPushButton *SpeedButton9 = nullptr; // "Сохранить"

    // Handlers.
    void ListView1SelectItem();
    void MaskEdit1KeyUp();
    void MaskEdit2KeyUp();
    void SpeedButton6Click();
    void SpeedButton8Click();
    void SpeedButton9Click();

private:
    void appendRow(const BellPair &pair, const QString &breakText);
    int selectedRow() const;
    void setBreaks();

    IniStore *m_main = nullptr;
};
