Item { a: [ { b: c } ] /* x */ d: e // f
 }