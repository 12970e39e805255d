// The query answered as named facts, for machine-readable output, through
// inqx() (script/stages.js) and whichever stages its options load.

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
