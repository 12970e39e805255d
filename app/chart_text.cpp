#include "app/chart_text.h"

#include <QJsonValue>
#include <algorithm>

namespace velmora::chart {

namespace {

constexpr char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
constexpr char16_t kBranches[] = u"子丑寅卯辰巳午未申酉戌亥";
// The element of each branch, 子 to 亥, as an index into 木火土金水.
constexpr int kBranchElements[12] = {4, 2, 0, 0, 2, 1, 1, 2, 3, 3, 2, 4};
constexpr char16_t kElementNames[] = u"木火土金水";
// Distinct in hue and in lightness, dark enough to read on white and on the
// window's beige: green, red, brown, amber, blue.
constexpr QRgb kElementColours[kElementCount] = {0x2e7d32, 0xc62828, 0x795548, 0xb07800, 0x1565c0};

// The ages and years of a decade read as a range: 7—16, 1991—2000.
QString Range(const QJsonObject& decade, const char* first, const char* last) {
  return QStringLiteral("%1—%2").arg(decade[QLatin1String(first)].toInt()).arg(decade[QLatin1String(last)].toInt());
}

bool HasYears(const QJsonObject& decade) {
  return decade[QLatin1String("end_year")].toInt() >= decade[QLatin1String("start_year")].toInt();
}

QString DecadePillar(const QJsonObject& decade) {
  const QString pillar = decade[QLatin1String("pillar")].toString();
  return pillar.isEmpty() ? QStringLiteral("起运前") : pillar;
}

}  // namespace

int ElementOf(QChar character) {
  const QStringView stems(kStems);
  const QStringView branches(kBranches);
  if (const qsizetype stem = stems.indexOf(character); stem >= 0) return int(stem / 2);
  if (const qsizetype branch = branches.indexOf(character); branch >= 0) return kBranchElements[branch];
  return -1;
}

QString ElementName(int element) { return QString(QChar(kElementNames[element])); }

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
  const auto members = [element](QStringView characters) {
    QString of_element;
    for (const QChar character : characters) {
      if (ElementOf(character) == element) of_element += character;
    }
    return of_element;
  };
  return QStringLiteral("<span style=\"color:%1;font-size:11pt\">%2　%3</span>")
      .arg(ElementColour(element).name(), members(kStems), members(kBranches));
}

QString HeadingText(const QJsonObject& facts) {
  const QJsonObject gregorian = facts[QLatin1String("gregorian")].toObject();
  const QJsonObject lunar = facts[QLatin1String("lunar")].toObject();
  if (gregorian.isEmpty() || lunar.isEmpty()) return {};
  return QStringLiteral("公历 %1年%2月%3日 %4时　农历 %5年%6%7%8 %9时")
      .arg(gregorian[QLatin1String("year")].toInt())
      .arg(gregorian[QLatin1String("month")].toInt())
      .arg(gregorian[QLatin1String("day")].toInt())
      .arg(gregorian[QLatin1String("hour")].toInt())
      .arg(lunar[QLatin1String("year_name")].toString(),
           lunar[QLatin1String("leap")].toBool() ? QStringLiteral("闰") : QString(),
           lunar[QLatin1String("month_name")].toString(), lunar[QLatin1String("day_name")].toString(),
           lunar[QLatin1String("hour_branch")].toString());
}

QString ConventionText(const QString& convention) {
  if (convention == QLatin1String("solar_terms")) return QStringLiteral("按节气排");
  if (convention == QLatin1String("lunar_months")) return QStringLiteral("按农历月排");
  return {};
}

QString HiddenStemsHtml(const QJsonArray& hidden) {
  QStringList lines;
  for (const QJsonValue& stem : hidden) {
    lines << PillarHtml(stem[QLatin1String("stem")].toString(), 11) + QStringLiteral(" ") +
                 stem[QLatin1String("ten_god")].toString().toHtmlEscaped();
  }
  return lines.join(QStringLiteral("<br>"));
}

QString LuckLine(const QJsonValue& luck) {
  if (!luck.isObject()) return QString::fromUtf16(kNoLuckLine);
  const QJsonObject span = luck[QLatin1String("span")].toObject();
  const bool male = luck[QLatin1String("gender")].toString() == QLatin1String("male");
  // The start is in China's civil time, as the solar-term table reckons it:
  // Beijing mean time before 1929, UTC+8 from then.
  return QStringLiteral("%1　%2　起运：出生后%3年%4个月%5天%6小时　交运：%7（中国民用时）")
      .arg(male ? QStringLiteral("乾造（男）") : QStringLiteral("坤造（女）"),
           luck[QLatin1String("forward")].toBool() ? QStringLiteral("顺排") : QStringLiteral("逆排"))
      .arg(span[QLatin1String("years")].toInt())
      .arg(span[QLatin1String("months")].toInt())
      .arg(span[QLatin1String("days")].toInt())
      .arg(span[QLatin1String("hours")].toInt())
      .arg(luck[QLatin1String("start")].toString());
}

QString DecadeHtml(const QJsonObject& decade) {
  const QString pillar = decade[QLatin1String("pillar")].toString();
  // Decade 0 has no pillar; its caption takes the pillar's line, at the
  // size of the text below so that the cells keep one height.
  QString html =
      QStringLiteral("<div align=\"center\">") +
      (pillar.isEmpty() ? QStringLiteral("<span style=\"font-size:14pt\">起运前</span>") : PillarHtml(pillar, 14));
  if (HasYears(decade)) {
    html += QStringLiteral("<br>%1<br>%2岁")
                .arg(decade[QLatin1String("start_year")].toInt())
                .arg(Range(decade, "start_age", "end_age"));
  }
  return html + QStringLiteral("</div>");
}

QString DecadeAccessibleName(const QJsonObject& decade, int index) {
  QString name =
      index == 0 ? DecadePillar(decade) : QStringLiteral("第%1步大运 %2").arg(index).arg(DecadePillar(decade));
  if (HasYears(decade)) {
    name += QStringLiteral(" %1年 %2岁")
                .arg(Range(decade, "start_year", "end_year"), Range(decade, "start_age", "end_age"));
  }
  return name;
}

QString YearsTitle(const QJsonObject& decade) {
  const QString pillar = decade[QLatin1String("pillar")].toString();
  return QStringLiteral("流年与小运：%1（%2）")
      .arg(pillar.isEmpty() ? QStringLiteral("起运前") : pillar + QStringLiteral("运"),
           HasYears(decade) ? Range(decade, "start_year", "end_year") + QStringLiteral("年") : QStringLiteral("无"));
}

}  // namespace velmora::chart
