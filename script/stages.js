// Option queries: ask(q) answers a request through the stages that its
// options choose. Each stage takes the facts value and returns one; each
// lives in a script of its own, loaded after the query script only by the
// queries that use it (lunar_input.js, solar_term_pillars.js with the table
// solar_terms.js, clocks.js with true_solar_time.js).
//
// The request q: year, month, day, hour as texts; minute ("" if not given);
// calendar ("gregorian" or "lunar") with leap; convention ("lunar_months" or
// "solar_terms"); longitude ("" for none), place and clock for true solar
// time with dst, the daylight saving periods of the clock (UTC minutes since
// 1970 at which each began and ended, in turn); json (true: the facts as
// JSON text too). The answer: {lines, json} or {rejected: why}.
function ask(q){
if(q.minute!=""&&(!/^[0-9]{1,2}$/.test(q.minute)||q.minute>59))return {rejected:"分应在0与59之间。重新输入！"};
// The Gregorian date and time asked: a lunar date becomes the date it falls on.
var at={year:q.year,month:q.month,day:q.day,hour:q.hour,minute:q.minute==""?0:Number(q.minute)};
if(q.calendar=="lunar"){
at=fromLunar(at,q.leap);
if(at.rejected!=undefined)return at;
}
// At a birthplace the calendar reads the true solar time, and `at` becomes it.
var v=q.longitude!=""?atPlace(at,q):cal(at.year,at.month,at.day,at.hour);
if(v.rejected!=undefined)return v;
if(v.true_solar_time!=null)at=v._.solar;
if(q.convention=="solar_terms")v=bySolarTerms(v,at,q.minute!="");
var answer={lines:render(v)};
if(q.json)answer.json=facts(v);
return answer;
}

// The result lines: the nine, then one for each option's facts that the
// value holds.
function render(v){
var lines=draw(v);
if(v.solar_term!=null)lines.push(termLine(v));
if(v.true_solar_time!=null)lines.push(solarTimeLine(v));
return lines;
}

// The facts as JSON text: the value without what only drawing needs.
function facts(v){
var o={},k;
for(k in v){if(k!="_")o[k]=v[k];}
return JSON.stringify(o);
}

// Minutes since 1970 (a civil clock read as if UTC) as "H:MM", and as the
// date and time "Y年M月D日H:MM" and "YYYY-MM-DD HH:MM".
function clockText(x){var mm=x-Math.floor(x/1440)*1440,hh=Math.floor(mm/60);mm-=hh*60;return hh+":"+(mm<10?"0":"")+mm;}
function dateText(x){var g=new Date(x*60000);return g.getUTCFullYear()+"年"+(g.getUTCMonth()+1)+"月"+g.getUTCDate()+"日"+clockText(x);}
function isoText(x){
var g=new Date(x*60000),mo=g.getUTCMonth()+1,dd=g.getUTCDate(),c=clockText(x);
return g.getUTCFullYear()+"-"+(mo<10?"0":"")+mo+"-"+(dd<10?"0":"")+dd+" "+(c.length<5?"0":"")+c;
}
