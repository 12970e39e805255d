// The almanac's fixed tables: the names each of its rules picks from, in the
// order the rules count them. docs/calendar.md gives each table's source.
define("almanac_names", [], function () {
  "use strict";

  // 建除十二值星, from 建 (the day of the month's own branch).
  var duties = ["建", "除", "满", "平", "定", "执", "破", "危", "成", "收", "开", "闭"];

  // The twelve gods of the days and hours, from 青龙; the six of 黄道 are
  // marked.
  var gods = [["青龙", true], ["明堂", true], ["天刑", false], ["朱雀", false], ["金匮", true], ["天德", true],
    ["白虎", false], ["玉堂", true], ["天牢", false], ["玄武", false], ["司命", true], ["勾陈", false]];

  // 二十八宿 from 角: name, 七曜, animal, and whether it is 吉.
  var mansions = [["角", "木", "蛟", true], ["亢", "金", "龙", false], ["氐", "土", "貉", false], ["房", "日", "兔", true],
    ["心", "月", "狐", false], ["尾", "火", "虎", true], ["箕", "水", "豹", true], ["斗", "木", "獬", true],
    ["牛", "金", "牛", false], ["女", "土", "蝠", false], ["虚", "日", "鼠", false], ["危", "月", "燕", false],
    ["室", "火", "猪", true], ["壁", "水", "獝", true], ["奎", "木", "狼", false], ["娄", "金", "狗", true],
    ["胃", "土", "雉", true], ["昴", "日", "鸡", false], ["毕", "月", "乌", true], ["觜", "火", "猴", false],
    ["参", "水", "猿", true], ["井", "木", "犴", true], ["鬼", "金", "羊", false], ["柳", "土", "獐", false],
    ["星", "日", "马", false], ["张", "月", "鹿", true], ["翼", "火", "蛇", false], ["轸", "水", "蚓", true]];

  // 九星, 一白 to 九紫, with their elements.
  var stars = ["一白水", "二黑土", "三碧木", "四绿木", "五黄土", "六白金", "七赤金", "八白土", "九紫火"];

  // 彭祖百忌: the line of each stem and of each branch.
  var pengzuStems = ["甲不开仓财物耗散", "乙不栽植千株不长", "丙不修灶必见灾殃", "丁不剃头头必生疮", "戊不受田田主不祥",
    "己不破券二比并亡", "庚不经络织机虚张", "辛不合酱主人不尝", "壬不泱水更难提防", "癸不词讼理弱敌强"];
  var pengzuBranches = ["子不问卜自惹祸殃", "丑不冠带主不还乡", "寅不祭祀神鬼不尝", "卯不穿井水泉不香", "辰不哭泣必主重丧",
    "巳不远行财物伏藏", "午不苫盖屋主更张", "未不服药毒气入肠", "申不安床鬼祟入房", "酉不宴客醉坐颠狂",
    "戌不吃犬作怪上床", "亥不嫁娶不利新郎"];

  // 胎神 of each of the sixty days, 甲子 first: where it stays, and where
  // that is.
  var fetus = ["占门碓外东南", "碓磨厕外东南", "厨灶炉外正南", "仓库门外正南", "房床栖外正南", "占门床外正南",
    "占碓磨外正南", "厨灶厕外西南", "仓库炉外西南", "房床门外西南", "门鸡栖外西南", "碓磨床外西南",
    "厨灶碓外正西", "仓库厕外正西", "房床炉外正西", "大门外正西", "碓磨栖外正西", "厨灶床外正西",
    "仓库碓外西北", "房床厕外西北", "门炉外西北", "碓磨门外西北", "厨灶栖外西北", "仓库床外西北",
    "房床碓外正北", "占门厕外正北", "碓磨炉外正北", "厨灶门外正北", "仓库栖外正北", "占房床房内北",
    "占门碓房内北", "碓磨厕房内北", "厨灶炉房内北", "仓库门房内北", "房床栖房内中", "占门床房内中",
    "占碓磨房内南", "厨灶厕房内南", "仓库炉房内南", "房床门房内南", "门鸡栖房内东", "碓磨床房内东",
    "厨灶碓房内东", "仓库厕房内东", "房床炉房内东", "占大门外东北", "碓磨栖外东北", "厨灶床外东北",
    "仓库碓外东北", "房床厕外东北", "占门炉外东北", "碓磨门外正东", "厨灶栖外正东", "仓库床外正东",
    "房床碓外正东", "占门厕外正东", "碓磨炉外东南", "厨灶门外东南", "仓库栖外东南", "占房床外东南"];

  // The direction of each branch on the compass of eight, 子 first.
  var branchDirections = ["正北", "东北", "东北", "正东", "东南", "东南", "正南", "西南", "西南", "正西", "西北", "西北"];

  // 喜神 by the day's stem, in the pairs 甲己, 乙庚, 丙辛, 丁壬, 戊癸.
  var joy = ["东北", "西北", "西南", "正南", "东南"];

  // 天乙贵人 of each stem as branches: 阳贵 (by day) and 阴贵 (by night).
  var yangNoble = [7, 8, 9, 11, 1, 0, 1, 2, 3, 5];
  var yinNoble = [1, 0, 11, 9, 7, 8, 7, 6, 5, 3];

  // 七十二候, three to each solar term, 小寒 first.
  var pentads = ["雁北乡", "鹊始巢", "雉始雊", "鸡始乳", "征鸟厉疾", "水泽腹坚", "东风解冻", "蛰虫始振", "鱼陟负冰",
    "獭祭鱼", "候雁北", "草木萌动", "桃始华", "仓庚鸣", "鹰化为鸠", "玄鸟至", "雷乃发声", "始电", "桐始华", "田鼠化为鴽",
    "虹始见", "萍始生", "鸣鸠拂其羽", "戴胜降于桑", "蝼蝈鸣", "蚯蚓出", "王瓜生", "苦菜秀", "靡草死", "麦秋至",
    "螳螂生", "鵙始鸣", "反舌无声", "鹿角解", "蜩始鸣", "半夏生", "温风至", "蟋蟀居宇", "鹰始挚", "腐草为萤",
    "土润溽暑", "大雨行时", "凉风至", "白露降", "寒蝉鸣", "鹰乃祭鸟", "天地始肃", "禾乃登", "鸿雁来", "玄鸟归",
    "群鸟养羞", "雷始收声", "蛰虫坯户", "水始涸", "鸿雁来宾", "雀入大水为蛤", "菊有黄华", "豺乃祭兽", "草木黄落",
    "蛰虫咸俯", "水始冰", "地始冻", "雉入大水为蜃", "虹藏不见", "天气上升地气下降", "闭塞而成冬", "鹖鴠不鸣",
    "虎始交", "荔挺出", "蚯蚓结", "麋角解", "水泉动"];
  var pentadNames = ["初候", "二候", "三候"];

  // The Moon: the four events in turn from 朔, the phase shown on an
  // event's day, and the phase between an event and the next.
  var moonEvents = ["朔", "上弦", "望", "下弦"];
  var moonOnEvent = ["新月", "上弦月", "满月", "下弦月"];
  var moonAfterEvent = ["蛾眉月", "盈凸月", "亏凸月", "残月"];

  // The festivals of the lunar calendar (month * 100 + day; a leap month
  // has none), and of the Gregorian calendar with the year each was first
  // kept in China. 除夕, the last day of the twelfth month, is its own rule.
  var lunarFestivals = {101: "春节", 115: "元宵节", 202: "龙抬头", 303: "上巳节", 505: "端午节", 707: "七夕节",
    715: "中元节", 815: "中秋节", 909: "重阳节", 1001: "寒衣节", 1015: "下元节", 1208: "腊八节", 1223: "小年"};
  var solarFestivals = {101: ["元旦", 1912], 308: ["妇女节", 1924], 312: ["植树节", 1979], 501: ["劳动节", 1920],
    504: ["青年节", 1939], 601: ["儿童节", 1950], 701: ["建党节", 1941], 801: ["建军节", 1933],
    910: ["教师节", 1985], 1001: ["国庆节", 1950]};

  var numbers = ["一", "二", "三", "四", "五", "六", "七", "八", "九"];

  return {duties: duties, gods: gods, mansions: mansions, stars: stars, pengzuStems: pengzuStems,
    pengzuBranches: pengzuBranches, fetus: fetus, branchDirections: branchDirections, joy: joy, yangNoble: yangNoble,
    yinNoble: yinNoble, pentads: pentads, pentadNames: pentadNames, moonEvents: moonEvents, moonOnEvent: moonOnEvent,
    moonAfterEvent: moonAfterEvent, lunarFestivals: lunarFestivals, solarFestivals: solarFestivals, numbers: numbers};
});
