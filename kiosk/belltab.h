#pragma once

#include "components/fileopening.h"
#include "model/schedule.h"

#include <QWidget>

#include <functional>
#include <memory>

class IniSnapshot;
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

    // The settings window's opening: the bell fill from the main settings file at path,
    // whose writes go there until close(). Read through the reader unless the window's
    // opening hands it over read (file); meanwhile the tab says it is loading and takes no
    // input, and a file that does not answer within the bound is shown as such.
    void open(const QString &path, std::shared_ptr<const IniSnapshot> file = nullptr);
    // The window's opening did not get the file in time: the tab says so and saves nothing.
    void openUnreadable(const QString &path);
    void close();

    bool isLoading() const { return m_file.isLoading(); }
    bool isUnreadable() const { return m_file.isUnreadable(); }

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
    void fill(const IniSnapshot &file);
    // As the schedule tab's: false when it failed (told) or the window closed meanwhile; one
    // that did not answer in time is told and counted as done.
    bool write(std::function<bool(IniStore &)> operation);
    void appendRow(const BellPair &pair, const QString &breakText);
    int selectedRow() const;
    void setBreaks();

    FileOpening m_file { this };
};
