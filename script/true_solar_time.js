// The true solar time stage of inqx() (script/stages.js).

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
