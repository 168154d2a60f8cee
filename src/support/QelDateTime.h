#pragma once

#include <ctime>

#include <QDateTime>

// A date-time as days since 1899-12-30 00:00 local time, the fraction being the time of day.
// Project files, logs and comparisons of file times use this form.
using TDateTime = double;

TDateTime DateTimeFromQt(const QDateTime& value);
// An invalid QDateTime for 0 is not returned: 0 is 1899-12-30 00:00.
QDateTime QtFromDateTime(TDateTime value);
TDateTime Now();

// The C library's local time of a moment, in the zone in force (after the last tzset). Busy threads
// ask for the same second over and over: it is worked out once per second and zone on each thread.
bool LocalTimeOf(time_t seconds, struct tm* local);
