// The year and month pillars by the solar terms, from the table of
// script/solar_terms.js: the stage, its line, and the 节 around an instant.

// The names of the 24 solar terms in a Gregorian year's order, 小寒 first.
jqn=new Array("小寒","大寒","立春","雨水","惊蛰","春分","清明","谷雨","立夏","小满","芒种","夏至","小暑","大暑","立秋","处暑","白露","秋分","寒露","霜降","立冬","小雪","大雪","冬至")

// The minutes from 00:00 on 1 January of year yr to its solar term k
// (0 小寒 … 23 冬至), China civil time, from the solar-term table: the first
// whole minute at or after the term. jqs gives the seconds by which the term
// came before that minute.
function jqm(yr,k){return parseInt(jqt[yr-jq0].substr(4*k,4),36);}
function jqsec(yr,k){return parseInt(jqs[yr-jq0].substr(2*k,2),36);}

// The 节 (the even terms) around instant x, in time order: last year's 大雪,
// the twelve of x's civil year, next year's 小寒; each [instant, term index,
// civil minute, civil year].
function jieAround(x){
var yr=new Date(civilAt(x)*60000).getUTCFullYear(),js=[];
var add=function(y,k){var c=Date.UTC(y,0,1)/60000+jqm(y,k);js.push([civilInstant(c),k,c,y]);};
add(yr-1,22);
for(var k=0;k<=22;k+=2)add(yr,k);
add(yr+1,0);
return js;
}

// The year and month pillars by the solar terms at instant x, as stem and
// branch indices, with the 节 that began the month and the next:
// {ys, yb, ms, mb, at (index into js), js}.
function termPillars(x){
var js=jieAround(x),n=0;
while(js[n+1][0]<=x)n++;
var yr=js[1][3],sui=x>=js[2][0]?yr:yr-1;
return pillarsOf(sui,js[n][1],{at:n,js:js});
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
var now=termPillars(x),js=now.js,n=now.at;
v._.t[0]=now.ys;v._.z[0]=now.yb;v._.t[1]=now.ms;v._.z[1]=now.mb;
pillars(v);
v.convention="solar_terms";
if(given||js[n+1][0]>x+59){
v.solar_term={term:jqn[js[n][1]],time:isoText(js[n][2]),ambiguous:false};
v._.jie=js[n][2];
return v;
}
// The next 节 falls inside the given hour: the pillars above are for its start.
var nk=js[n+1][1],after=pillarsOf(nk==2?js[n+1][3]:now.sui,nk,{});
var side=function(p){return (nk==2?tg[p.ys]+dz[p.yb]+"年":"")+tg[p.ms]+dz[p.mb]+"月";};
v.solar_term={term:jqn[nk],time:isoText(js[n+1][2]),ambiguous:true,before:side(now),after:side(after)};
v._.jie=js[n+1][2];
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
var r=termPillars(x),js=r.js,n=r.at;
var one=function(j){return {term:jqn[j[1]],time:isoText(j[2]-jqsec(j[3],j[1])/60,true)};};
return {before:one(js[n]),after:one(js[n+1])};
}
