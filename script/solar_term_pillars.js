// The stage of inqx() (script/stages.js) that takes the year and month
// pillars by the solar terms, from the table of script/solar_terms.js.

// The minutes from 00:00 on 1 January of year yr to its solar term k
// (0 小寒 … 23 冬至), China civil time, from the solar-term table.
function jqm(yr,k){return parseInt(jqt[yr-jq0].substr(4*k,4),36);}

// The year and month pillars by the solar terms: the year turns at 立春 and
// the month at each 节 (the even terms), compared to the minute with the
// birth (the minute mi, or the hour's start). Sets tgn dzn tgy dzy and the
// facts jqf, and returns the tenth line.
function jqpz(){
var yr=Number(String(y).trim()),mn=zm;
var jan1=Date.UTC(yr,0,1);
var t=(Date.UTC(yr,m-1,d,h,mn)-jan1)/60000;
// The 节 around t as [minutes from this 1 January, term index]: last year's
// 大雪, this year's twelve, next year's 小寒.
var js=[[jqm(yr-1,22)-(jan1-Date.UTC(yr-1,0,1))/60000,22]];
for(var j=0;j<=22;j+=2)js.push([jqm(yr,j),j]);
js.push([jqm(yr+1,0)+(Date.UTC(yr+1,0,1)-jan1)/60000,0]);
var n=0;
while(js[n+1][0]<=t)n++;
var lichun=jqm(yr,2),sui=t>=lichun?yr:yr-1;
// The year's stem and branch, and the month's by the year stem (寅 month of
// a 甲 or 己 year is 丙寅, and so on).
var pillars=function(sui,k){
var ys=(sui-4)%10,mb=(k/2+1)%12;
return {ys:ys,yb:(sui-4)%12,ms:(((ys%5)*2+2)%10+(mb+10)%12)%10,mb:mb};
};
var when=function(x){
var g=new Date(jan1+x*60000),hh=g.getUTCHours(),mm=g.getUTCMinutes(),mo=g.getUTCMonth()+1,dd=g.getUTCDate();
var clock=hh+":"+(mm<10?"0":"")+mm;
return {text:g.getUTCFullYear()+"年"+mo+"月"+dd+"日"+clock,clock:clock,
iso:g.getUTCFullYear()+"-"+(mo<10?"0":"")+mo+"-"+(dd<10?"0":"")+dd+" "+(hh<10?"0":"")+clock};
};
var now=pillars(sui,js[n][1]);
tgn=now.ys;dzn=now.yb;tgy=now.ms;dzy=now.mb;
var w0=when(js[n][0]);
jqf={term:jqn[js[n][1]],time:w0.iso,ambiguous:false};
if(mi!=""||js[n+1][0]>t+59)return "节令："+jqn[js[n][1]]+" "+w0.text+"起 "+dz[dzy]+"月（按节气排）";
// The next 节 falls inside the given hour and no minute says on which side
// the birth was: both sides are given, the lines above being for H:00.
var nk=js[n+1][1],w1=when(js[n+1][0]);
var after=pillars(nk==2?yr:sui,nk);
var side=function(p){return (nk==2?tg[p.ys]+dz[p.yb]+"年":"")+tg[p.ms]+dz[p.mb]+"月";};
jqf={term:jqn[nk],time:w1.iso,ambiguous:true,before:side(now),after:side(after)};
return "节令："+jqn[nk]+" "+w1.text+"起，在出生的这一小时之内而未给分钟：上列按"+h+":"+(mn<10?"0":"")+mn+"排；"+w1.clock+"前为"+side(now)+"，"+w1.clock+"起为"+side(after)+"（按节气排）";
}

// The names of the 24 solar terms in a Gregorian year's order, 小寒 first.
jqn=new Array("小寒","大寒","立春","雨水","惊蛰","春分","清明","谷雨","立夏","小满","芒种","夏至","小暑","大暑","立秋","处暑","白露","秋分","寒露","霜降","立冬","小雪","大雪","冬至")
