#pragma once
// The chart window's texts, made from one query's facts: the heading, the
// decades, the 神煞, and the stems and branches in their element's colour
// with the element's name beside them, so that the colour is never the only
// sign of the element. The texts a result line also holds (the luck line,
// the relations) are drawn by the calendar's text modules
// (query/window_texts.h).

#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "velmora/facts.h"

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
QString HeadingText(const Facts& facts);
// 按节气排 or 按农历月排.
QString ConventionText(PillarConvention convention);

// The hidden stems of a branch, one per line, each with its ten god.
QString HiddenStemsHtml(const std::vector<HiddenStem>& hidden);

// A decade's cell: its pillar (起运前 for decade 0), its first year and its
// ages; the same as plain text for its accessible name.
QString DecadeHtml(const Decade& decade);
QString DecadeAccessibleName(const Decade& decade, int index);
// The caption above a decade's years.
QString YearsTitle(const Decade& decade);

// A pillar's 神煞, one a line; empty for none.
QString ShenshaText(const std::vector<std::string>& names);

// A text of the facts (UTF-8) as a QString.
QString TextOf(const std::string& text);
// Lines of text as a QStringList.
QStringList LinesOf(const std::vector<std::string>& lines);

}  // namespace velmora::chart
