#include "components/dialogs.h"

#include "components/dialogframe.h"
#include "model/filereader.h"
#include "model/platform.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

class RealDialogs : public Dialogs
{
public:
    void message(QWidget *owner, const QString &text, const QString &title) override
    {
        // A box of our own rather than QMessageBox: it needs the frame and title line that
        // no window manager draws on the kiosk.
        QDialog box(owner);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setWindowTitle(title);
        box.setWindowModality(Qt::ApplicationModal);
        // Read on a touch screen at arm's length; the OK button is a finger's size.
        QFont font = box.font();
        font.setPixelSize(22);
        box.setFont(font);
        QWidget *client = DialogFrame::install(&box);
        auto *layout = new QVBoxLayout(client);
        layout->setContentsMargins(24, 20, 24, 16);
        layout->setSpacing(16);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto *label = new QLabel(text, client);
        label->setObjectName(QStringLiteral("MessageText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(text.size() > 60);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        auto *ok = new QPushButton(QStringLiteral("OK"), client);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setMinimumSize(160, 56);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignHCenter);
        client->adjustSize();
        box.exec();
    }
    int execModal(QDialog *dialog) override { return dialog->exec(); }
};

RealDialogs realDialogs;
Dialogs *current = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

Dialogs &Dialogs::instance()
{
    return current ? *current : realDialogs;
}

void Dialogs::setInstance(Dialogs *dialogs)
{
    current = dialogs;
}

void showMessage(QWidget *owner, const QString &text, const QString &title)
{
    Dialogs::instance().message(owner, text, title);
}

int showModal(QDialog *dialog)
{
    return Dialogs::instance().execModal(dialog);
}

namespace {

// True when path is a folder; nothing when it did not answer within the reader's bound. The
// event loop runs meanwhile (timers and painting go on); input waits for the answer.
std::optional<bool> isFolderWithinBound(const QString &path)
{
    std::optional<bool> answer;
    QEventLoop loop;
    FileReader::instance().request<bool>(
        QStringLiteral("folder:") + path, [path] { return QFileInfo(path).isDir(); }, &loop,
        [&](std::optional<bool> isFolder) {
            answer = isFolder;
            loop.quit();
        });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

// Icons and type names from what the picker's listing thread has already found. Qt's own
// provider looks each listed file's type up by its content, on the screen's thread, when the
// listing arrives: a share that hung just after it was listed would hold the screen there.
class ListedFileIcons : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return m_style.icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        return m_style.icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("Папка");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл")
                                : QStringLiteral("Файл ") + suffix.toUpper();
    }

private:
    QFileIconProvider m_style;
};

ListedFileIcons &listedFileIcons()
{
    static ListedFileIcons icons;
    return icons;
}

// Qt's picker first goes to the folder a picker showed last (kept for the run, and in the
// user's QtProject settings for the next run) and offers the recent folders and shortcuts
// kept there; it reads each on this thread, and any may lie on a share that has stopped
// answering since. The settings name the folder that has just answered instead.
void forgetEarlierFolders(const QString &answered)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(QStringLiteral("FileDialog"));
    settings.setValue(QStringLiteral("lastVisited"), QUrl::fromLocalFile(answered));
    settings.remove(QStringLiteral("history"));
    settings.remove(QStringLiteral("shortcuts"));
}

// Keeps a put-away picker's model from taking in anything more. Its listing thread hands
// over what it found as queued calls, and the model compares each listed entry with its real
// path on this thread: a picker that went into a share would otherwise, long after it was
// closed, wait on that share once it has stopped answering (seen: the next picker's opening
// held until the share came back). Its timers would ask that thread for more of the share.
class IgnoreListings : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::MetaCall || event->type() == QEvent::Timer;
    }
};

// Qt's picker lists folders on a thread of its own model, and its destruction waits for that
// thread: a picker that listed a share which then stopped answering would hold the screen
// at closing. It is destroyed once the folders it showed answer again, looked at through the
// reader; until then it stays hidden, without an owner, and its model neither takes in
// listings nor watches its folders (a change there would list the share again).
void destroyWhenFoldersAnswer(QFileDialog *dialog)
{
    if (auto *model = dialog->findChild<QFileSystemModel *>()) {
        model->installEventFilter(new IgnoreListings(dialog));
        model->setOption(QFileSystemModel::DontWatchForChanges);
    }
    QStringList folders = dialog->history();
    folders.append(dialog->directory().absolutePath());
    folders.removeDuplicates();
    // The run's memory of the last folder, for the next picker: one that always answers.
    dialog->setDirectory(QDir::rootPath());
    dialog->setParent(nullptr);
    auto listEach = [folders] {
        for (const QString &folder : folders) {
            const QFileInfoList entries =
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            // As the picker's model looks at each: the entry itself, not only its name.
            for (const QFileInfo &entry : entries)
                (void)QFileInfo(entry.absoluteFilePath()).isDir();
        }
        return true;
    };
    const QString key = QStringLiteral("picker:") + folders.join(u'|');
    // Past the bound the request is made again; it joins the one still stuck.
    auto ask = std::make_shared<std::function<void()>>();
    *ask = [dialog, key, listEach, ask] {
        FileReader::instance().request<bool>(key, listEach, dialog,
                                             [dialog, ask](std::optional<bool> answered) {
                                                 if (!answered) {
                                                     (*ask)();
                                                     return;
                                                 }
                                                 *ask = nullptr;
                                                 dialog->deleteLater();
                                             });
    };
    (*ask)();
}

} // namespace

QString pickerFolder(const QString &start, const QString &fallback, bool *answered)
{
    if (answered)
        *answered = true;
    if (start.isEmpty())
        return fallback;
    std::optional<bool> isFolder = isFolderWithinBound(start);
    if (isFolder && *isFolder)
        return QFileInfo(start).absoluteFilePath();
    // A file, or a folder that is not there: its folder.
    const QString folder = QFileInfo(start).absolutePath();
    if (isFolder)
        isFolder = isFolderWithinBound(folder);
    if (!isFolder && answered)
        *answered = false;
    return isFolder.value_or(false) ? folder : fallback;
}

QStringList pickPaths(QWidget *owner, const FilePicker &picker)
{
    const QString fallback = Platform::programFolder();
    bool answered = true;
    const QString folder = pickerFolder(picker.start, fallback, &answered);
    if (!answered)
        showMessage(owner,
                    QStringLiteral("Папка «%1» не отвечает. Выбор открыт в папке программы.")
                        .arg(QDir::toNativeSeparators(picker.start)),
                    picker.title);
    forgetEarlierFolders(folder);
    auto *dialog = new QFileDialog(owner, picker.title, folder);
    dialog->setObjectName(picker.objectName);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&listedFileIcons());
    dialog->setFileMode(picker.mode);
    if (picker.mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!picker.nameFilter.isEmpty())
        dialog->setNameFilter(picker.nameFilter);
    // A file named as the start is selected in its folder, which has just answered.
    const QFileInfo start(picker.start);
    if (!picker.start.isEmpty() && folder != start.absoluteFilePath()
        && folder == start.absolutePath())
        dialog->selectFile(start.absoluteFilePath());
    QStringList chosen;
    if (showModal(dialog) == QDialog::Accepted)
        chosen = dialog->selectedFiles();
    destroyWhenFoldersAnswer(dialog);
    return chosen;
}

void RecordingDialogs::message(QWidget *owner, const QString &text, const QString &title)
{
    messages.append({ text, title, owner });
}

int RecordingDialogs::execModal(QDialog *dialog)
{
    shown.append(dialog);
    if (!onModal)
        return QDialog::Rejected;
    dialog->show();
    const int result = onModal(dialog);
    dialog->hide();
    return result;
}
