// Velmora query script: calendar tables, the calendar cal() and its drawing, and inq(), which reads the globals y, m, d, h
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
// What a month code says: the days of its month and of the leap month after
// it (0: none). ly is the days a code covers in all.
mc=new Array(new Array(29,0),new Array(30,0),new Array(29,29),new Array(29,30),new Array(30,29),new Array(30,30))
ly=new Array(mc[0][0]+mc[0][1],mc[1][0]+mc[1][1],mc[2][0]+mc[2][1],mc[3][0]+mc[3][1],mc[4][0]+mc[4][1],mc[5][0]+mc[5][1])
tw=new Array(0,0,1,1,2,2,3,3,4,4)
dw=new Array(4,2,0,0,2,1,1,2,3,3,2,4)
// Day 0 of the day count: 19 February 1901, the first day of the lunar year
// that begins in 1901, where the tables begin. The two months before it,
// 十一月 and 十二月 of the lunar year begun in 1900, begin on days -59 and -30.
e0=Date.UTC(1901,1,19)
e1=new Array(-59,-30)
// The lunar months' names as the result writes them, and as people also
// call them (冬月 and 腊月 for the last two).
yn=new Array(new Array("正","正"),new Array("二","二"),new Array("三","三"),new Array("四","四"),new Array("五","五"),new Array("六","六"),new Array("七","七"),new Array("八","八"),new Array("九","九"),new Array("十","十"),new Array("十一","冬"),new Array("十二","腊"))


// The facts of Gregorian year y, month m, day d at hour h (texts as typed)
// as one value: the date, the lunar date, the Spring Festival, the four
// pillars with their elements and directions, the absent elements and the
// zodiac. Or {rejected: why} for an input the calendar does not take. The
// key _ holds what drawing and the stages need beyond the facts: the texts as
// typed (shown) and the pillars as stem and branch indices (t, z).
function cal(y,m,d,h){
var re="重新输入！";
// A year of the range written otherwise than in digits (+1985, 1985.0,
// 0x7C1) is told so; any other that is not digits is out of the range.
var yt=String(y).trim(),yv=Number(yt),digits=/^[0-9]+$/.test(yt);
if(!digits&&yv%1==0&&yv>=1901&&yv<=2050)return {rejected:"年应只写数字，如1985。"+re};
if(!digits||y<1901||y>2050)return {rejected:"年应在1901—2050之间。"+re};
// The Spring Festival of year y and the year names around it.
var gl0=(Date.UTC(y,0,1)-e0)/86400000;
var dy=y-1901;
// The months of the decade's years before year y: the first 12*dy-120*i
// codes of its table (at most its 120).
var i=Math.floor(dy/10),j,nl0=0,tables=ms,codes=tables[i],days=ly,before=12*dy-120*i;
if(i!=0)nl0=tables[i-1][120];
for(j=0;j<120&&j<before;j++)nl0=nl0+days[codes[j]];
var cjr=(nl0-gl0)%31+1,cjy=nl0-gl0>30?2:1;
if(m>12||m<1)return {rejected:"月应在1与12之间。"+re};
if(d>31||d<1)return {rejected:"日应在1与31之间。"+re};
if((m==4||m==6||m==9||m==11)&&d>30)return {rejected:m+"月只有30天。"+re};
if(y%4!=0&&m==2&&d>28)return {rejected:y+"年是平年，2月只有28天。"+re};
if(m==2&&d>29)return {rejected:y+"年是闰年，2月只有29天。"+re};
if(h>23||h<0)return {rejected:"时应在0与23之间。"+re};
// Seconds and days from 23:00 on the eve of day 0: the day turns at 23:00.
var sum=(Date.UTC(y,m-1,d,h)-(e0-3600000))/1000;
var sumd=Math.floor(sum/86400);
var day=(Math.floor((sum-1800)/86400)+51)%7;
var dh=dayHour(sumd,h),tgr=dh[0],dzr=dh[1],tgs=dh[2],dzs=dh[3];
// The lunar month that holds the day: p counts the months from 正月 1901 (1).
for(i=0;i<15;i++){if(tables[i][120]>sumd)break;}
var k=0,p=120*i;
if(i!=0)k=tables[i-1][120];
codes=tables[i];
for(j=0;j<120;j++){
k=k+days[codes[j]];
p=p+1;
if(k>sumd)break;
}
var ri,mij=ms[i][j],leap=false;
if(sumd<e1[1]){ri=sumd-e1[0];p=-1;}
else if(sumd<0){ri=sumd-e1[1];p=0;}
else ri=sumd+ly[mij]-k;
if(mc[mij][1]>0&&ri>=mc[mij][0]){ri=ri-mc[mij][0];leap=true;}
var mn=(p+11)%12;
var tgn=Math.floor((p-1)/12+7)%10,dzn=Math.floor((p-1)/12+1)%12;
return pillars({
gregorian:{year:Number(y),month:Number(m),day:Number(d),weekday:"星期"+(day==0?"日":sz[day-1]),hour:Number(h)},
lunar:{year_name:tg[tgn]+dz[dzn],month:mn+1,month_name:yn[mn][0]+"月",leap:leap,day:ri+1,day_name:ri<10?"初"+sz[ri]:sz[ri],hour_branch:dz[dzs]},
spring_festival:{month:cjy,day:cjr,year_before:tg[(dy+6)%10]+dz[dy%12],year_after:tg[(dy+7)%10]+dz[(dy+1)%12]},
pillars:null,absent_elements:null,zodiac:null,convention:"lunar_months",solar_term:null,true_solar_time:null,
_:{shown:{year:y,month:m,day:d,hour:h},t:[tgn,(p+5)%10,tgr,tgs],z:[dzn,(p+1)%12,dzr,dzs]}
});
}

// The stems and branches of the day and hour pillars, [day stem, day
// branch, hour stem, hour branch], of day number sumd (day 0 is 戊辰) at hour
// h: 23 and 0 are 子, 1 and 2 丑 … 21 and 22 亥; the hour's stem follows from
// the day's.
function dayHour(sumd,h){
var tgr=(sumd+54)%10,dzs=Math.floor((h*1+1)/2)%12;
return [tgr,(sumd+52)%12,((tgr%5)*2+dzs)%10,dzs];
}

// The pillars' facts from their stem and branch indices (v._.t, v._.z, year
// to hour): each pillar's names, elements and directions, the elements none
// of them carries (in the order 金木水火土) and the zodiac of the year.
function pillars(v){
// The tables are read through locals: a global costs this engine far more.
// Which elements the pillars carry is kept by the elements' indices (in w:
// 木火土金水), and the absent ones are listed in the order 金木水火土.
var t=v._.t,z=v._.z,que=[],n=0,x,stems=tg,branches=dz,elements=w,directions=f,te=tw,be=dw;
var four=new Array(4),carried=[false,false,false,false,false],order=[3,0,4,1,2];
for(x=0;x<4;x++){
var s=te[t[x]],b=be[z[x]];
four[x]={stem:stems[t[x]],branch:branches[z[x]],stem_element:elements[s],branch_element:elements[b],stem_direction:directions[s],branch_direction:directions[b]};
carried[s]=true;
carried[b]=true;
}
for(x=0;x<5;x++){if(!carried[order[x]])que[n++]=elements[order[x]];}
v.pillars={year:four[0],month:four[1],day:four[2],hour:four[3]};
v.absent_elements=que;
v.zodiac=sx[z[0]];
return v;
}

// The nine result lines drawn from a facts value.
function draw(v){
// Each line is joined at once ("".concat): this engine makes a new text
// for each piece added with +.
var s=v._.shown,l=v.lunar,c=v.spring_festival,p=v.pillars,a=v.absent_elements,sp="　";
var y=p.year,mo=p.month,dd=p.day,hr=p.hour;
return ["查询结果：",
"".concat("公历：",s.year,"年",s.month,"月",s.day,"日（",v.gregorian.weekday,"）",s.hour,"点"),
"".concat("农历：",l.year_name,"年",l.leap?"闰":"",l.month_name,l.day_name,"日",l.hour_branch,"时"),
"五行缺："+(a.length==0?"什么都不缺":a.join("")),
"".concat("春节：",c.month,"月",c.day,"日 节前：",c.year_before,"年 节后：",c.year_after,"年"),
"".concat("八字：",y.stem,y.branch,sp,mo.stem,mo.branch,sp,dd.stem,dd.branch,sp,hr.stem,hr.branch),
"".concat("五行：",y.stem_element,y.branch_element,sp,mo.stem_element,mo.branch_element,sp,dd.stem_element,dd.branch_element,sp,hr.stem_element,hr.branch_element),
"".concat("方位：",y.stem_direction,y.branch_direction,sp,mo.stem_direction,mo.branch_direction,sp,dd.stem_direction,dd.branch_direction,sp,hr.stem_direction,hr.branch_direction),
"生肖："+v.zodiac];
}

// The query: the nine lines for the globals y, m, d, h, joined by CR LF; a
// rejected input is said through alert() and gives no value.
function inq(){
var v=cal(y,m,d,h);
if(v.rejected!=undefined){alert(v.rejected);return;}
return draw(v).join("\r\n");
}

// For the option queries, whose scripts are modules: the calendar's tables
// and rules as the module "calendar". The plain query loads no modules.
if(typeof define=="function")define("calendar",[],function(){return {tg:tg,dz:dz,sx:sx,w:w,f:f,sz:sz,ms:ms,mc:mc,ly:ly,tw:tw,dw:dw,e0:e0,e1:e1,yn:yn,cal:cal,dayHour:dayHour,pillars:pillars,draw:draw};})
