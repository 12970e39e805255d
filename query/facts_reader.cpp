// The one reader of the facts value: every key of docs/json.md that a
// front end uses is named here and nowhere else in C++.

#include <string_view>

#include "velmora/facts.h"

namespace velmora {
namespace {

// Named searches these tables in order, so a value left out of a table can never be read from the
// facts, whatever name it has.
constexpr Clock kClocks[] = {Clock::kBeijing, Clock::kUtc8, Clock::kXinjiang, Clock::kLocal, Clock::kSolar};
constexpr PillarConvention kConventions[] = {PillarConvention::kLunarMonths, PillarConvention::kSolarTerms};
constexpr ZiConvention kZis[] = {ZiConvention::kAt23, ZiConvention::kSplit};
constexpr Sex kSexes[] = {Sex::kMale, Sex::kFemale};
constexpr LuckReckoning kReckonings[] = {LuckReckoning::kMinutes, LuckReckoning::kWholeMinutes, LuckReckoning::kChina95,
                                         LuckReckoning::kShichen};
constexpr LuckMonthEnd kMonthEnds[] = {LuckMonthEnd::kClamp, LuckMonthEnd::kRoll};
constexpr WuweiElement kWuweiElements[] = {WuweiElement::kEarth, WuweiElement::kFire};

// Every calendar but kLunar is named "gregorian".
std::string_view NameOf(InputCalendar calendar) { return calendar == InputCalendar::kLunar ? "lunar" : "gregorian"; }
constexpr InputCalendar kCalendars[] = {InputCalendar::kGregorian, InputCalendar::kLunar};

// The names the facts give a relation's pillars, in the order of PillarRole.
std::string_view NameOf(PillarRole role) {
  // Indexed by the enum's value, so PillarRole must run 0 to 7 in exactly this order; kDecade, for
  // one, must be 4.
  constexpr std::string_view kNames[] = {"year", "month", "day", "hour", "decade", "annual", "monthly", "daily"};
  return kNames[int(role)];
}
constexpr PillarRole kRoles[] = {PillarRole::kYear,   PillarRole::kMonth,  PillarRole::kDay,     PillarRole::kHour,
                                 PillarRole::kDecade, PillarRole::kAnnual, PillarRole::kMonthly, PillarRole::kDaily};
// Every part but kStem is named "branch".
std::string_view NameOf(PillarPart part) { return part == PillarPart::kStem ? "stem" : "branch"; }
constexpr PillarPart kParts[] = {PillarPart::kStem, PillarPart::kBranch};

// A value at a path in the facts, read with the kind each key must have.
// The path is written out only for an error, so reading costs no text.
class Node {
 public:
  // A Node keeps a reference to the value and its children point at their parent Node, so the
  // Value and every parent node must outlive the nodes made from them.
  explicit Node(const Value& value) : value_(value) {}

  // The member `key`, which must be there.
  Node operator[](std::string_view key) const {
    const Value* member = Find(key);
    // The error names the full path; a missing "stem" under the node at "pillars.year" is reported
    // as "pillars.year.stem".
    if (!member) throw FactsError(PathTo(key), "the facts have no key " + PathTo(key));
    return Node(*member, this, key);
  }
  // This value unless it is null.
  std::optional<Node> Optional() const {
    // operator[] returns a node for a member that is present but null, and that node then fails
    // any kind check; the Optional forms let a null through as nothing.
    if (value_.IsNull()) return std::nullopt;
    return *this;
  }
  // The member `key` unless it is missing or null.
  std::optional<Node> Optional(std::string_view key) const {
    const Value* member = Find(key);
    if (!member || member->IsNull()) return std::nullopt;
    return Node(*member, this, key);
  }

  // Each reader checks the kind first, so a wrong kind throws with this node's path, such as "the
  // facts' chart.luck.forward is not true or false".
  const std::string& Text() const { return Expect(value_.IsText(), "a text").Text(); }
  bool Bool() const { return Expect(value_.IsBool(), "true or false").Bool(); }
  double Number() const { return Expect(value_.IsNumber(), "a number").Number(); }
  // Any number is accepted; how a fractional one becomes an int is Value::Int's choice.
  int Int() const { return Expect(value_.IsNumber(), "a number").Int(); }
  // Null gives nothing; any other value must be text or it throws.
  std::optional<std::string> TextOrNull() const {
    if (value_.IsNull()) return std::nullopt;
    return Text();
  }

  // Each element of a list, read by `read`.
  template <typename Read>
  auto List(Read read) const -> std::vector<decltype(read(std::declval<Node>()))> {
    const Value::List& items = Expect(value_.IsList(), "a list").Items();
    std::vector<decltype(read(std::declval<Node>()))> out;
    out.reserve(items.size());
    // Each element's node carries its index, so an error inside it reads like
    // "chart.luck.decades[2].years".
    for (std::size_t i = 0; i < items.size(); ++i) out.push_back(read(Node(items[i], this, i)));
    return out;
  }
  // A list of exactly N elements.
  template <std::size_t N, typename Read>
  auto Array(Read read) const -> std::array<decltype(read(std::declval<Node>())), N> {
    // The kind and the length are checked together, so a list of 3 where 4 are needed is reported
    // as "is not a list of 4".
    const Value::List& items = Expect(value_.IsList() && value_.size() == N, "a list of " + std::to_string(N)).Items();
    // The array is default-constructed and then assigned, so the element type must be
    // default-constructible.
    std::array<decltype(read(std::declval<Node>())), N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = read(Node(items[i], this, i));
    return out;
  }
  std::vector<std::string> Texts() const {
    return List([](const Node& n) { return n.Text(); });
  }

  // A name the facts give a choice: the choice whose NameOf is the text.
  template <typename Choice, std::size_t N>
  Choice Named(const Choice (&choices)[N]) const {
    const std::string& name = Text();
    for (const Choice choice : choices) {
      if (NameOf(choice) == name) return choice;
    }
    // The unknown name is put in the message next to the path, so the caller sees what was read.
    throw FactsError(Path(), "the facts' " + Path() + " names no known choice: " + name);
  }

  // Built from the root down: the root's path is empty, a keyed child of the root is the bare key,
  // a deeper keyed child adds ".key" and an indexed child adds "[i]"; root, "flow", "months",
  // element 1, "pillar" gives "flow.months[1].pillar".
  std::string Path() const {
    if (!parent_) return {};
    std::string path = parent_->Path();
    if (index_ != kNoIndex) return path + "[" + std::to_string(index_) + "]";
    return path.empty() ? std::string(key_) : path + "." + std::string(key_);
  }

 private:
  // The marker for a node reached by key; an element's index never reaches the largest size_t.
  static constexpr std::size_t kNoIndex = std::size_t(-1);
  Node(const Value& value, const Node* parent, std::string_view key) : value_(value), parent_(parent), key_(key) {}
  Node(const Value& value, const Node* parent, std::size_t index) : value_(value), parent_(parent), index_(index) {}

  const Value* Find(std::string_view key) const {
    // Fields are searched in order, so with a duplicated key the first one wins; a value that is
    // not an object throws at this node's path.
    for (const auto& [name, member] : Expect(value_.IsObject(), "an object").Fields()) {
      if (name == key) return &member;
    }
    return nullptr;
  }
  // Names a missing member's path without making a node for it.
  std::string PathTo(std::string_view key) const {
    const std::string path = Path();
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }
  const Value& Expect(bool is, const std::string& kind) const {
    if (!is) throw FactsError(Path(), "the facts' " + Path() + " is not " + kind);
    return value_;
  }

  const Value& value_;
  const Node* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = kNoIndex;
};

Relation ReadRelation(const Node& n) {
  Relation relation;
  relation.type = n["type"].Text();
  // The element key must be there but may be null.
  relation.element = n["element"].TextOrNull();
  relation.members = n["members"].List([](const Node& m) {
    // Each member's pillar and part are names resolved through kRoles and kParts; any other name
    // throws.
    return RelationMember{m["pillar"].Named(kRoles), m["part"].Named(kParts)};
  });
  return relation;
}

std::vector<Relation> ReadRelations(const Node& n) { return n.List(ReadRelation); }

Pillar ReadPillar(const Node& n) {
  // A braced list is evaluated left to right, so keys are read, and a first missing one reported,
  // in this order, which must also be the order of Pillar's members.
  return {n["stem"].Text(),           n["branch"].Text(),         n["stem_element"].Text(),
          n["branch_element"].Text(), n["stem_direction"].Text(), n["branch_direction"].Text()};
}

ChartPillar ReadChartPillar(const Node& n) {
  ChartPillar pillar;
  pillar.pillar = n["pillar"].Text();
  pillar.ten_god = n["ten_god"].Text();
  pillar.hidden = n["hidden"].List([](const Node& h) { return HiddenStem{h["stem"].Text(), h["ten_god"].Text()}; });
  pillar.nayin = n["nayin"].Text();
  pillar.growth = n["growth"].Text();
  pillar.self_growth = n["self_growth"].Text();
  // The facts' key "void" fills void_branches.
  pillar.void_branches = n["void"].Text();
  // A missing or null list leaves shensha as it was default-constructed.
  if (const auto shensha = n.Optional("shensha")) pillar.shensha = shensha->Texts();
  return pillar;
}

Decade ReadDecade(const Node& n) {
  Decade decade;
  decade.pillar = n["pillar"].Text();
  decade.start_year = n["start_year"].Int();
  decade.end_year = n["end_year"].Int();
  decade.start_age = n["start_age"].Int();
  decade.end_age = n["end_age"].Int();
  decade.years = n["years"].List([](const Node& y) {
    return LuckYear{y["year"].Int(), y["age"].Int(), y["pillar"].Text(), y["minor"].Text()};
  });
  return decade;
}

Luck ReadLuck(const Node& n) {
  Luck luck;
  luck.gender = n["gender"].Named(kSexes);
  luck.forward = n["forward"].Bool();
  const Node span = n["span"];
  // Read in braced order, so a missing years is reported before a missing months.
  luck.span = {span["years"].Int(), span["months"].Int(), span["days"].Int(), span["hours"].Int()};
  luck.start = n["start"].Text();
  luck.decades = n["decades"].List(ReadDecade);
  return luck;
}

Chart ReadChart(const Node& n) {
  Chart chart;
  chart.convention = n["convention"].Named(kConventions);
  // Exactly kFourPillars pillars, else it throws.
  chart.pillars = n["pillars"].Array<kFourPillars>(ReadChartPillar);
  chart.fetal_origin = n["fetal_origin"].Text();
  chart.fetal_breath = n["fetal_breath"].Text();
  chart.life_palace = n["life_palace"].Text();
  chart.body_palace = n["body_palace"].Text();
  // The luck key must be present, even if it is null; running, relations and shensha_set below may
  // be missing altogether.
  if (const auto luck = n["luck"].Optional(); luck) chart.luck = ReadLuck(*luck);
  const Node ruling = n["ruling_stem"];
  chart.ruling_stem = {ruling["stem"].Text(), ruling["element"].Text(), ruling["day"].Int()};
  chart.uncertain = n["uncertain"].Array<kFourPillars>([](const Node& u) { return u.Bool(); });
  chart.near = n["near"].List([](const Node& c) {
    return PillarChange{c["time"].Text(), c["before"].Texts(), c["pillars"].Texts()};
  });
  if (const auto running = n.Optional("running")) {
    // The decade key must be there but may be null; year and annual must have values.
    chart.running =
        RunningYear{(*running)["year"].Int(), (*running)["decade"].TextOrNull(), (*running)["annual"].Text()};
  }
  if (const auto relations = n.Optional("relations")) chart.relations = ReadRelations(*relations);
  if (const auto set = n.Optional("shensha_set")) chart.shensha_set = set->Text();
  return chart;
}

BasisFacts ReadBasis(const Node& n) {
  BasisFacts basis;
  basis.clock = n["clock"].Named(kClocks);
  basis.clock_name = n["clock_name"].Text();
  basis.utc_offset = n["utc_offset"].Text();
  basis.utc_offset_seconds = n["utc_offset_seconds"].Int();
  basis.daylight_saving_removed = n["daylight_saving_removed"].Bool();
  basis.daylight_saving_minutes = n["daylight_saving_minutes"].Int();
  // Read as a full number, keeping any fraction; missing or null leaves the correction unset.
  if (const auto correction = n.Optional("true_solar_correction")) basis.true_solar_correction = correction->Number();
  const Node jie = n["jie"];
  // Both neighbouring terms must be objects with a term and a time; a missing one is reported as,
  // say, "basis.jie.after".
  basis.jie_before = {jie["before"]["term"].Text(), jie["before"]["time"].Text()};
  basis.jie_after = {jie["after"]["term"].Text(), jie["after"]["time"].Text()};
  const Node c = n["conventions"];
  basis.conventions.calendar = c["calendar"].Named(kCalendars);
  basis.conventions.pillars = c["pillars"].Named(kConventions);
  basis.conventions.zi = c["zi"].Named(kZis);
  basis.conventions.clock = c["clock"].Named(kClocks);
  basis.conventions.luck = c["luck"].Named(kReckonings);
  // Shensha, relations and wuwei are optional within the conventions; every other convention must
  // be present and named.
  if (const auto set = c.Optional("shensha")) basis.conventions.shensha = set->Text();
  basis.conventions.luck_month_end = c["luck_month_end"].Named(kMonthEnds);
  basis.conventions.luck_decades = c["luck_decades"].Int();
  if (const auto set = c.Optional("relations")) basis.conventions.relations = set->Text();
  // The only names accepted are those of kWuweiElements, earth and fire.
  if (const auto element = c.Optional("wuwei")) basis.conventions.wuwei = element->Named(kWuweiElements);
  return basis;
}

FlowFacts ReadFlow(const Node& n) {
  FlowFacts flow;
  flow.year = n["year"].Int();
  flow.pillar = n["pillar"].Text();
  flow.decade = n["decade"].TextOrNull();
  // A chosen month is optional, but the months list must be there either way.
  if (const auto month = n.Optional("month")) flow.month = month->Int();
  flow.months = n["months"].List([](const Node& m) {
    return FlowMonthFacts{m["month"].Int(), m["pillar"].Text(), m["from"].Text(), m["to"].Text(),
                          ReadRelations(m["relations"])};
  });
  if (const auto days = n.Optional("days")) {
    flow.days = days->List([](const Node& d) { return FlowDay{d["date"].Text(), d["pillar"].Text()}; });
  }
  if (const auto day = n.Optional("day")) {
    // When a day is chosen, the date, daily pillar and hours are read from the flow object itself,
    // not from the day value, so they must be present then.
    flow.day =
        FlowChosenDay{day->Int(), n["date"].Text(), n["daily"].Text(), n["hours"].List([](const Node& h) {
                        return FlowHour{h["branch"].Text(), h["pillar"].Text(), h["from"].Text(), h["to"].Text()};
                      })};
  }
  // The flow's own relations list is required.
  flow.relations = ReadRelations(n["relations"]);
  return flow;
}

AlmanacGod ReadGod(const Node& n) { return {n["name"].Text(), n["kind"].Text()}; }

AlmanacClash ReadClash(const Node& n) { return {n["animal"].Text(), n["pillar"].Text(), n["sha"].Text()}; }

AlmanacItems ReadAlmanacItems(const Node& n) {
  AlmanacItems items;
  items.duty = n["duty"].Text();
  items.day_god = ReadGod(n["day_god"]);
  items.hours = n["hours"].List([](const Node& h) {
    // ReadGod and ReadClash are used both for the day as a whole and for each hour.
    return AlmanacHour{h["branch"].Text(),    h["pillar"].Text(), ReadGod(h["god"]),
                       ReadClash(h["clash"]), h["good"].Texts(),  h["bad"].Texts()};
  });
  const Node m = n["mansion"];
  items.mansion = {m["name"].Text(), m["seven"].Text(), m["animal"].Text(), m["luck"].Text()};
  const Node star = n["nine_star"];
  items.nine_star = {star["year"].Text(), star["month"].Text(), star["day"].Text()};
  items.pengzu = n["pengzu"].Texts();
  items.clash = ReadClash(n["clash"]);
  items.fetus = n["fetus"].Text();
  const Node d = n["directions"];
  items.directions = {d["joy"].Text(), d["fortune"].Text(), d["wealth"].Text(), d["yang_noble"].Text(),
                      d["yin_noble"].Text()};
  const Node p = n["phenology"];
  items.phenology = {p["name"].Text(), p["term"].Text(), p["pentad"].Text()};
  const Node moon = n["moon"];
  // The moon's events may be an empty list but must be present.
  items.moon = {moon["phase"].Text(), moon["events"].List([](const Node& e) {
                  return AlmanacMoonEvent{e["name"].Text(), e["time"].Text()};
                })};
  const Node season = n["season"];
  // Each season mark must be present and may be null.
  items.season = {season["nine"].TextOrNull(), season["dog"].TextOrNull(), season["plum"].TextOrNull()};
  items.festivals = n["festivals"].List([](const Node& f) {
    // A festival's time is optional and stays empty when missing or null.
    AlmanacFestival festival{f["name"].Text(), f["kind"].Text(), std::nullopt};
    if (const auto time = f.Optional("time")) festival.time = time->Text();
    return festival;
  });
  items.good = n["good"].Texts();
  items.bad = n["bad"].Texts();
  // The good and bad gods are nested under one "gods" object.
  items.good_gods = n["gods"]["good"].Texts();
  items.bad_gods = n["gods"]["bad"].Texts();
  items.set = n["set"].Text();
  items.uncertain = n["uncertain"].Bool();
  items.uncertain_reason = n["uncertain_reason"].TextOrNull();
  return items;
}

AlmanacDay ReadAlmanacDay(const Node& n) {
  AlmanacDay day;
  const Node g = n["gregorian"];
  day.year = g["year"].Int();
  day.month = g["month"].Int();
  day.day = g["day"].Int();
  day.weekday = g["weekday"].Text();
  const Node l = n["lunar"];
  // Unlike the top-level lunar date, a day's lunar date has no hour branch.
  day.lunar = {l["year_name"].Text(), l["month"].Int(), l["month_name"].Text(),
               l["leap"].Bool(),      l["day"].Int(),   l["day_name"].Text()};
  const Node p = n["pillars"];
  day.year_pillar = p["year"].Text();
  day.month_pillar = p["month"].Text();
  day.day_pillar = p["day"].Text();
  day.almanac = ReadAlmanacItems(n["almanac"]);
  // The set, fortune and wealth of a day come from its basis object.
  const Node b = n["basis"];
  day.set = b["set"].Text();
  day.fortune = b["fortune"].Text();
  day.wealth = b["wealth"].Text();
  return day;
}

}  // namespace

// The path is kept apart from the message, so the failed key can be read without parsing the text.
FactsError::FactsError(std::string key, const std::string& what) : std::runtime_error(what), key_(std::move(key)) {}

// Any missing or wrongly kinded required key anywhere throws, so a Facts is returned only when
// every required field was read.
Facts ReadFacts(const Value& value) {
  const Node n(value);
  Facts facts;
  const Node g = n["gregorian"];
  facts.gregorian = {g["year"].Int(), g["month"].Int(), g["day"].Int(), g["weekday"].Text(), g["hour"].Int()};
  const Node l = n["lunar"];
  facts.lunar = {l["year_name"].Text(), l["month"].Int(),     l["month_name"].Text(), l["leap"].Bool(),
                 l["day"].Int(),        l["day_name"].Text(), l["hour_branch"].Text()};
  const Node s = n["spring_festival"];
  facts.spring_festival = {s["month"].Int(), s["day"].Int(), s["year_before"].Text(), s["year_after"].Text()};
  const Node p = n["pillars"];
  facts.pillars = {ReadPillar(p["year"]), ReadPillar(p["month"]), ReadPillar(p["day"]), ReadPillar(p["hour"])};
  facts.absent_elements = n["absent_elements"].Texts();
  facts.zodiac = n["zodiac"].Text();
  facts.convention = n["convention"].Named(kConventions);
  // solar_term and true_solar_time must be present but may be null, whereas chart, uncertainty,
  // basis, relations, shensha and flow may be missing.
  if (const auto term = n["solar_term"].Optional()) {
    // The neighbouring terms start empty and are set below only when present and not null.
    SolarTermFacts solar_term{(*term)["term"].Text(), (*term)["time"].Text(), (*term)["ambiguous"].Bool(), {}, {}};
    if (const auto before = term->Optional("before")) solar_term.before = before->Text();
    if (const auto after = term->Optional("after")) solar_term.after = after->Text();
    facts.solar_term = std::move(solar_term);
  }
  if (const auto t = n["true_solar_time"].Optional()) {
    facts.true_solar_time =
        TrueSolarTimeFacts{(*t)["place"].Text(),      (*t)["longitude"].Number(),     (*t)["clock"].Named(kClocks),
                           (*t)["clock_time"].Text(), (*t)["daylight_saving"].Bool(), (*t)["repeated_hour"].Bool(),
                           (*t)["time"].Text()};
  }
  if (const auto chart = n.Optional("chart")) facts.chart = ReadChart(*chart);
  if (const auto u = n.Optional("uncertainty")) {
    // The minutes and the changes list are both required once uncertainty is present.
    facts.uncertainty = UncertaintyFacts{(*u)["minutes"].Int(), (*u)["changes"].List([](const Node& c) {
                                           return UncertainChange{c["time"].Text(), c["pillars"].Texts()};
                                         })};
  }
  if (const auto basis = n.Optional("basis")) facts.basis = ReadBasis(*basis);
  if (const auto relations = n.Optional("relations")) facts.relations = ReadRelations(*relations);
  if (const auto shensha = n.Optional("shensha")) {
    facts.shensha = ShenshaFacts{(*shensha)["set"].Text(),
                                 (*shensha)["pillars"].Array<kFourPillars>([](const Node& p) { return p.Texts(); })};
  }
  if (const auto flow = n.Optional("flow")) facts.flow = ReadFlow(*flow);
  return facts;
}

FindFacts ReadFindFacts(const Value& value) {
  const Node n(value);
  FindFacts facts;
  facts.intervals = n["intervals"].List([](const Node& i) {
    // Each interval's terms may be null, while both reasons and the length in seconds must have
    // values.
    return FoundInterval{i["from"].Text(),
                         i["to"].Text(),
                         i["from_reason"].Text(),
                         i["to_reason"].Text(),
                         i["from_term"].TextOrNull(),
                         i["to_term"].TextOrNull(),
                         i["seconds"].Number()};
  });
  // Must be present, null when nothing was refused.
  facts.refused = n["refused"].TextOrNull();
  return facts;
}

std::vector<AlmanacDay> ReadAlmanacDays(const Value& value) {
  // A null value means no days; any other value must be a list of day objects.
  if (value.IsNull()) return {};
  return Node(value).List(ReadAlmanacDay);
}

ShenshaSetsFacts ReadShenshaSets(const Value& value) {
  const Node n(value);
  ShenshaSetsFacts listing;
  listing.sets = n["sets"].List([](const Node& set) {
    // Each set's rows are read in order with their name, key and source.
    return ShenshaSetListing{set["name"].Text(), set["rows"].List([](const Node& r) {
                               return ShenshaRule{r["name"].Text(), r["key"].Text(), r["source"].Text()};
                             })};
  });
  listing.variants = n["variants"].List([](const Node& v) {
    // Each variant's rows are plain names.
    return ShenshaVariant{v["name"].Text(), v["about"].Text(), v["rows"].Texts()};
  });
  return listing;
}

IndexFacts ReadIndexFacts(const Value& value) {
  const Node n(value);
  const Node index = n["index"];
  IndexFacts facts;
  facts.pillars = index["pillars"].Array<kFourPillars>([](const Node& p) { return p.Text(); });
  // A list of exactly 3 numbers, taken in order as year, month and day.
  const std::array<int, 3> date = index["gregorian"].Array<3>([](const Node& d) { return d.Int(); });
  facts.year = date[0];
  facts.month = date[1];
  facts.day = date[2];
  return facts;
}

}  // namespace velmora
