// Velmora query script: calendar tables and inq(), which reads the globals y, m, d, h
tg=new Array("甲","乙","丙","丁","戊","己","庚","辛","壬","癸")
dz=new Array("子","丑","寅","卯","辰","巳","午","未","申","酉","戌","亥")
sx=new Array("鼠","牛","虎","兔","龙","蛇","马","羊","猴","鸡","狗","猪")
w=new Array("木","火","土","金","水")
f=new Array("东","南","中","西","北")
sz=new Array("一","二","三","四","五","六","七","八","九","十","十一","十二","十三","十四","十五","十六","十七","十八","十九","二十","廿一","廿二","廿三","廿四","廿五","廿六","廿七","廿八","廿九","三十")
m0=new Array(
0,1,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,1,1,
0,1,0,1,2,1,0,0,1,1,0,1,1,1,0,1,0,0,1,0,0,1,1,0,
1,1,0,1,1,0,0,1,0,1,0,1,0,1,1,3,0,1,0,1,0,1,0,1,
0,1,0,1,0,1,1,0,1,0,1,0,1,0,0,1,1,0,1,0,1,1,0,1,
0,4,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,1,1,0,3632)
m1=new Array(
1,0,1,0,0,4,0,1,1,0,1,1,1,0,1,0,0,1,0,0,1,1,0,1,
1,1,0,1,0,0,1,0,0,1,0,1,1,1,0,1,3,0,1,0,0,1,0,1,
1,0,1,1,0,1,0,1,0,1,0,0,1,1,0,1,0,1,1,0,1,0,1,0,
1,2,1,0,1,1,0,1,1,0,1,0,1,0,0,1,0,1,0,1,1,0,1,1,
0,1,0,0,1,0,3,1,0,1,1,1,0,1,0,0,1,0,0,1,0,1,1,1,7294)
m2=new Array(
1,0,1,0,0,1,0,0,1,0,1,1,1,0,1,1,2,1,0,0,1,0,1,1,
0,1,1,0,1,0,1,0,0,1,0,1,0,1,1,0,1,1,0,1,0,1,0,0,
1,0,1,3,1,0,1,1,0,1,0,1,0,0,1,0,1,0,1,1,0,1,1,0,
1,0,0,1,0,1,0,1,0,1,1,1,0,4,0,1,0,0,1,0,1,1,1,1,
0,1,0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,4,0,1,0,1,1,0,10955)
m3=new Array(
1,1,0,1,0,1,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,
0,1,1,0,5,0,1,0,1,0,0,1,0,1,0,1,1,0,1,0,1,1,0,1,
0,0,1,0,1,0,1,1,0,1,1,0,1,0,3,0,0,1,1,0,1,1,1,0,
1,0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,1,0,3,0,1,1,0,1,
1,1,0,0,1,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,14587)
m4=new Array(
1,1,0,1,1,3,0,0,1,0,1,0,1,0,1,1,0,1,0,1,0,1,0,1,
0,1,0,1,0,1,1,0,1,0,1,0,1,0,1,3,0,1,0,1,1,0,1,1,
0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,1,0,0,1,0,1,1,0,1,
1,4,0,1,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,
1,0,1,1,0,1,2,1,0,1,0,1,0,1,1,0,1,1,0,0,1,0,1,0,18249)
m5=new Array(
1,0,1,1,0,1,0,1,0,1,0,1,0,1,0,1,3,0,1,1,0,1,0,1,
0,1,0,0,1,1,0,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,
0,1,3,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,1,
1,0,1,0,1,0,0,4,1,0,1,0,1,1,1,0,1,0,0,1,0,1,0,1,
0,1,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,4,1,0,1,0,1,0,21911)
m6=new Array(
1,0,1,0,1,0,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,0,
1,0,1,2,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,1,1,
0,1,0,1,0,0,1,0,0,1,1,0,1,1,4,1,0,0,1,0,0,1,1,0,
1,1,0,1,1,0,0,1,0,1,0,1,0,1,0,1,1,0,4,1,0,1,0,1,
0,1,0,1,0,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,0,1,25544)
m7=new Array(
0,1,0,0,4,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,1,0,1,
1,0,1,0,0,1,0,0,1,1,0,1,1,1,0,4,0,1,0,0,1,1,0,1,
1,1,0,1,0,0,1,0,0,1,0,1,1,1,0,1,0,1,0,4,0,1,0,1,
1,0,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,0,1,0,1,0,
1,0,0,1,0,5,0,1,1,0,1,0,1,0,0,1,0,1,0,1,1,0,1,1,29206)
m8=new Array(
0,1,0,0,1,0,0,1,1,0,1,1,1,0,1,2,1,0,0,1,0,1,1,1,
1,0,1,0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,1,0,0,4,1,1,
0,1,1,0,1,0,1,0,0,1,0,1,0,1,1,0,1,1,0,1,0,1,0,0,
1,0,1,0,1,4,1,1,0,1,0,0,1,0,1,0,1,0,1,1,0,1,1,0,
1,0,0,1,0,1,0,1,0,1,1,1,0,1,0,0,4,0,1,0,1,1,1,1,32868)
m9=new Array(
0,1,0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,1,0,0,1,0,1,1,
0,1,4,1,0,1,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,
0,1,1,0,1,0,1,4,0,1,0,1,0,1,0,1,1,0,1,0,1,1,0,0,
1,0,1,0,1,0,1,1,0,1,1,0,1,0,0,1,2,1,1,0,1,1,0,1,
1,0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,1,0,0,1,0,1,1,0,36499)
m10=new Array(
1,1,0,4,1,0,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,
1,1,0,1,1,0,1,0,0,1,0,1,0,4,1,1,0,1,0,1,0,1,0,1,
0,1,0,1,0,1,1,0,1,0,1,0,1,0,1,0,1,0,4,1,1,0,1,1,
0,0,1,0,0,1,0,1,1,1,0,1,1,0,0,1,0,0,1,0,1,1,0,1,
1,1,0,0,4,0,1,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,40161)
m11=new Array(
1,0,1,1,0,1,0,0,1,0,1,0,1,0,1,4,1,0,1,0,1,0,1,0,
1,0,1,0,1,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,4,1,0,1,
0,1,0,0,1,0,1,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,
0,1,0,1,0,3,0,1,0,1,1,1,0,1,0,1,0,0,1,0,1,0,1,1,
1,0,1,0,1,0,0,1,0,0,1,1,0,1,1,4,1,0,0,1,0,1,0,1,43823)
m12=new Array(
0,1,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,1,0,1,0,1,0,1,
0,4,0,1,1,0,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,0,
1,0,1,0,0,4,1,0,1,1,1,0,1,0,1,0,0,1,0,0,1,1,1,0,
1,1,0,1,0,0,1,0,0,1,1,0,1,1,1,0,4,0,1,0,0,1,1,0,
1,1,0,1,0,1,0,1,0,0,1,1,0,1,0,1,1,0,1,0,1,0,1,0,47455)
m13=new Array(
0,1,4,1,0,1,1,0,1,0,1,0,1,0,0,1,0,1,1,0,1,1,0,1,
0,1,0,0,1,0,1,0,1,1,4,1,0,1,0,0,1,0,1,0,1,1,0,1,
1,0,1,0,0,1,0,0,1,1,0,1,1,1,0,1,0,3,0,0,1,0,1,1,
1,1,0,1,0,0,1,0,0,1,0,1,1,1,0,1,0,1,0,1,0,0,1,0,
1,1,0,1,4,1,0,1,0,1,0,0,1,0,1,1,0,1,0,1,1,0,1,0,51117)
m14=new Array(
0,1,0,1,0,1,1,0,1,1,0,1,0,4,0,1,0,1,0,1,1,0,1,1,
0,1,0,0,1,0,0,1,1,0,1,1,1,0,1,0,0,1,2,1,0,1,1,1,
1,0,1,0,0,1,0,0,1,0,1,1,1,0,1,0,1,0,1,0,0,1,0,1,
1,0,1,1,3,0,1,0,0,1,0,1,0,1,1,0,1,1,0,1,0,0,1,0,
1,0,1,0,1,1,0,1,1,0,1,0,0,1,3,0,1,0,1,1,0,1,1,0,54779)
ms=new Array(m0,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14)
ly=new Array(29,30,58,59,59,60)
tw=new Array(0,0,1,1,2,2,3,3,4,4)
dw=new Array(4,2,0,0,2,1,1,2,3,3,2,4)


function inq(){
re="重新输入！";
if(!/^[0-9]+$/.test(String(y).trim())||y<1901||y>2050){alert("年应在1901—2050之间。"+re);return;}
gl0=(Date.UTC(y,0,1)-Date.UTC(1901,1,19))/86400000;
dy=y-1901;
i=Math.floor(dy/10);
nl0=0;
if(i!=0)nl0=ms[i-1][120];
n=120*i;
for(j=0;j<120;j++){
n=n+1;
if(n>12*dy)break;
nl0=nl0+ly[ms[i][j]];
}
cjr=(nl0-gl0)%31+1;
cjy=1;
if(nl0-gl0>30)cjy=2;
jq=tg[(dy+6)%10]+dz[dy%12];
jh=tg[(dy+7)%10]+dz[(dy+1)%12];
s1="查询结果：\r\n公历："+y+"年";
s2="\r\n春节："+cjy+"月"+cjr+"日 节前："+jq+"年 节后："+jh+"年";
if(m>12||m<1){alert("月应在1与12之间。"+re);return;}
if(d>31||d<1){alert("日应在1与31之间。"+re);return;}
if((m==4||m==6||m==9||m==11)&&d>30){alert(m+"月只有30天。"+re);return;}
if(y%4!=0&&m==2&&d>28){alert(y+"年是平年，2月只有28天。"+re);return;}
if(m==2&&d>29){alert(y+"年是闰年，2月只有29天。"+re);return;}
if(h>23||h<0){alert("时应在0与23之间。"+re);return;}
sum=(Date.UTC(y,m-1,d,h)-Date.UTC(1901,1,18,23))/1000;
sumd=Math.floor(sum/86400);
day=(Math.floor((sum-1800)/86400)+51)%7;
xq="日";
if(day!=0)xq=sz[day-1];
tgr=(sumd+54)%10;
dzr=(sumd+52)%12;
gzr=tg[tgr]+dz[dzr];
dzs=Math.floor((h*1+1)/2)%12;
tgs=((tgr%5)*2+dzs)%10;
gzs=tg[tgs]+dz[dzs];
for(var i=0;i<15;i++){if(ms[i][120]>sumd)break;}
k=0;
if(i!=0)k=ms[i-1][120];
p=120*i;
for(j=0;j<120;j++){
k=k+ly[ms[i][j]];
p=p+1;
if(k>sumd)break;
}
if(sumd+30<0){ri=59+sumd;p=-1;}
else if(sumd<0){ri=30+sumd;p=0;}
else ri=sumd+ly[ms[i][j]]-k;
yue="正";
if((p+11)%12!=0)yue=sz[(p+11)%12];
mij=ms[i][j];
if((mij==2||mij==3)&&ri>28){ri=ri-29;yue="闰"+yue;}
else if((mij==4||mij==5)&&ri>29){ri=ri-30;yue="闰"+yue;}
if(ri<10)ri="初"+sz[ri];
else ri=sz[ri];
tgn=Math.floor((p-1)/12+7)%10;
dzn=Math.floor((p-1)/12+1)%12;
gzn=tg[tgn]+dz[dzn];
tgy=(p+5)%10;
dzy=(p+1)%12;
gzy=tg[tgy]+dz[dzy];
s5=m+"月"+d+"日（星期"+xq+"）";
s6="\r\n农历："+gzn+"年"+yue+"月"+ri+"日";
nlgz=gzn;
return bz();
}

// The result text from the four pillars: tgn dzn the year, tgy dzy the
// month, tgr dzr the day, tgs dzs the hour (stem and branch indices); with
// their elements, the absent elements, their directions and the zodiac.
function bz(){
gzn=tg[tgn]+dz[dzn];
gzy=tg[tgy]+dz[dzy];
s7="\r\n生肖："+sx[dzn];
tn=tw[tgn];dn=dw[dzn];
ty=tw[tgy];dy=dw[dzy];
tr=tw[tgr];dr=dw[dzr];
ts=tw[tgs];ds=dw[dzs];
var sp="　";
var wuxing=w[tn]+w[dn]+sp+w[ty]+w[dy]+sp+w[tr]+w[dr]+sp+w[ts]+w[ds];
var wx="金,木,水,火,土";
var wx1=wx.split(",");
var que="";
for(var x=0;x<wx1.length;x++){if(wuxing.indexOf(wx1[x])<0)que=que+wx1[x];}
if(que=="")que="什么都不缺";
abc=s1+s5+h+"点"+s6+dz[dzs]+"时"+"\r\n"+"五行缺："+que+s2+"\r\n"+"八字："+gzn+sp+gzy+sp+gzr+sp+gzs+"\r\n"+"五行："+w[tn]+w[dn]+sp+w[ty]+w[dy]+sp+w[tr]+w[dr]+sp+w[ts]+w[ds]+"\r\n"+"方位："+f[tn]+f[dn]+sp+f[ty]+f[dy]+sp+f[tr]+f[dr]+sp+f[ts]+f[ds]+s7;
return abc;
}


// The query with its options, in stages: a lunar date as input becomes the
// Gregorian date it falls on; inq() answers for that date; by the solar terms
// the year and month pillars are taken again and a tenth line says why.
// Options: rl 1 for a lunar date (rn 1: the month is the leap month), pz 1
// for pillars by the solar terms, mi the minute of birth ("" if not given).
rl=0
rn=0
pz=0
mi=""
function inqx(){
if(mi!=""&&(!/^[0-9]{1,2}$/.test(mi)||mi>59)){alert("分应在0与59之间。重新输入！");return;}
if(rl==1&&!nlgl())return;
var t=inq();
if(t==undefined||pz!=1)return t;
var l=jqpz();
return bz()+"\r\n"+l;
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
var yr=Number(y),mn=mi==""?0:Number(mi);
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
return "节令："+jqn[nk]+" "+w1.text+"交节，在"+h+"时之内而未给分钟：上列按"+h+":00排；"+w1.clock+"前为"+side(now)+"，"+w1.clock+"起为"+side(after)+"（按节气排）";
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
solar_term:pz==1?jqf:null
});
}
