#pragma once
// Which clock a query read, in words, for the windows: the chart window's
// header line, and the main window's first clock choice, which names what
// the query really does with the time as entered.

#include <QString>
#include <optional>

#include "velmora/facts.h"
#include "velmora/request.h"

namespace velmora::chart {

// The clock a query's facts were read on, as the text chart's 时钟 line has
// it: "时钟：北京时间（UTC+8）13:00，夏令时，已减1小时，按12:00排", with the
// true solar time after it when there is one. `minute` is the query's
// minute, which the facts do not repeat. Empty for facts without a basis
// (a query that read no clock).
QString ClockText(const Facts& facts, std::optional<int> minute);

// The main window's first clock choice for options that name no clock of
// their own: the time as entered when the query reads the hour as given,
// else the Beijing time it converts the entry on, daylight saving removed.
QString EnteredClockChoice(const QueryOptions& options);

}  // namespace velmora::chart
