// The twelve growth stages (十二长生): where a stem stands at a branch.
define("growth_stages", [], function () {
  "use strict";
  var stages = ["长生", "沐浴", "冠带", "临官", "帝旺", "衰", "病", "死", "墓", "绝", "胎", "养"];
  // The branch of each stem's 长生 (甲 亥, 乙 午, 丙 寅 …). Yang stems count
  // on forward through the branches from it, yin stems backward.
  var birth = [11, 6, 2, 9, 2, 9, 5, 0, 8, 3];

  // The growth stage of stem s at branch b.
  function growthStage(s, b) {
    var c = birth[s];
    return stages[s % 2 == 0 ? (b - c + 12) % 12 : (c - b + 12) % 12];
  }

  return {growthStage: growthStage};
});
