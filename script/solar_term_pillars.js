// The stage that takes the year and month pillars by the solar terms, from
// the table of script/solar_terms.js, and draws its line.

// The names of the 24 solar terms in a Gregorian year's order, 小寒 first.
jqn=new Array("小寒","大寒","立春","雨水","惊蛰","春分","清明","谷雨","立夏","小满","芒种","夏至","小暑","大暑","立秋","处暑","白露","秋分","寒露","霜降","立冬","小雪","大雪","冬至")

// The minutes from 00:00 on 1 January of year yr to its solar term k
// (0 小寒 … 23 冬至), China civil time, from the solar-term table.
function jqm(yr,k){return parseInt(jqt[yr-jq0].substr(4*k,4),36);}

// The year and month pillars by the solar terms: the year turns at 立春 and
// the month at each 节 (the even terms), compared to the minute with the
// time `at` the calendar read (its minute, or the hour's start when none was
// `given`). When the next 节 falls inside the hour and no minute was given,
// the facts say so and name the pillars on either side.
function bySolarTerms(v,at,given){
var yr=Number(String(at.year).trim());
var jan1=Date.UTC(yr,0,1)/60000;
var t=Date.UTC(yr,at.month-1,at.day,at.hour,at.minute)/60000;
// The 节 around t in minutes since 1970, with their term indices: last
// year's 大雪, this year's twelve, next year's 小寒.
var js=[[Date.UTC(yr-1,0,1)/60000+jqm(yr-1,22),22]];
for(var j=0;j<=22;j+=2)js.push([jan1+jqm(yr,j),j]);
js.push([Date.UTC(yr+1,0,1)/60000+jqm(yr+1,0),0]);
var n=0;
while(js[n+1][0]<=t)n++;
var sui=t>=jan1+jqm(yr,2)?yr:yr-1;
// The year's stem and branch, and the month's by the year stem (the 寅
// month of a 甲 or 己 year is 丙寅, and so on).
var of=function(sui,k){
var ys=(sui-4)%10,mb=(k/2+1)%12;
return {ys:ys,yb:(sui-4)%12,ms:(((ys%5)*2+2)%10+(mb+10)%12)%10,mb:mb};
};
var now=of(sui,js[n][1]);
v._.t[0]=now.ys;v._.z[0]=now.yb;v._.t[1]=now.ms;v._.z[1]=now.mb;
pillars(v);
v.convention="solar_terms";
if(given||js[n+1][0]>t+59){
v.solar_term={term:jqn[js[n][1]],time:isoText(js[n][0]),ambiguous:false};
v._.jie=js[n][0];
return v;
}
// The next 节 falls inside the given hour: the pillars above are for H:00.
var nk=js[n+1][1],after=of(nk==2?yr:sui,nk);
var side=function(p){return (nk==2?tg[p.ys]+dz[p.yb]+"年":"")+tg[p.ms]+dz[p.mb]+"月";};
v.solar_term={term:jqn[nk],time:isoText(js[n+1][0]),ambiguous:true,before:side(now),after:side(after)};
v._.jie=js[n+1][0];
v._.asked=at.hour+":"+(at.minute<10?"0":"")+at.minute;
return v;
}

// The line that names the 节 that began the month, or the one inside the
// hour with the pillars on either side.
function termLine(v){
var s=v.solar_term,x=v._.jie;
if(!s.ambiguous)return "节令："+s.term+" "+dateText(x)+"起 "+v.pillars.month.branch+"月（按节气排）";
return "节令："+s.term+" "+dateText(x)+"起，在出生的这一小时之内而未给分钟：上列按"+v._.asked+"排；"+clockText(x)+"前为"+s.before+"，"+clockText(x)+"起为"+s.after+"（按节气排）";
}
