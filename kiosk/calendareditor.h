#pragma once

#include "components/fileopening.h"
#include "model/calendarwriter.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class EntryTile;
class IniSnapshot;
class IniStore;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The calendar editor that two windows carry: the calendar settings window and the settings
// window's tab "Календарь". It lists the entries of dateini.ini, adds, edits and deletes them,
// previews an entry's tile as the viewer shows it and edits the calendar's look. The two
// variants differ in their places and names, in where the picture of an entry comes from
// (a remembered path, or the tab's picture path field) and in a few small points.
class CalendarEditor : public QWidget
{
    Q_OBJECT
public:
    enum class Variant { SettingsWindow, SettingsTab };

    explicit CalendarEditor(Variant variant, QWidget *parent = nullptr);
    ~CalendarEditor() override;

    Variant variant() const { return m_variant; }

    // The window's showing: fills everything from dateini.ini at path, whose writes go there
    // until close(). The file is read through the reader unless the opening hands it over
    // read (file); meanwhile the editor says it is loading and takes no input, and a file that
    // does not answer within the bound is shown as such and nothing is saved over it.
    void open(const QString &path, std::shared_ptr<const IniSnapshot> file = nullptr);
    // The window's opening did not get the file in time: the editor says so, saves nothing.
    void openUnreadable(const QString &path);
    // The window's closing: a pending entry is written with what the fields hold (a typed text
    // is never dropped), in its turn and without waiting; the operator is told if it did not
    // land.
    void close();

    bool isLoading() const { return m_file.isLoading(); }
    bool isUnreadable() const { return m_file.isUnreadable(); }
    // The preview's picture is being decoded.
    bool isLoadingPicture() const;

    // Controls; their object names are the window's names (DateEdit1 or DateTimePicker1, ...).
    QDateEdit *dateField = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "Добавить"
    QPushButton *SpeedButton2 = nullptr; // "Удалить"
    QPushButton *saveEntryButton = nullptr; // "Сохранить изменения"
    QPushButton *fileButton = nullptr; // "Файл доп. информации"
    QPushButton *SpeedButton5 = nullptr; // "Картинка"
    QPlainTextEdit *RichEdit1 = nullptr;
    QLineEdit *fileField = nullptr;
    QLineEdit *pictureField = nullptr; // the tab only
    EntryTile *AdvMetroTile1 = nullptr;
    std::array<QComboBox *, CalendarWriter::ColourCount> ColorBox {};
    QComboBox *fontNameBox = nullptr;
    QLineEdit *fontSizeField = nullptr;
    QCheckBox *CheckBox12 = nullptr; // Saturday
    QCheckBox *CheckBox22 = nullptr; // Sunday
    QPushButton *saveLookButton = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Myholiday = nullptr;
    QAction *Myevent = nullptr;
    QAction *Myoutput = nullptr;

    // The picture the next commit or save writes (the window's variant).
    QString rememberedPicture() const { return m_rememberedPicture; }
    QString CurrentEntryKey() const { return m_editor.CurrentEntryKey(); }
    // The colour value a picker shows.
    static quint32 pickerColour(const QComboBox *box);

    // Handlers.
    void ListBox1Click();
    void SpeedButton1MouseUp();
    void kindChosen(CalendarEntryKind kind);
    void deleteClick();
    void saveEntryClick();
    void fileClick();
    void pictureClick();
    void AdvMetroTile1Click();
    void colourChange(int picker);
    void fontNameChange();
    void fontSizeEnter();
    void dayOffClick(QCheckBox *box);
    void saveLookClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Written;
    bool isOpen() const { return m_file.isOpen(); }
    void fill(std::shared_ptr<const IniSnapshot> file);
    // One operation on the file, on its write thread after the ones before, waited for with
    // the event loop running; the pending entry and the entries' contents follow what it did.
    // False (and the operator told) when it failed or the editor is not open, or when the
    // window closed meanwhile. One that did not answer in time is told and counted as done,
    // the pending entry then being keyWhenLate: it lands in its turn once the share answers.
    bool write(std::function<bool(CalendarWriter::Editor &, IniStore &)> operation,
               const QString &keyWhenLate);
    static Written commit(const QString &path, CalendarWriter::Editor editor,
                          const CalendarWriter::EntryFields &fields);
    void createControls();
    QLabel *label(const QString &text, QWidget *beside);
    void setPicker(QComboBox *box, quint32 value);
    // The picture that a commit or save writes.
    QString pictureForWrite() const;
    CalendarWriter::EntryFields fields() const;
    int selectedRow() const;
    void applyTileColours();
    // The preview takes the size field's number; a wrong one is refused once per text.
    void applyFontSize(bool report);
    void tellWriteFailed();
    QString chooseFile(const QStringList &filters, const QString &title);

    Variant m_variant;
    FileOpening m_file { this };
    // The file as read at the opening and after each write: what selecting an entry shows.
    std::shared_ptr<const IniSnapshot> m_content;
    CalendarWriter::Editor m_editor;
    QString m_rememberedPicture;
    QString m_lastFile; // the file dialog's last choice
    QString m_refusedSize; // the size text last reported, so a refusal is not repeated
};
