// The optional stages around inq(): inqx() runs the query with its options,
// each of which has its stage in a script of its own, loaded after the query
// script only by the queries that use it (script/lunar_input.js,
// script/solar_term_pillars.js with script/solar_terms.js,
// script/true_solar_time.js; script/facts.js answers as named facts).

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
