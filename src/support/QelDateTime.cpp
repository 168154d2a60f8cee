#include "QelDateTime.h"

#include <cmath>

namespace {
const QDateTime& Epoch() {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
    return epoch;
}
constexpr double MsPerDay = 86400000.0;

// tzset replaces the names and the offset: a cached local time is only good while they stand.
struct TZoneKey {
    long Offset;
    int Daylight;
    const char* Names[2];
    bool operator==(const TZoneKey&) const = default;
};

TZoneKey ZoneInForce() { return {::timezone, ::daylight, {::tzname[0], ::tzname[1]}}; }
} // namespace

// Local calendar days and wall-clock time, so that a daylight-saving change does not shift the value.
TDateTime DateTimeFromQt(const QDateTime& value) {
    const QDateTime local = value.toLocalTime();
    const double days = Epoch().date().daysTo(local.date());
    return days + local.time().msecsSinceStartOfDay() / MsPerDay;
}

QDateTime QtFromDateTime(TDateTime value) {
    const double whole = std::floor(value);
    const qint64 ms = std::llround((value - whole) * MsPerDay);
    const QDate date = Epoch().date().addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).addMSecs(ms);
}

TDateTime Now() { return DateTimeFromQt(QDateTime::currentDateTime()); }

bool LocalTimeOf(time_t seconds, struct tm* local) {
    thread_local bool known = false;
    thread_local time_t lastSeconds = 0;
    thread_local TZoneKey lastZone{};
    thread_local struct tm lastLocal {};
    if (!known || seconds != lastSeconds || ZoneInForce() != lastZone) {
        known = ::localtime_r(&seconds, &lastLocal) != nullptr;
        if (!known)
            return false;
        lastSeconds = seconds;
        lastZone = ZoneInForce();
    }
    *local = lastLocal;
    return true;
}
