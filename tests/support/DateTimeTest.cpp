/*
 * Day values count whole days since 30 December 1899 plus the day's fraction, so 1 January 1900 at
 * 18:00 gives 2 + 0.75 = 2.75.
 */
#include <gtest/gtest.h>

#include "QelDateTime.h"

TEST(DateTime, DaysSinceEpochInLocalTime) {
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(1899, 12, 29), QTime(0, 0))), -1.0);
}

TEST(DateTime, RoundTripKeepsMilliseconds) {
    const QDateTime t(QDate(2024, 7, 14), QTime(13, 45, 12, 345));
    EXPECT_EQ(QtFromDateTime(DateTimeFromQt(t)), t);
}
