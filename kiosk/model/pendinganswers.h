#pragma once

#include <QHash>
#include <QtGlobal>

// The answers a screen has asked for and not yet received (from the reader service, which
// answers later, on the screen's thread). Each request gets a ticket; an answer is taken only
// while its ticket is current: nothing was dropped since (the screen closed), and, for a
// request of a kind where only the latest counts (a page fill, a photo asked for), no later
// one of that kind was asked.
class PendingAnswers
{
public:
    struct Ticket
    {
        quint64 era = 0;
        // -1: every answer of the era counts.
        int kind = -1;
        quint64 number = 0;
    };

    // A request whose answer counts until everything is dropped.
    Ticket ask();
    // A request whose answer counts only while no later one of kind was asked (kind >= 0).
    Ticket askLatest(int kind);
    // Counts the ticket's answer as arrived; true when it is to be taken.
    bool arrive(const Ticket &ticket);
    bool isCurrent(const Ticket &ticket) const;
    // Every answer asked for so far is dropped when it comes.
    void dropAll();
    // Answers of the present era still on their way.
    int waiting() const { return m_waiting; }

private:
    quint64 m_era = 0;
    quint64 m_next = 0;
    QHash<int, quint64> m_latest;
    int m_waiting = 0;
};
