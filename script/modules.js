// The calendar's modules. Every script but this one is a module:
//
//   define("ten_gods", ["stems_branches"], function (stemsBranches) {
//     "use strict";
//     ...
//     return {tenGod: tenGod};
//   });
//
// names the module, the modules it needs and its body. The body runs once
// every module it needs has run, with their exports as its arguments, and
// returns its own exports: the names other modules may use. Everything else
// in a body is the module's own. Exports are frozen, so no module can change
// another's names. Modules may load in any order: a module waits until the
// modules it needs are there.
//
// A module that uses others only for some requests (the option query's
// entry uses the chart only for a chart) lists them after its needs:
//
//   define("ask", ["calendar", ...], ["chart", ...], function (calendar, ...) {
//
// They are not waited for and not arguments; need("chart") gives the
// module's exports where it is used, and throws when it was not loaded,
// which the host's loading table (query/query_action.cpp) then has to list.
// The build (query/compile_scripts.cpp) checks that every need() of a module
// is declared, and that every module declared is defined.
"use strict";
var define, need;
(function () {
  var waiting = [], made = {};

  function ready(module) {
    for (var i = 0; i < module.needs.length; i++) {
      if (!made.hasOwnProperty(module.needs[i])) return false;
    }
    return true;
  }

  function make(module) {
    var exports = [];
    for (var i = 0; i < module.needs.length; i++) exports.push(made[module.needs[i]]);
    made[module.name] = Object.freeze(module.body.apply(null, exports));
  }

  define = function (name, needs, mayNeed, body) {
    if (made.hasOwnProperty(name)) throw new Error("module " + name + " is defined twice");
    // Without optional needs the body is the third argument.
    if (typeof mayNeed == "function") body = mayNeed;
    waiting.push({name: name, needs: needs, body: body});
    // Each module made lets those waiting for it run, in turn.
    for (var i = 0; i < waiting.length;) {
      if (ready(waiting[i])) {
        make(waiting.splice(i, 1)[0]);
        i = 0;
      } else {
        i++;
      }
    }
  };

  need = function (name) {
    if (!made.hasOwnProperty(name)) throw new Error("module " + name + " was not loaded for this query");
    return made[name];
  };
})();
