// utility
function greet(name, times) {
  var msg = "Hello, " + name; /* build */
  for (var i = 0; i < times; i++) {
    alert(msg);
  }
  return msg.replace(/l+/g, "L");
}
var count = 2
greet("world", count)