// The clocks a birth time may be given in. Each keeps the mean time of a
// meridian: 4 minutes of clock a degree east of Greenwich, so UTC+8 is the
// mean time of 120° E.

// China's civil clock by era, as the calendar and its solar-term table
// reckon: from each UTC minute (since 1970) on, the meridian whose mean time
// it kept. Beijing mean time (116°25′ E, UTC+7:45:40) until 1929-01-01 00:00
// China time, UTC+8 from then.
cn=[[-Infinity,116+25/60],[Date.UTC(1928,11,31,16)/60000,120]]

// The clocks by the names the options use: what a result calls the clock,
// and its meridian by era.
cks={beijing:{name:"北京时间",eras:cn},xinjiang:{name:"新疆时间",eras:[[-Infinity,90]]}}

// The meridian of clock c at the UTC minute x.
function meridianAt(c,x){
var e=cks[c].eras,i=e.length-1;
while(i>0&&x<e[i][0])i--;
return e[i][1];
}
