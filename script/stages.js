// Option queries: ask(q) answers a request through the stages that its
// options choose. Each stage takes the facts value and returns one; each
// lives in a script of its own, loaded after the query script only by the
// queries that use it: lunar_input.js, clocks.js (the rule for time),
// solar_term_pillars.js with the table solar_terms.js, chart.js,
// uncertainty.js.
//
// The request q: year, month, day, hour as texts; minute ("" if not given);
// calendar ("gregorian" or "lunar") with leap; convention ("lunar_months" or
// "solar_terms"); zi ("23:00", the day turning at 23:00, or "split", 早晚子时);
// clock (a name of cks; "" when not given, which is beijing) with longitude
// ("" for none) and place; zone (whether the time-zone database could be
// read) and dst, the daylight saving periods of China's clock (UTC minutes
// since 1970 at which each began and ended, in turn); uncertainty (minutes,
// 0 for none); chart with sex ("", "male", "female"); json (true: the facts
// as JSON text too, which then stand for the chart's lines).
// The answer: {lines, chart (with a chart and without json: its lines),
// json} or {rejected: why}.
function ask(q){
if(q.minute!=""&&(!/^[0-9]{1,2}$/.test(q.minute)||q.minute>59))return {rejected:"分应在0与59之间。重新输入！"};
// The date and time asked: a lunar date becomes the Gregorian date it falls on.
var at={year:q.year,month:q.month,day:q.day,hour:q.hour,minute:q.minute==""?0:Number(q.minute)};
if(q.calendar=="lunar"){
at=fromLunar(at,q.leap,q.zi);
if(at.rejected!=undefined)return at;
}
var v;
if(timed(q)){
v=readClock(at,q);
if(v.rejected!=undefined)return v;
}else{
// The minute alone, or the facts as JSON, read the calendar as the default
// query does: the hour as given.
v=cal(at.year,at.month,at.day,at.hour);
if(v.rejected!=undefined)return v;
}
var answer={lines:render(v)};
if(q.json)answer.json=facts(v);
else if(q.chart)answer.chart=chartLines(v.chart);
return answer;
}

// Whether the request reads the time by the clock rule (clocks.js): every
// option that changes how the calendar is read. The minute alone and the
// facts as JSON leave the default reading.
function timed(q){
return q.calendar=="lunar"||q.convention=="solar_terms"||q.longitude!=""||q.clock!=""||q.zi=="split"||q.uncertainty>0||q.chart;
}

// The facts of a birth entered as `at` on q's clock: the calendar read at the
// civil clock's standard time or the true solar time, the pillars by the 节
// compared with the instant, and each option's own facts. The date and hour
// shown stay those entered.
function readClock(at,q){
var y=at.year,m=at.month,d=at.day,h=at.hour;
// An invalid date or hour gets the calendar's own message.
var g=new Date(Date.UTC(Number(String(y).trim()),m-1,d));
if(!/^[0-9]+$/.test(String(y).trim())||y<1901||y>2050||g.getUTCMonth()!=m-1||g.getUTCDate()!=d||h<0||h>23){
var r=cal(y,m,d,h);
if(r.rejected!=undefined)return r;
}
var t=timeOf(at,q);
if(t.rejected!=undefined)return t;
// The date entered is a real one: the calendar can refuse its reading only
// when the clock or the sun moved the birth out of the calendar's years.
var v=readAt(t.reading,q.zi);
if(v.rejected!=undefined)return {rejected:"按"+(t.atPlace?"出生地的真太阳时":"所用时钟的标准时间")+"，出生时刻为"+dateText(t.reading)+"，已在1901—2050年之外。"};
var wd=g.getUTCDay();
v.gregorian={year:Number(y),month:Number(m),day:Number(d),weekday:"星期"+(wd==0?"日":sz[wd-1]),hour:Number(h)};
v._.shown={year:y,month:m,day:d,hour:h};
v._.time=t;
if(t.atPlace){
v.true_solar_time={place:q.place,longitude:t.degrees,clock:t.clock,clock_time:clockText(t.entered),daylight_saving:t.dst>0,repeated_hour:t.repeated,time:isoText(t.reading)};
v._.degrees=(t.degrees<0?"西经":"东经")+q.longitude.replace(/^[-+]/,"")+"°";
}
if(q.convention=="solar_terms")v=bySolarTerms(v,t.instant,q.minute!="");
if(q.chart)v.chart=chartOf(chartPillars(v,t.instant),Math.floor(civilAt(t.instant)+1e-6),q.sex);
// The changes near the birth, for the uncertainty by the pillars in force
// and for the chart by the solar terms: one scan serves both when both are
// by the solar terms.
var N=q.uncertainty,terms=v.convention=="solar_terms";
var near=q.chart?changesAround(v,q,Math.max(N,15),true):null;
v.uncertainty=N>0?uncertainty(v,N,near!=null&&terms?near:changesAround(v,q,N,terms)):null;
if(q.chart)markChart(v,N,near);
if(q.json)v.basis=basis(v,q);
return v;
}

// The day and hour pillars at clock reading r (minutes since 1970), as
// dayHour() gives them: the day turns at 23:00; or under 早晚子时 (zi
// "split") the hour 23:00-24:00 keeps its day's day pillar, and its hour
// pillar is 子 with the next day's stem.
function dayHourAt(r,zi){
var hour=Math.floor(r/60),h=hour-Math.floor(hour/24)*24;
var split=zi=="split"&&h==23;
var dh=dayHour(Math.floor(((hour-(split?1:0))*3600000-(e0-3600000))/86400000),split?22:h);
if(split){dh[2]=((dh[0]+1)%5)*2%10;dh[3]=0;}
return dh;
}

// The facts of the calendar read at clock reading r (minutes since 1970),
// under the 子 hour rule zi: with 早晚子时 the hour 23:00-24:00 keeps its
// day's lunar date too.
function readAt(r,zi){
var g=new Date(r*60000),h=g.getUTCHours();
var split=zi=="split"&&h==23;
var v=cal(String(g.getUTCFullYear()),String(g.getUTCMonth()+1),String(g.getUTCDate()),String(split?22:h));
if(split&&v.rejected==undefined){
var dh=dayHourAt(r,zi);
v._.t[2]=dh[0];v._.z[2]=dh[1];v._.t[3]=dh[2];v._.z[3]=dh[3];
v.lunar.hour_branch=dz[dh[3]];
pillars(v);
}
return v;
}

// The four pillars of v as indices of the sixty (0 甲子): with the year and
// month by the solar terms at instant x, the day and hour as v has them.
function chartPillars(v,x){
var tp=termPillars(x),six=function(s,b){return (6*s-5*b+60)%60;};
return [six(tp.ys,tp.yb),six(tp.ms,tp.mb),six(v._.t[2],v._.z[2]),six(v._.t[3],v._.z[3])];
}

// What the answer rests on: the clock, its offset, the daylight saving taken
// off, the true-solar correction, the 节 around the birth and the
// conventions in force.
function basis(v,q){
var t=v._.time;
return {clock:t.clock,clock_name:t.era,utc_offset:"UTC"+offsetText(t.offset),utc_offset_seconds:Math.round(t.offset*60),
daylight_saving_removed:t.dst>0,daylight_saving_minutes:t.dst,
true_solar_correction:t.atPlace?Math.round((t.instant+t.degrees*4+eot(t.instant)-(t.entered-t.dst))*10)/10:null,
jie:jieBasis(t.instant),
conventions:{calendar:q.calendar,pillars:v.convention,zi:q.zi=="split"?"split":"23:00"}};
}

// The result lines: the nine, then one for each option's facts that the
// value holds.
function render(v){
var lines=draw(v),t=v._.time;
if(v.solar_term!=null)lines.push(termLine(v));
if(v.true_solar_time!=null)lines.push(solarTimeLine(v));
else if(t!=undefined&&(t.offset!=480||t.dst>0||t.repeated))lines.push(clockLine(v));
if(v.uncertainty!=null)lines=lines.concat(uncertaintyLines(v.uncertainty));
return lines;
}

// The line that gives the true solar time and the clock time it came from.
function solarTimeLine(v){
var s=v.true_solar_time,t=v._.time;
var note=t.dst>0?"，夏令时，已减1小时":t.repeated?"，夏令时结束时重复的一小时，按标准时间":"";
return "真太阳时："+dateText(t.reading)+"（"+(s.place==""?"":s.place+" ")+v._.degrees+"，"+t.era+s.clock_time+note+"）";
}

// The line that says which clock was read, when it is not plain UTC+8
// standard time.
function clockLine(v){
var t=v._.time;
var note=t.dst>0?"，夏令时，已减1小时，按"+clockText(t.reading)+"排":t.repeated?"，夏令时结束时重复的一小时，按标准时间排":"";
return "时钟："+t.era+"（UTC"+offsetText(t.offset)+"）"+clockText(t.entered)+note;
}

// The facts as JSON text: the value without what only drawing needs.
function facts(v){
var o={},k;
for(k in v){if(k!="_")o[k]=v[k];}
return JSON.stringify(o);
}

// Minutes since 1970 (a clock read as if UTC) as "H:MM", as the day
// "Y年M月D日", the date and time "Y年M月D日H:MM", and "YYYY-MM-DD HH:MM"
// (with `seconds`, ":SS" too).
function clockText(x){var mm=x-Math.floor(x/1440)*1440,hh=Math.floor(mm/60);mm-=hh*60;return hh+":"+(mm<10?"0":"")+mm;}
function dayText(x){var g=new Date(x*60000);return g.getUTCFullYear()+"年"+(g.getUTCMonth()+1)+"月"+g.getUTCDate()+"日";}
function dateText(x){return dayText(x)+clockText(x);}
function isoText(x,seconds){
var g=new Date(Math.round(x*60)*1000),two=function(n){return (n<10?"0":"")+n;};
return g.getUTCFullYear()+"-"+two(g.getUTCMonth()+1)+"-"+two(g.getUTCDate())+" "+two(g.getUTCHours())+":"+two(g.getUTCMinutes())+(seconds?":"+two(g.getUTCSeconds()):"");
}
