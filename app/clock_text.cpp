#include "app/clock_text.h"

namespace velmora::chart {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// 13:05 for minute 785 of a day; a reading before midnight wraps to the day before.
QString ClockOf(int minutes) {
  minutes = ((minutes % 1440) + 1440) % 1440;
  return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString ClockText(const Facts& facts, std::optional<int> minute) {
  if (!facts.basis) return {};
  const BasisFacts& basis = *facts.basis;
  const std::optional<TrueSolarTimeFacts>& solar = facts.true_solar_time;
  // The time entered on the clock: as the true solar time gives it, else
  // the hour shown with the minute asked.
  const int entered = facts.gregorian.hour * 60 + minute.value_or(0);
  QString line =
      QStringLiteral("时钟：%1（%2）%3")
          .arg(Text(basis.clock_name), Text(basis.utc_offset), solar ? Text(solar->clock_time) : ClockOf(entered));
  if (basis.daylight_saving_removed) {
    const int dst = basis.daylight_saving_minutes;
    line += QStringLiteral("，夏令时，已减%1，按%2排")
                .arg(dst % 60 == 0 ? QStringLiteral("%1小时").arg(dst / 60) : QStringLiteral("%1分钟").arg(dst),
                     ClockOf(entered - dst));
  } else if (solar && solar->repeated_hour) {
    line += QStringLiteral("，夏令时结束时重复的一小时，按标准时间排");
  }
  if (solar) line += QStringLiteral("；真太阳时 %1").arg(Text(solar->time).mid(11));
  return line;
}

QString EnteredClockChoice(const QueryOptions& options) {
  QueryOptions unnamed = options;
  unnamed.clock.reset();
  return ClockRead(unnamed) ? QStringLiteral("所填钟点按北京时间换算（去夏令时）")
                            : QStringLiteral("所填钟点（不换算，不去夏令时）");
}

}  // namespace velmora::chart
