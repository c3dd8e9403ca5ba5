#pragma once

#include <QString>

#include <functional>
#include <memory>

class IniSnapshot;
class IniStore;
class LoadingCover;
class QWidget;

// An editor's opening of its INI file: read through the reader unless the window's opening
// hands it over read, a LoadingCover over the editor meanwhile (it takes no input), an answer
// for an earlier opening or one that comes after the closing dropped, and a file that did not
// answer within the bound shown as unreadable, so that nothing is saved over it.
class FileOpening
{
public:
    using Fill = std::function<void(std::shared_ptr<const IniSnapshot>)>;

    // editor: what the cover lies over; answers are taken only while it exists.
    explicit FileOpening(QWidget *editor);

    // A new opening of path. file, when handed over, is filled in at once; otherwise fill
    // runs with the reader's answer (the cover taken away first), unless another opening or
    // the closing came first, and a file that did not answer makes the opening unreadable.
    void open(const QString &path, std::shared_ptr<const IniSnapshot> file, const Fill &fill);
    // The window's opening did not get the file in time: the cover says so for good.
    void openUnreadable(const QString &path);
    // The window's closing: an answer still on its way is dropped, the editor takes input.
    void close();

    // The opened file; empty while closed.
    const QString &path() const { return m_path; }
    bool isLoading() const { return m_loading; }
    bool isUnreadable() const { return m_unreadable; }
    // The file is filled in: writes may go to it.
    bool isOpen() const { return !m_path.isEmpty() && !m_loading && !m_unreadable; }
    // Changes at every opening and closing: what an editor kept from an earlier one (a
    // write's answer) is dropped when this no longer matches.
    quint64 generation() const { return m_generation; }

    // Runs operation on the open file off the screen's thread while the editor's window
    // waits for it (the write queue). A write that did not come back in time is told and
    // counts as done; one that failed shows failedText. False when nothing is open, when the
    // operation failed, or when the editor went or another opening came meanwhile.
    bool write(std::function<bool(IniStore &)> operation, const QString &failedText);

private:
    LoadingCover *cover();

    QWidget *m_editor;
    LoadingCover *m_cover = nullptr;
    QString m_path;
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_unreadable = false;
};
