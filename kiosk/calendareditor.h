#pragma once

#include "model/calendarwriter.h"

#include <QWidget>

#include <array>

class EntryTile;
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

    // The window's showing: fills everything from the open file, kept until close().
    void open(IniStore &file);
    // The window's closing: a pending entry is written with what the fields hold (a typed text
    // is never dropped), then the file is released.
    void close();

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
    IniStore *m_file = nullptr;
    CalendarWriter::Editor m_editor;
    QString m_rememberedPicture;
    QString m_lastFile; // the file dialog's last choice
    QString m_refusedSize; // the size text last reported, so a refusal is not repeated
};
