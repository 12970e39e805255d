#include "app/chart_text.h"

#include <algorithm>

#include "query/script_lists.h"

namespace velmora::chart {

namespace {

// Distinct in hue and in lightness, dark enough to read on white and on the
// window's beige: green, red, brown, amber, blue.
constexpr QRgb kElementColours[kElementCount] = {0x2e7d32, 0xc62828, 0x795548, 0xb07800, 0x1565c0};

// The ages and years of a decade read as a range: 7—16, 1991—2000.
QString Range(const Value& decade, const char* first, const char* last) {
  return QStringLiteral("%1—%2").arg(decade[first].Int()).arg(decade[last].Int());
}

bool HasYears(const Value& decade) { return decade["end_year"].Int() >= decade["start_year"].Int(); }

QString DecadePillar(const Value& decade) {
  const QString pillar = TextOf(decade["pillar"]);
  return pillar.isEmpty() ? QStringLiteral("起运前") : pillar;
}

}  // namespace

QString TextOf(const Value& value) { return QString::fromStdString(value.Text()); }

int ElementOf(QChar character) {
  const Elements& table = StemAndBranchElements();
  if (const std::size_t stem = table.stems.find(character.unicode()); stem != std::u16string::npos)
    return table.stem_elements[stem];
  if (const std::size_t branch = table.branches.find(character.unicode()); branch != std::u16string::npos)
    return table.branch_elements[branch];
  return -1;
}

QString ElementName(int element) {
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
      html += QString(character).toHtmlEscaped();
      continue;
    }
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

QString HeadingText(const Value& facts) {
  const Value& gregorian = facts["gregorian"];
  const Value& lunar = facts["lunar"];
  if (gregorian.Fields().empty() || lunar.Fields().empty()) return {};
  return QStringLiteral("公历 %1年%2月%3日 %4时　农历 %5年%6%7%8 %9时")
      .arg(gregorian["year"].Int())
      .arg(gregorian["month"].Int())
      .arg(gregorian["day"].Int())
      .arg(gregorian["hour"].Int())
      .arg(TextOf(lunar["year_name"]), lunar["leap"].Bool() ? QStringLiteral("闰") : QString(),
           TextOf(lunar["month_name"]), TextOf(lunar["day_name"]), TextOf(lunar["hour_branch"]));
}

QString ConventionText(const QString& convention) {
  if (convention == QLatin1String("solar_terms")) return QStringLiteral("按节气排");
  if (convention == QLatin1String("lunar_months")) return QStringLiteral("按农历月排");
  return {};
}

QString HiddenStemsHtml(const Value& hidden) {
  QStringList lines;
  for (const Value& stem : hidden.Items())
    lines << PillarHtml(TextOf(stem["stem"]), 11) + QStringLiteral(" ") + TextOf(stem["ten_god"]).toHtmlEscaped();
  return lines.join(QStringLiteral("<br>"));
}

QString LuckLine(const Value& luck) {
  if (luck.Fields().empty()) return QString::fromStdU16String(NoLuckLine());
  const Value& span = luck["span"];
  const bool male = luck["gender"].Text() == "male";
  // The start is in China's civil time, as the solar-term table reckons it:
  // Beijing mean time before 1929, UTC+8 from then.
  return QStringLiteral("%1　%2　起运：出生后%3年%4个月%5天%6小时　交运：%7（中国民用时）")
      .arg(male ? QStringLiteral("乾造（男）") : QStringLiteral("坤造（女）"),
           luck["forward"].Bool() ? QStringLiteral("顺排") : QStringLiteral("逆排"))
      .arg(span["years"].Int())
      .arg(span["months"].Int())
      .arg(span["days"].Int())
      .arg(span["hours"].Int())
      .arg(TextOf(luck["start"]));
}

QString DecadeHtml(const Value& decade) {
  const QString pillar = TextOf(decade["pillar"]);
  // Decade 0 has no pillar; its caption takes the pillar's line, at the
  // size of the text below so that the cells keep one height.
  QString html =
      QStringLiteral("<div align=\"center\">") +
      (pillar.isEmpty() ? QStringLiteral("<span style=\"font-size:14pt\">起运前</span>") : PillarHtml(pillar, 14));
  if (HasYears(decade)) {
    html += QStringLiteral("<br>%1<br>%2岁").arg(decade["start_year"].Int()).arg(Range(decade, "start_age", "end_age"));
  }
  return html + QStringLiteral("</div>");
}

QString DecadeAccessibleName(const Value& decade, int index) {
  QString name =
      index == 0 ? DecadePillar(decade) : QStringLiteral("第%1步大运 %2").arg(index).arg(DecadePillar(decade));
  if (HasYears(decade)) {
    name += QStringLiteral(" %1年 %2岁")
                .arg(Range(decade, "start_year", "end_year"), Range(decade, "start_age", "end_age"));
  }
  return name;
}

QString YearsTitle(const Value& decade) {
  const QString pillar = TextOf(decade["pillar"]);
  return QStringLiteral("流年与小运：%1（%2）")
      .arg(pillar.isEmpty() ? QStringLiteral("起运前") : pillar + QStringLiteral("运"),
           HasYears(decade) ? Range(decade, "start_year", "end_year") + QStringLiteral("年") : QStringLiteral("无"));
}

}  // namespace velmora::chart
