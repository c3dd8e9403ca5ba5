#include "model/idle.h"

namespace {
std::function<quint32()> &source()
{
    static std::function<quint32()> s;
    return s;
}
} // namespace

quint32 IdleSeconds()
{
    // Without a platform source nobody has touched anything since start: never idle.
    return source() ? source()() / 1000u : 0u;
}

void Idle::setMillisecondsSource(std::function<quint32()> s)
{
    source() = std::move(s);
}
