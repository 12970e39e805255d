// The stage that reads the calendar at the true solar time of the birthplace.

// The equation of time (true minus mean solar time) in minutes at Julian day
// jd, by Smart's formula from the Sun's mean longitude and anomaly and the
// Earth's orbit: within a few seconds of an ephemeris.
function eot(jd){
var T=(jd-2451545)/36525,r=Math.PI/180;
var L0=(280.46646+36000.76983*T)*r,M=(357.52911+35999.05029*T)*r;
var e=0.016708634-0.000042037*T,u=Math.tan((23.439291-0.0130042*T)*r/2);
u=u*u;
var E=u*Math.sin(2*L0)-2*e*Math.sin(M)+4*e*u*Math.sin(M)*Math.cos(2*L0)-0.5*u*u*Math.sin(4*L0)-1.25*e*e*Math.sin(2*M);
return E/r*4;
}

// The facts at the birthplace of request q for the date and time `at` read
// on q's clock: the clock time less daylight saving, moved by the
// longitude's distance from the clock's meridian and by the equation of
// time, is the true solar time at which the calendar is read; the date and
// hour shown stay those entered. The true solar time is kept as v._.solar.
// Or {rejected: why} for a longitude out of range or a clock time that did
// not exist.
function atPlace(at,q){
var y=at.year,m=at.month,d=at.day,h=at.hour;
// An invalid date or hour gets the calendar's own message.
var g=new Date(Date.UTC(Number(String(y).trim()),m-1,d));
if(!/^[0-9]+$/.test(String(y).trim())||y<1901||y>2050||g.getUTCMonth()!=m-1||g.getUTCDate()!=d||h<0||h>23){
var r=cal(y,m,d,h);
if(r.rejected!=undefined)return r;
}
// The longitude is read once: reading a decimal text is costly in this engine.
var lo=q.longitude,deg=/^[-+]?[0-9]{1,3}(\.[0-9]+)?$/.test(lo)?Number(lo):NaN;
if(!(deg>=-180&&deg<=180))return {rejected:"经度应为-180到180之间的数，东经为正，西经为负。"};
var L=Date.UTC(Number(String(y).trim()),m-1,d,h,at.minute)/60000;
// Beijing time is reckoned as UTC+8 in every year here.
var ck=q.clock,meridian=meridianAt(ck,Infinity),zone=meridian*4,name=cks[ck].name;
var dst=0,repeated=false,p=q.dst;
for(var i=0;ck=="beijing"&&i+1<p.length;i+=2){
var s=p[i],e=p[i+1];
if(L>=s+480&&L<s+540)return {rejected:y+"年"+m+"月"+d+"日"+clockText(L)+"这一北京时间不存在：那天"+clockText(s+480)+"时钟拨快一小时到"+clockText(s+540)+"（夏令时开始）。"};
if(L>=e+480&&L<e+540){repeated=true;break;}
if(L>=s+540&&L<e+480){dst=60;break;}
}
var t=Math.floor(L-dst+(deg-meridian)*4+eot((L-dst-zone)/1440+2440587.5));
var tg2=new Date(t*60000),mins=t-Math.floor(t/1440)*1440;
var solar={year:String(tg2.getUTCFullYear()),month:String(tg2.getUTCMonth()+1),day:String(tg2.getUTCDate()),hour:String(Math.floor(mins/60)),minute:mins%60};
var v=cal(solar.year,solar.month,solar.day,solar.hour);
if(v.rejected!=undefined)return v;
var wd=new Date(Date.UTC(Number(String(y).trim()),m-1,d)).getUTCDay();
v.gregorian={year:Number(y),month:Number(m),day:Number(d),weekday:"星期"+(wd==0?"日":sz[wd-1]),hour:Number(h)};
v.true_solar_time={place:q.place,longitude:deg,clock:ck,clock_time:clockText(L),daylight_saving:dst==60,repeated_hour:repeated,time:isoText(t)};
v._.shown={year:y,month:m,day:d,hour:h};
v._.solar=solar;
v._.minute=t;
v._.degrees=(deg<0?"西经":"东经")+lo.replace(/^[-+]/,"")+"°";
return v;
}

// The line that gives the true solar time and the clock time it came from.
function solarTimeLine(v){
var s=v.true_solar_time;
var note=s.daylight_saving?"，夏令时，已减1小时":s.repeated_hour?"，夏令时结束时重复的一小时，按标准时间":"";
return "真太阳时："+dateText(v._.minute)+"（"+(s.place==""?"":s.place+" ")+v._.degrees+"，"+cks[s.clock].name+s.clock_time+note+"）";
}
