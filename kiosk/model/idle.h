#pragma once

#include <QtGlobal>

#include <functional>

// Whole seconds since the last keyboard, mouse or touch input on the desktop.
quint32 IdleSeconds();

namespace Idle {
// Tick arithmetic of IdleSeconds: both counters are unsigned 32-bit milliseconds, so the
// difference wraps correctly when the counter overflows.
constexpr quint32 secondsBetween(quint32 lastInputTick, quint32 nowTick)
{
    return quint32(nowTick - lastInputTick) / 1000u;
}
// Replaces the source of idle milliseconds (the platform's, or a test's).
void setMillisecondsSource(std::function<quint32()> source);
} // namespace Idle
