// The year and month pillars by the solar terms, from the table of
// script/solar_terms.js: the stage, its line, and the 节 around an instant.

// The names of the 24 solar terms in a Gregorian year's order, 小寒 first.
jqn=new Array("小寒","大寒","立春","雨水","惊蛰","春分","清明","谷雨","立夏","小满","芒种","夏至","小暑","大暑","立秋","处暑","白露","秋分","寒露","霜降","立冬","小雪","大雪","冬至")

// The minutes from 00:00 on 1 January of year yr to its solar term k
// (0 小寒 … 23 冬至), China civil time, from the solar-term table: the first
// whole minute at or after the term. jqsec gives the seconds by which the
// term came before that minute.
function jqm(yr,k){return parseInt(jqt[yr-jq0].substr(4*k,4),36);}
function jqsec(yr,k){return parseInt(jqs[yr-jq0].substr(2*k,2),36);}

// The twelve 节 (the even terms, 小寒 立春 … 大雪) of year yr as
// {civil: China civil minutes since 1970, at: their instants}, each read
// from the table once in a query.
jqc={}
function jieOf(yr){
var c=jqc[yr];
if(c!=undefined)return c;
var jan1=Date.UTC(yr,0,1)/60000,civil=new Array(12),at=new Array(12);
for(var j=0;j<12;j++){civil[j]=jan1+jqm(yr,2*j);at[j]=civilInstant(civil[j]);}
return jqc[yr]={civil:civil,at:at};
}

// The 节 that began the month at instant x and the next one, each
// {year, k (its term index), civil, at}; with the year and month pillars as
// stem and branch indices: {ys, yb, ms, mb, sui (the year from 立春), now,
// next}.
function termPillars(x){
var yr=new Date(civilAt(x)*60000).getUTCFullYear(),c=jieOf(yr),j=0;
var one=function(y,j){var d=jieOf(y);return {year:y,k:2*j,civil:d.civil[j],at:d.at[j]};};
var now,next;
if(x<c.at[0]){now=one(yr-1,11);next=one(yr,0);}
else{
while(j<11&&c.at[j+1]<=x)j++;
now=one(yr,j);next=j<11?one(yr,j+1):one(yr+1,0);
}
var r=pillarsOf(x>=c.at[1]?yr:yr-1,now.k,{});
r.now=now;r.next=next;
return r;
}

// The year pillar of year `sui` (from 立春) and the month pillar of the month
// begun by 节 k (the 寅 month of a 甲 or 己 year is 丙寅, and so on), set
// into r with sui.
function pillarsOf(sui,k,r){
var ys=(sui-4)%10,mb=(k/2+1)%12;
r.sui=sui;r.ys=ys;r.yb=(sui-4)%12;r.ms=(((ys%5)*2+2)%10+(mb+10)%12)%10;r.mb=mb;
return r;
}

// The stage: the year and month pillars of v taken by the solar terms at
// instant x, compared to the minute (that of the birth, or the hour's start
// when no minute was `given`). When the next 节 falls inside the hour and no
// minute was given, the facts say so and name the pillars on either side.
function bySolarTerms(v,x,given){
var now=termPillars(x),next=now.next;
v._.t[0]=now.ys;v._.z[0]=now.yb;v._.t[1]=now.ms;v._.z[1]=now.mb;
pillars(v);
v.convention="solar_terms";
if(given||next.at>x+59){
v.solar_term={term:jqn[now.now.k],time:isoText(now.now.civil),ambiguous:false};
v._.jie=now.now.civil;
return v;
}
// The next 节 falls inside the given hour: the pillars above are for its start.
var after=pillarsOf(next.k==2?next.year:now.sui,next.k,{});
var side=function(p){return (next.k==2?tg[p.ys]+dz[p.yb]+"年":"")+tg[p.ms]+dz[p.mb]+"月";};
v.solar_term={term:jqn[next.k],time:isoText(next.civil),ambiguous:true,before:side(now),after:side(after)};
v._.jie=next.civil;
v._.asked=clockText(Math.floor(civilAt(x)+1e-6));
return v;
}

// The line that names the 节 that began the month, or the one inside the
// hour with the pillars on either side.
function termLine(v){
var s=v.solar_term,x=v._.jie;
if(!s.ambiguous)return "节令："+s.term+" "+dateText(x)+"起 "+v.pillars.month.branch+"月（按节气排）";
return "节令："+s.term+" "+dateText(x)+"起，在出生的这一小时之内而未给分钟：上列按"+v._.asked+"排；"+clockText(x)+"前为"+s.before+"，"+clockText(x)+"起为"+s.after+"（按节气排）";
}

// The 节 before (or at) and after instant x, to the second in China civil time.
function jieBasis(x){
var r=termPillars(x);
var one=function(j){return {term:jqn[j.k],time:isoText(j.civil-jqsec(j.year,j.k)/60,true)};};
return {before:one(r.now),after:one(r.next)};
}

// The instants of the 节 from instant x0 (excluded) to x1 (included).
function jieBetween(x0,x1){
var list=[],y0=new Date(civilAt(x0)*60000).getUTCFullYear(),y1=new Date(civilAt(x1)*60000).getUTCFullYear();
for(var y=y0;y<=y1;y++){
var c=jieOf(y);
for(var j=0;j<12;j++){if(c.at[j]>x0&&c.at[j]<=x1)list.push(c.at[j]);}
}
return list;
}
