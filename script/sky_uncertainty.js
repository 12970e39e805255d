// How far an instant of the sky (a new moon, a solar term) computed from the
// ephemeris may be off in Universal Time, and so on China's civil clock: the
// uncertainty of ΔT (TT − UT), which no ephemeris can know. The rule, the
// same as the table maker's (tools/astro/delta_t.h), in seconds:
// - 1955 to 2025, measured by atomic clocks: 1 (the tables' own precision);
// - before 1955, reconstructed from old observations: 1 + (1955 − year)² / 2500
//   (2 in 1900, 39 in 1645);
// - after 2025, extrapolated: 1 + 1.5 a year (the decade-long swings of the
//   day's length) + 0.01 × years² (the trend): 59 in 2057, 2.8 minutes in
//   2100, 9.5 minutes in 2200.
define("sky_uncertainty", [], function () {
  "use strict";

  // The uncertainty in seconds of an instant in (fractional) year y.
  function seconds(y) {
    if (y < 1955) return 1 + (1955 - y) * (1955 - y) / 2500;
    if (y <= 2025) return 1;
    var a = y - 2025;
    return 1 + 1.5 * a + 0.01 * a * a;
  }

  // The same as text: "±N秒" or "±N分钟" (whole, rounded up).
  function text(y) {
    var s = Math.ceil(seconds(y));
    return s < 120 ? "±" + s + "秒" : "±" + Math.ceil(s / 60) + "分钟";
  }

  return {seconds: seconds, text: text};
});
