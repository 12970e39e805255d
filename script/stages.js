// Velmora's optional stages around inq(), loaded after the query script only
// by queries that use them: a lunar date as input, pillars by the solar terms
// (with the table of script/solar_terms.js), the minute of birth, true solar
// time at the birthplace, and the answer as named facts.

// The query with its options, in stages: a lunar date as input becomes the
// Gregorian date it falls on; at a birthplace the clock time becomes true
// solar time; inq() answers for that date and hour; by the solar terms the
// year and month pillars are taken again. Each option that changes the
// pillars adds a line that says why; line 2 shows the date and hour entered.
// Options: rl 1 for a lunar date (rn 1: the month is the leap month), pz 1
// for pillars by the solar terms, mi the minute of birth ("" if not given),
// lo the birthplace's longitude ("" for none) with pl its name, ck 1 for
// times given in Xinjiang time, dp the daylight saving periods of the clock
// (the UTC minutes since 1970 at which each began and ended, in turn).
rl=0
rn=0
pz=0
mi=""
lo=""
pl=""
ck=0
dp=[]
function inqx(){
if(mi!=""&&(!/^[0-9]{1,2}$/.test(mi)||mi>59)){alert("分应在0与59之间。重新输入！");return;}
if(rl==1&&!nlgl())return;
zm=mi==""?0:Number(mi);
var ey=y,em=m,ed=d,eh=h,place="";
if(lo!=""){
// An invalid date or hour gets inq()'s own message.
var g=new Date(Date.UTC(Number(String(y).trim()),m-1,d));
if(!/^[0-9]+$/.test(String(y).trim())||y<1901||y>2050||g.getUTCMonth()!=m-1||g.getUTCDate()!=d||h<0||h>23)return inq();
place=zty();
if(place==undefined)return;
}
var t=inq();
if(t==undefined||(pz!=1&&lo==""))return t;
var l=pz==1?"\r\n"+jqpz():"";
if(lo!=""){
// Line 2 keeps the date and hour as entered.
var shown=(s1+s5+h).length;
var wd=new Date(Date.UTC(Number(String(ey).trim()),em-1,ed)).getUTCDay();
y=ey;m=em;d=ed;h=eh;xq=wd==0?"日":sz[wd-1];
s1="查询结果：\r\n公历："+y+"年";
s5=m+"月"+d+"日（星期"+xq+"）";
// Without new pillars the text needs only its line 2 replaced.
if(pz!=1)return s1+s5+h+t.substring(shown)+"\r\n"+place;
}
return bz()+l+(lo!=""?"\r\n"+place:"");
}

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

// True solar time at the birthplace: the clock time without daylight saving,
// moved by the longitude's distance from the clock's meridian (4 minutes a
// degree: 120° E for Beijing time, 90° E for Xinjiang time) and by the
// equation of time. Sets y m d h and zm (the minute) to it and returns the
// line that says so; says why and returns nothing for a longitude out of
// range or a clock time that did not exist.
function zty(){
// The longitude is read once: reading a decimal text is costly in this engine.
var deg=/^[-+]?[0-9]{1,3}(\.[0-9]+)?$/.test(lo)?Number(lo):NaN;
if(!(deg>=-180&&deg<=180)){alert("经度应为-180到180之间的数，东经为正，西经为负。");return;}
// H:MM of a time in minutes since 1970, by arithmetic: Date objects cost more.
var clock=function(x){var mm=x-Math.floor(x/1440)*1440,hh=Math.floor(mm/60);mm-=hh*60;return hh+":"+(mm<10?"0":"")+mm;};
var L=Date.UTC(Number(String(y).trim()),m-1,d,h,zm)/60000;
var meridian=ck==1?90:120,zone=ck==1?360:480,name=ck==1?"新疆时间":"北京时间";
var dst=0,note="",repeated=false;
for(var i=0;ck!=1&&i+1<dp.length;i+=2){
var s=dp[i],e=dp[i+1];
if(L>=s+480&&L<s+540){alert(y+"年"+m+"月"+d+"日"+clock(L)+"这一北京时间不存在：那天"+clock(s+480)+"时钟拨快一小时到"+clock(s+540)+"（夏令时开始）。");return;}
if(L>=e+480&&L<e+540){note="，夏令时结束时重复的一小时，按标准时间";repeated=true;break;}
if(L>=s+540&&L<e+480){dst=60;note="，夏令时，已减1小时";break;}
}
var t=Math.floor(L-dst+(deg-meridian)*4+eot((L-dst-zone)/1440+2440587.5));
var g=new Date(t*60000),day=t-Math.floor(t/1440)*1440;
y=String(g.getUTCFullYear());m=String(g.getUTCMonth()+1);d=String(g.getUTCDate());h=String(Math.floor(day/60));zm=day%60;
var degrees=(deg<0?"西经":"东经")+lo.replace(/^[-+]/,"")+"°";
ztyf={place:pl,longitude:deg,clock:ck==1?"xinjiang":"beijing",clock_time:clock(L),daylight_saving:dst==60,repeated_hour:repeated,
time:y+"-"+(m<10?"0":"")+m+"-"+(d<10?"0":"")+d+" "+(h<10?"0":"")+clock(t)};
return "真太阳时："+y+"年"+m+"月"+d+"日"+clock(t)+"（"+(pl==""?"":pl+" ")+degrees+"，"+name+clock(L)+note+"）";
}

// The lunar date y (year), m (month, leap if rn is 1), d (day) at hour h as
// the Gregorian date it falls on, by the month codes: sets y, m and d to it
// and returns true, or says why not and returns false.
function nlgl(){
if(!/^[0-9]+$/.test(String(y).trim())||y<1900||y>2050){alert("农历年应在1900—2050之间。重新输入！");return false;}
if(!/^[0-9]{1,2}$/.test(m)||m<1||m>12){alert("农历月应在1与12之间。重新输入！");return false;}
if(!/^[0-9]{1,2}$/.test(d)||d<1||d>30){alert("农历日应在1与30之间。重新输入！");return false;}
var ny=Number(y),nm=Number(m),nd=Number(d);
var name=(rn==1?"闰":"")+(nm==1?"正":sz[nm-1])+"月";
var range="农历日期应落在公历1901年1月1日至2050年12月31日之间，即农历1900年十一月十一至2050年十一月十八。";
var off=0,len=0;
if(ny==1900){
// Before the tables: 十一月 of 29 days and 十二月 of 30 end lunar 1900.
if(rn==1||nm<11){alert(range);return false;}
off=nm==11?-59:-30;len=nm==11?29:30;
}else{
var dec=Math.floor((ny-1901)/10),first=12*((ny-1901)%10);
if(dec!=0)off=ms[dec-1][120];
for(var j=0;j<first;j++)off+=ly[ms[dec][j]];
var c=ms[dec][first+nm-1];
for(j=first;j<first+nm-1;j++)off+=ly[ms[dec][j]];
len=(c==1||c>3)?30:29;
if(rn==1){
if(c<2){alert(ny+"年没有"+name+"。");return false;}
off+=len;len=(c==3||c==5)?30:29;
}
}
if(nd>len){alert(ny+"年"+name+"只有"+len+"天。");return false;}
// From 23:00 the query counts the next lunar day, so hour 23 of a lunar day
// is 23:00 on the Gregorian day before it.
var g=Date.UTC(1901,1,19)+(off+nd-1-(h==23?1:0))*86400000;
if(g<Date.UTC(1901,0,1)||g>Date.UTC(2050,11,31)){alert(range);return false;}
g=new Date(g);
y=String(g.getUTCFullYear());m=String(g.getUTCMonth()+1);d=String(g.getUTCDate());
return true;
}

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


// The same query as named facts, for machine-readable output: inq() computes
// everything; this reads its results back and writes them as JSON text.
function facts(){
var t=inqx();
if(t==undefined)return;
var pillar=function(g,z){return {stem:tg[g],branch:dz[z],stem_element:w[tw[g]],branch_element:w[dw[z]],stem_direction:f[tw[g]],branch_direction:f[dw[z]]};};
var leap=yue.charAt(0)=="闰";
var a=t.indexOf("\r\n五行缺：")+6;
var que=t.substring(a,t.indexOf("\r\n",a));
return JSON.stringify({
gregorian:{year:Number(y),month:Number(m),day:Number(d),weekday:"星期"+xq,hour:Number(h)},
lunar:{year_name:nlgz,month:(p+11)%12+1,month_name:yue.replace("闰","")+"月",leap:leap,day:sz.indexOf(ri.replace("初",""))+1,day_name:ri,hour_branch:dz[dzs]},
spring_festival:{month:cjy,day:cjr,year_before:jq,year_after:jh},
pillars:{year:pillar(tgn,dzn),month:pillar(tgy,dzy),day:pillar(tgr,dzr),hour:pillar(tgs,dzs)},
absent_elements:que=="什么都不缺"?[]:que.split(""),
zodiac:sx[dzn],
convention:pz==1?"solar_terms":"lunar_months",
solar_term:pz==1?jqf:null,
true_solar_time:lo!=""?ztyf:null
});
}
