#pragma once

#include <QDateTime>

#include <functional>

// The one source of the current date and time. Tests install their own source.
namespace Clock {
QDateTime now();
// Replaces the source; an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);
} // namespace Clock
