#pragma once

#include "components/captionbutton.h"
#include "components/flowpanel.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <memory>

class DocumentView;
class IniSnapshot;
class QLabel;
class QTimer;

// Schedule viewer: date, clock, bell list and lesson countdown; section buttons, each
// opening a panel of group buttons; a group's schedule document in the embedded browser
// with the previous and next group. Everything that comes from the schedule files is built
// on each showing and destroyed on closing.
class TMyRaspisanie : public QDialog
{
    Q_OBJECT
public:
    using FlowPanel = ::FlowPanel;
    using CaptionButton = ::CaptionButton;

    explicit TMyRaspisanie(QWidget *parent = nullptr);
    ~TMyRaspisanie() override;

    enum class ScreenState { Sections, Groups, Document };
    ScreenState screenState() const;
    // True from a showing until both of its files have answered or run past the reader's
    // bound; meanwhile the clock runs and the screen shows what it has.
    bool isLoading() const { return m_built && (!m_scheduleFile || !m_mainFile); }

    // The bell list and the lesson countdown are shown only where the settings allow it;
    // the caller decides before showing the window.
    void setBellsShown(bool shown);

    // Controls, named as the screen names them.
    QLabel *Panel1 = nullptr; // date
    QLabel *Panel2 = nullptr; // clock
    FlowPanel *FlowPanel2 = nullptr; // bell list
    QLabel *Label1 = nullptr; // lesson countdown
    QPushButton *SpeedButton1 = nullptr; // "Главное меню"
    QPushButton *SpeedButton2 = nullptr; // "Назад"
    QPushButton *Button26 = nullptr; // "ЗАКРЫТЬ"
    FlowPanel *FlowPanel1 = nullptr; // section buttons
    QLabel *LoadingLabel = nullptr; // over the section buttons while their file is on its way
    QLabel *Panel4 = nullptr; // document header
    QPushButton *Button27 = nullptr; // previous group
    QPushButton *Button28 = nullptr; // next group
    QPointer<DocumentView> Chromium1; // document view, only in the Document state

    // The bell table: start texts, end texts, break texts, one line per pair.
    QStringList ListBox1;
    QStringList ListBox2;
    QStringList ListBox3;

    QTimer *Timer1 = nullptr; // clock
    QTimer *Timer2 = nullptr; // countdown
    QTimer *Timer3 = nullptr; // idle return, only while shown

    quint8 CurrentSection = 0;
    int CurrentGroup = 0;
    int GroupCount = 0;
    // The groups are built anew at the next showing (the settings window saved new ones).
    void forgetGroups() { GroupCount = 0; }
    QStringList GroupNameList; // entry k-1 holds group k
    QStringList GroupDocumentList;

    // Built on each showing: section buttons (tag = section), the hidden group panels
    // (tag = section) holding the group buttons (tag = group), the pair panels.
    QList<QPushButton *> sectionButtons() const { return m_sectionButtons; }
    QList<FlowPanel *> groupPanels() const { return m_groupPanels; }
    QList<QFrame *> pairPanels() const { return m_pairPanels; }
    // The group panel of a section, or null.
    FlowPanel *groupPanel(int section) const;

    // Handlers.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Button26Click();
    void Button27Click();
    void Button28Click();
    void MyGroupClick(QPushButton *sender);
    void MyButtonClick(QPushButton *sender);
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void applyFonts();
    void showGroup(int group);
    QFont buttonFont(int extraPoints = 0) const;
    void fitPanels();
    void applyLayout();
    void buildBellList(const QStringList &lines);
    void showSections(std::shared_ptr<const IniSnapshot> file);
    void showBells(std::shared_ptr<const IniSnapshot> file);

    std::shared_ptr<const IniSnapshot> m_scheduleFile;
    std::shared_ptr<const IniSnapshot> m_mainFile;
    QList<QPushButton *> m_sectionButtons;
    QList<FlowPanel *> m_groupPanels;
    QList<QFrame *> m_pairPanels;
    bool m_built = false;
    // Answers of an earlier showing find another number here and are dropped.
    quint64 m_showing = 0;
};
