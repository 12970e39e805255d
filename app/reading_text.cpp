/*
 * Turns the readings' relation and 神煞 values into display lines for the chart window. Each entry
 * point first maps pillar names to their two-character texts: TextsOf gives the chart's four, and
 * the caller adds the decade, annual or monthly pillar. RelationText uses that map to pick each
 * member's character and to label where it stands. Lines and RelationLines collect the lines and
 * put 无 or 四柱之间无 where there are none. RelationLines also moves relations that reach beyond the
 * four pillars under a heading for the running year.
 */
#include "app/reading_text.h"

#include <map>
#include <string>

namespace velmora::chart {
namespace {

QString Text(const Value& value) { return value.IsText() ? QString::fromStdString(value.Text()) : QString(); }

// How a member's pillar is called, by the name the facts give it.
const std::map<std::string, QString>& PillarLabels() {
  static const std::map<std::string, QString> labels = {
      {"year", QStringLiteral("年")},      {"month", QStringLiteral("月")},    {"day", QStringLiteral("日")},
      {"hour", QStringLiteral("时")},      {"decade", QStringLiteral("大运")}, {"annual", QStringLiteral("流年")},
      {"monthly", QStringLiteral("流月")}, {"daily", QStringLiteral("流日")}};
  return labels;
}

// The pillars' texts by name: the chart's four, then those given.
std::map<std::string, QString> TextsOf(const Value& chart) {
  std::map<std::string, QString> texts;
  const char* four[] = {"year", "month", "day", "hour"};
  // The pillars array is read in the order year, month, day, hour, and a pillar that is not text
  // gives an empty string.
  for (int i = 0; i < 4; ++i) texts[four[i]] = Text(chart["pillars"][i]["pillar"]);
  return texts;
}

// One relation: 乙庚五合（金）　年干·时干; `theirs` is set false when it
// holds a pillar beyond the chart's four.
QString RelationText(const Value& relation, std::map<std::string, QString>& texts, bool& theirs) {
  QString characters, where;
  theirs = true;
  for (const Value& member : relation["members"].Items()) {
    const std::string pillar = member["pillar"].Text();
    const bool stem = member["part"].Text() == "stem";
    // A pillar's text is its stem then its branch, so a stem takes character 0 and a branch
    // character 1. operator[] adds an empty text for a pillar name the map lacks, so that member
    // adds no character.
    characters += texts[pillar].mid(stem ? 0 : 1, 1);
    const auto label = PillarLabels().find(pillar);
    if (!where.isEmpty()) where += u'·';
    where += (label == PillarLabels().end() ? QString() : label->second) + (stem ? u'干' : u'支');
    theirs = theirs && (pillar == "year" || pillar == "month" || pillar == "day" || pillar == "hour");
  }
  const QString element = Text(relation["element"]);
  return characters + Text(relation["type"]) + (element.isEmpty() ? QString() : QStringLiteral("（%1）").arg(element)) +
         u'　' + where;
}

QStringList Lines(const Value& relations, std::map<std::string, QString>& texts) {
  QStringList lines;
  bool theirs = true;
  // theirs is set but not read here, so relations within and beyond the four pillars are listed
  // together.
  for (const Value& relation : relations.Items()) lines << RelationText(relation, texts, theirs);
  if (lines.isEmpty()) lines << QStringLiteral("无");
  return lines;
}

}  // namespace

QStringList FlowRelationLines(const Value& chart, const Value& flow) {
  std::map<std::string, QString> texts = TextsOf(chart);
  texts["decade"] = Text(flow["decade"]);
  texts["annual"] = Text(flow["pillar"]);
  // The month is counted from 1, so month 3 reads months[2].
  if (flow["month"].IsNumber()) texts["monthly"] = Text(flow["months"][flow["month"].Int() - 1]["pillar"]);
  return Lines(flow["relations"], texts);
}

QStringList MonthRelationLines(const Value& chart, const Value& month) {
  std::map<std::string, QString> texts = TextsOf(chart);
  texts["monthly"] = Text(month["pillar"]);
  return Lines(month["relations"], texts);
}

QString ShenshaText(const Value& names) {
  QStringList lines;
  for (const Value& name : names.Items()) lines << Text(name);
  return lines.join(u'\n');
}

QStringList RelationLines(const Value& chart) {
  std::map<std::string, QString> texts = TextsOf(chart);
  const Value& running = chart["running"];
  texts["decade"] = Text(running["decade"]);
  texts["annual"] = Text(running["annual"]);
  QStringList within, against;
  for (const Value& relation : chart["relations"].Items()) {
    bool theirs = true;
    const QString line = RelationText(relation, texts, theirs);
    (theirs ? within : against) << line;
  }
  QStringList lines = within;
  if (lines.isEmpty()) lines << QStringLiteral("四柱之间无");
  // Without a running object, the relations against pillars beyond the four are dropped.
  if (running.IsObject()) {
    QString heading = QStringLiteral("%1年").arg(running["year"].Int());
    if (!texts["decade"].isEmpty()) heading += QStringLiteral("　大运") + texts["decade"];
    heading += QStringLiteral("　流年") + texts["annual"] + u'：';
    lines << heading;
    if (against.isEmpty()) against << QStringLiteral("无");
    lines << against;
  }
  return lines;
}

}  // namespace velmora::chart
