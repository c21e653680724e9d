// Time stamp of a log row: UTC, year.month.day hour:minute:second without
// leading zeros (2015.3.7 9:5:2).
#pragma once

#include <ctime>
#include <string>

namespace logstore {
std::string timeStamp(std::time_t when);
}
