/*
 * Turns one query's facts into the plain and rich texts of the chart window. Element lookups all
 * go through StemAndBranchElements. A character's index in the stem or branch string picks its
 * element index, which in turn picks a colour from kElementColours and a name from the table.
 * PillarHtml builds on these lookups, and the legend and hidden-stem texts build on PillarHtml.
 * The decade texts share HasYears and DecadePillar, so that a decade with no pillar reads 起运前
 * everywhere.
 */
#include "app/chart_text.h"

#include <algorithm>

#include "query/script_lists.h"

namespace velmora::chart {

namespace {

// Distinct in hue and in lightness, dark enough to read on white and on the
// window's beige: green, red, brown, amber, blue.
constexpr QRgb kElementColours[kElementCount] = {0x2e7d32, 0xc62828, 0x795548, 0xb07800, 0x1565c0};

// The ages and years of a decade read as a range: 7—16, 1991—2000.
QString Range(int first, int last) { return QStringLiteral("%1—%2").arg(first).arg(last); }

// A decade with no years has an end year before its start year, and its years and ages are then
// left out.
bool HasYears(const Decade& decade) { return decade.end_year >= decade.start_year; }

QString DecadePillar(const Decade& decade) {
  const QString pillar = TextOf(decade.pillar);
  return pillar.isEmpty() ? QStringLiteral("起运前") : pillar;
}

}  // namespace

QString TextOf(const std::string& text) { return QString::fromStdString(text); }

QStringList LinesOf(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << TextOf(line);
  return list;
}

QString ShenshaText(const std::vector<std::string>& names) { return LinesOf(names).join(u'\n'); }

int ElementOf(QChar character) {
  const Elements& table = StemAndBranchElements();
  // Stems are looked up before branches. A character in neither gives -1.
  if (const std::size_t stem = table.stems.find(character.unicode()); stem != std::u16string::npos)
    return table.stem_elements[stem];
  if (const std::size_t branch = table.branches.find(character.unicode()); branch != std::u16string::npos)
    return table.branch_elements[branch];
  return -1;
}

QString ElementName(int element) {
  // element must be a valid index from ElementOf, not -1.
  return QString::fromStdU16String(StemAndBranchElements().names[std::size_t(element)]);
}

QColor ElementColour(int element) { return QColor::fromRgb(kElementColours[element]); }

QString PillarHtml(const QString& pillar, int point_size) {
  // The element's name at a little over half the character's size reads as
  // a note to it, as practitioners write 乙木 or 丑土.
  const int note_size = std::max(7, point_size * 11 / 20);
  QString html;
  for (const QChar character : pillar) {
    const int element = ElementOf(character);
    if (element < 0) {
      // Characters that are not stems or branches stay uncoloured, HTML-escaped, at the
      // surrounding size.
      html += QString(character).toHtmlEscaped();
      continue;
    }
    // The outer span carries the colour for both the character and its note; the inner spans set
    // their two sizes.
    html += QStringLiteral(
                "<span style=\"color:%1\"><span style=\"font-size:%2pt\">%3</span>"
                "<span style=\"font-size:%4pt\">%5</span></span>")
                .arg(ElementColour(element).name())
                .arg(point_size)
                .arg(character)
                .arg(note_size)
                .arg(ElementName(element));
  }
  return html;
}

QString LegendHtml(int element) {
  return QStringLiteral("<span style=\"color:%1\">■</span> %2")
      .arg(ElementColour(element).name(), ElementName(element));
}

QString LegendMembersHtml(int element) {
  const Elements& table = StemAndBranchElements();
  // Collects, in table order, the characters whose element equals the one asked.
  const auto members = [element](const std::u16string& characters, const std::vector<int>& elements) {
    QString of_element;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (elements[i] == element) of_element += QChar(characters[i]);
    }
    return of_element;
  };
  return QStringLiteral("<span style=\"color:%1;font-size:11pt\">%2　%3</span>")
      .arg(ElementColour(element).name(), members(table.stems, table.stem_elements),
           members(table.branches, table.branch_elements));
}

QString HeadingText(const Facts& facts) {
  const GregorianFacts& gregorian = facts.gregorian;
  const LunarFacts& lunar = facts.lunar;
  // The four numbers fill %1 to %4 one by one; the multi-argument arg then fills %5 to %9 in a
  // single pass.
  return QStringLiteral("公历 %1年%2月%3日 %4时　农历 %5年%6%7%8 %9时")
      .arg(gregorian.year)
      .arg(gregorian.month)
      .arg(gregorian.day)
      .arg(gregorian.hour)
      .arg(TextOf(lunar.year_name), lunar.leap ? QStringLiteral("闰") : QString(), TextOf(lunar.month_name),
           TextOf(lunar.day_name), TextOf(lunar.hour_branch));
}

QString ConventionText(PillarConvention convention) {
  return convention == PillarConvention::kSolarTerms ? QStringLiteral("按节气排") : QStringLiteral("按农历月排");
}

QString HiddenStemsHtml(const std::vector<HiddenStem>& hidden) {
  QStringList lines;
  for (const HiddenStem& stem : hidden)
    lines << PillarHtml(TextOf(stem.stem), 11) + QStringLiteral(" ") + TextOf(stem.ten_god).toHtmlEscaped();
  return lines.join(QStringLiteral("<br>"));
}

QString DecadeHtml(const Decade& decade) {
  const QString pillar = TextOf(decade.pillar);
  // Decade 0 has no pillar; its caption takes the pillar's line, at the
  // size of the text below so that the cells keep one height.
  QString html =
      QStringLiteral("<div align=\"center\">") +
      (pillar.isEmpty() ? QStringLiteral("<span style=\"font-size:14pt\">起运前</span>") : PillarHtml(pillar, 14));
  if (HasYears(decade)) {
    // The cell shows only the start year with the age range. For example start year 1991 and ages
    // 7 to 16 give 1991 and 7—16岁 on separate lines.
    html += QStringLiteral("<br>%1<br>%2岁").arg(decade.start_year).arg(Range(decade.start_age, decade.end_age));
  }
  return html + QStringLiteral("</div>");
}

QString DecadeAccessibleName(const Decade& decade, int index) {
  // Decade 0 has no step number. Any other index reads, for example, 第2步大运 丙寅 1991—2000年 7—16岁.
  QString name =
      index == 0 ? DecadePillar(decade) : QStringLiteral("第%1步大运 %2").arg(index).arg(DecadePillar(decade));
  if (HasYears(decade)) {
    name += QStringLiteral(" %1年 %2岁")
                .arg(Range(decade.start_year, decade.end_year), Range(decade.start_age, decade.end_age));
  }
  return name;
}

QString YearsTitle(const Decade& decade) {
  const QString pillar = TextOf(decade.pillar);
  // A decade with a pillar is captioned as that pillar plus 运; one with no years shows 无 in the
  // brackets.
  return QStringLiteral("流年与小运：%1（%2）")
      .arg(pillar.isEmpty() ? QStringLiteral("起运前") : pillar + QStringLiteral("运"),
           HasYears(decade) ? Range(decade.start_year, decade.end_year) + QStringLiteral("年") : QStringLiteral("无"));
}

}  // namespace velmora::chart
