// The lunar input stage of inqx() (script/stages.js).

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
