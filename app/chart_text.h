#pragma once
// The chart window's texts, made from one query's facts: the heading,
// the luck line, the decades, and the stems and branches in their element's
// colour with the element's name beside them, so that the colour is never
// the only sign of the element.

#include <QColor>
#include <QString>

#include "velmora/value.h"

namespace velmora::chart {

// The five elements in the calendar's order: 木 火 土 金 水.
inline constexpr int kElementCount = 5;

// The element of a heavenly stem or an earthly branch, -1 for any other
// character (from the calendar's table of stems and branches).
int ElementOf(QChar character);
QString ElementName(int element);
QColor ElementColour(int element);

// A pillar text (乙丑, or a single stem 己) as rich text: each stem and branch
// at `point_size` in its element's colour, its element's name small after it
// (乙木丑土). A screen reader reads the same characters.
QString PillarHtml(const QString& pillar, int point_size);

// A legend row: a swatch in the element's colour with its name, and the
// stems and branches of the element in its colour (甲乙　寅卯).
QString LegendHtml(int element);
QString LegendMembersHtml(int element);

// 公历 1985年2月23日 15时　农历 乙丑年正月初四 申时
QString HeadingText(const Value& facts);
// 按节气排 or 按农历月排; empty for anything else.
QString ConventionText(const QString& convention);

// The hidden stems of a branch, one per line, each with its ten god.
QString HiddenStemsHtml(const Value& hidden);

// 乾造（男）　逆排　起运：出生后…　交运：…, or the line that says there is no
// luck without a sex.
QString LuckLine(const Value& luck);

// A decade's cell: its pillar (起运前 for decade 0), its first year and its
// ages; the same as plain text for its accessible name.
QString DecadeHtml(const Value& decade);
QString DecadeAccessibleName(const Value& decade, int index);
// The caption above a decade's years.
QString YearsTitle(const Value& decade);

// A text of the facts as a QString.
QString TextOf(const Value& value);

}  // namespace velmora::chart
