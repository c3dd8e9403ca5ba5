/*
 * Judges a late answer by comparing the era and number stamped on its ticket with the present
 * ones, so no list of open requests has to be kept.
 */
#include "model/pendinganswers.h"

PendingAnswers::Ticket PendingAnswers::ask()
{
    ++m_waiting;
    return { m_era, -1, ++m_next };
}

PendingAnswers::Ticket PendingAnswers::askLatest(int kind)
{
    Q_ASSERT(kind >= 0);
    ++m_waiting;
    const quint64 number = ++m_next;
    m_latest.insert(kind, number);
    return { m_era, kind, number };
}

bool PendingAnswers::arrive(const Ticket &ticket)
{
    // Answers of a dropped era were no longer counted.
    if (ticket.era != m_era)
        return false;
    if (m_waiting > 0)
        --m_waiting;
    return isCurrent(ticket);
}

bool PendingAnswers::isCurrent(const Ticket &ticket) const
{
    if (ticket.era != m_era)
        return false;
    return ticket.kind < 0 || m_latest.value(ticket.kind) == ticket.number;
}

void PendingAnswers::dropAll()
{
    // Raising the era outdates every ticket already handed out, which is why the counters can be
    // cleared at once.
    ++m_era;
    m_latest.clear();
    m_waiting = 0;
}
