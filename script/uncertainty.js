// How sure the pillars are: the instants near the birth at which any of them
// changes (a 时辰 boundary, the day's change, a 节 or 立春), with the
// pillars from then on.

// The changes of the pillars within `span` minutes either side of the birth
// of v (the entered clock's minute v._.time.entered) for request q: the
// pillars at the window's start, and each minute of the entered clock at
// which they change with the pillars from then on. The year and month
// pillars are by the solar terms when `terms`, else by the lunar months.
function changesAround(v,q,span,terms){
var ck=clockOf(q),E0=v._.time.entered,lo=E0-span,hi=E0+span;
var at=function(E){var t=timeAt(E,ck,q.zone?q.dst:null);return t.rejected==undefined?t:null;};
// The four pillars (texts) at minute E, or null where the clock time did
// not exist.
var P=function(E){
var t=at(E);
if(t==null)return null;
var w=readAt(t.reading,q.zi);
if(w.rejected!=undefined)return null;
if(terms){var tp=termPillars(t.instant);w._.t[0]=tp.ys;w._.z[0]=tp.yb;w._.t[1]=tp.ms;w._.z[1]=tp.mb;}
var r=[];
for(var i=0;i<4;i++)r.push(tg[w._.t[i]]+dz[w._.z[i]]);
return r;
};
// The first minute E of the window at which f(E) reaches b: f grows with E.
var first=function(f,b){
var E=Math.max(lo,Math.min(hi,Math.round(E0+b-f(E0)))),n=0;
while(E>lo&&f(E-1)>=b&&n++<240)E--;
while(E<=hi&&f(E)<b&&n++<240)E++;
return E;
};
var reading=function(E){var t=at(E);return t==null?-Infinity:t.reading;};
var instant=function(E){var t=at(E);return t==null?-Infinity:t.instant;};
// Where the pillars may change: the odd hours of the reading (a new 时辰;
// 23:00 is also the new day), its midnights under 早晚子时, and the 节.
var marks=[],r0=reading(lo),r1=reading(hi),b;
if(r0==-Infinity)r0=E0-span-120;
for(b=Math.floor(r0/60)*60;b<=r1;b+=60){
var hh=((b/60)%24+24)%24;
if(b>r0&&(hh%2==1||(hh==0&&q.zi=="split")))marks.push(first(reading,b));
}
if(terms){
var x0=instant(lo),x1=instant(hi),js=jieAround(v._.time.instant);
for(var j=0;j<js.length;j++){if(js[j][0]>x0&&js[j][0]<=x1)marks.push(first(instant,js[j][0]));}
}
marks.sort(function(a,b){return a-b;});
var start=P(lo),prev=start,list=[];
for(var i=0;i<marks.length;i++){
if(marks[i]>hi||(i>0&&marks[i]==marks[i-1]))continue;
var p=P(marks[i]);
if(p==null)continue;
if(prev==null||p.join()!=prev.join())list.push({E:marks[i],pillars:p});
prev=p;
}
return {start:start,changes:list};
}

// The stage's facts: the changes within q.uncertainty minutes, as times in
// the entered clock and the four pillars from then on.
function uncertainty(v,q){
var c=changesAround(v,q,q.uncertainty,v.convention=="solar_terms"),list=[];
for(var i=0;i<c.changes.length;i++)list.push({time:isoText(c.changes[i].E),pillars:c.changes[i].pillars});
return {minutes:q.uncertainty,changes:list};
}

// The lines that give them: one a change, or one that says there is none.
function uncertaintyLines(u){
if(u.changes.length==0)return ["出生时间前后"+u.minutes+"分钟内，八字不变"];
var lines=[];
for(var i=0;i<u.changes.length;i++){
var c=u.changes[i];
lines.push("出生时间前后"+u.minutes+"分钟内："+c.time+"起八字为"+c.pillars.join("　"));
}
return lines;
}

// The chart's own marks: which of its pillars (by the solar terms) can
// differ within q.uncertainty minutes of the birth, and the changes within
// 15 minutes of it, which the chart always tells, with the pillars before
// and after each.
function markChart(v,q){
var near=15,N=q.uncertainty,span=Math.max(near,N),c=changesAround(v,q,span,true),E0=v._.time.entered;
var own=[],marks=[false,false,false,false],close=[],i,k;
for(i=0;i<4;i++)own.push(v.chart.pillars[i].pillar);
// The pillars hold from each change to the next: those of every stretch
// that reaches into [E0-N, E0+N] are possible.
var seg=[{E:E0-span,pillars:c.start==null?own:c.start}].concat(c.changes);
for(k=0;N>0&&k<seg.length;k++){
var end=k+1<seg.length?seg[k+1].E:Infinity;
if(seg[k].E<=E0+N&&end>E0-N){for(i=0;i<4;i++){if(seg[k].pillars[i]!=own[i])marks[i]=true;}}
}
for(k=1;k<seg.length;k++){
if(Math.abs(seg[k].E-E0)<=near)close.push({time:isoText(seg[k].E),before:seg[k-1].pillars,pillars:seg[k].pillars});
}
v.chart.uncertain=marks;
v.chart.near=close;
}
