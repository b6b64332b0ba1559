// The date and time in the status line, written by every 500 ms tick.

#include "platform/locale/time_settings.h"
#include "platform/toolkit/tstatusbar.h"
#include "status/date_time_line.h"
#include "ui/main_window/tform1.h"

#include <QDateTime>
#include <clocale>

void TForm1::writeDateTimeLine()
{
    const QDateTime now = QDateTime::currentDateTime();
    StatusBar1->SetSimpleText(DateTimeLine(now, regionalTime_));
    // A screen reader is told of the time once a minute, not every second.
    StatusBar1->SetSpokenText(SpokenDateTimeLine(now, regionalTime_));
}

void TForm1::readRegionalTime()
{
    // The user's settings as they stand now, not as they were at start.
    std::setlocale(LC_TIME, "");
    regionalTime_ = readTimeSettings();
}
