/*
 * Ties an editor to one INI file at a time by means of a counter that each opening and closing
 * raises. open() either fills the editor at once from a snapshot or covers it and asks for one.
 * The reader's answer and a finished write compare the counter they captured with the current one,
 * and go no further when it has moved on. The path and the two flags together decide whether
 * write() may run.
 */
#include "components/fileopening.h"

#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/fileanswer.h"
#include "components/loadingcover.h"
#include "model/filereader.h"
#include "model/writequeue.h"

#include <QPointer>
#include <QWidget>

FileOpening::FileOpening(QWidget *editor) : m_editor(editor)
{ }

// Made at the first opening, when the editor sits in its window: it lies beside it there.
LoadingCover *FileOpening::cover()
{
    if (!m_cover)
        m_cover = new LoadingCover(m_editor);
    return m_cover;
}

void FileOpening::open(const QString &path, std::shared_ptr<const IniSnapshot> file,
                       const Fill &fill)
{
    m_path = path;
    const quint64 generation = ++m_generation;
    m_unreadable = false;
    m_loading = !file;
    if (file) {
        // An earlier opening may have left its cover up.
        cover()->uncover();
        fill(std::move(file));
        return;
    }
    cover()->showLoading(path);
    requestIni(path, m_editor, [this, generation, fill](std::shared_ptr<const IniSnapshot> answer) {
        if (generation != m_generation)
            return;
        if (!answer) {
            // m_path is still the path asked for: another opening or a closing would have moved
            // the counter and returned above.
            openUnreadable(m_path);
            return;
        }
        m_loading = false;
        cover()->uncover();
        fill(std::move(answer));
    });
}

void FileOpening::openUnreadable(const QString &path)
{
    ++m_generation;
    m_loading = false;
    m_unreadable = true;
    m_path = path;
    cover()->showUnreadable(path);
}

void FileOpening::close()
{
    ++m_generation;
    m_loading = false;
    m_unreadable = false;
    if (m_cover)
        m_cover->uncover();
    m_path.clear();
}

bool FileOpening::write(std::function<bool(IniStore &)> operation, const QString &failedText)
{
    if (!isOpen())
        return false;
    // Copied before the wait, as another opening may change both members during it.
    const QString path = m_path;
    const quint64 opening = m_generation;
    // The editor (and this opening with it) may go while its window waits.
    const QPointer<QWidget> editor(m_editor);
    QWidget *window = m_editor->window();
    const std::optional<bool> written =
        FileAnswer::awaitWrite<bool>(window, path, [path, operation = std::move(operation)] {
            IniStore file(path);
            return operation(file);
        });
    // The pointer is tested first, so that m_generation is not read once the editor has taken this
    // object with it.
    if (!editor || opening != m_generation)
        return false;
    if (!written) {
        showMessage(window, WriteQueue::lateText(path));
        return true;
    }
    if (!*written)
        showMessage(window, failedText);
    return *written;
}
