/*
 * Formats a local time field by field as zero-padded date and time text; the buffer leaves room
 * for wider values.
 */
#include "history/HistoryTime.h"

#include <cstdio>

namespace navoket {

Text historyTimeText(const LocalTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace navoket
