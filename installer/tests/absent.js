// After removal (and before installation) neither server can be created
// by its ProgID: the script host reports error 429.
var failures = 0;
var progIds = ["Halyard.TessaryVSAddin", "CorvaneCompareLib.Utility"];
for (var i = 0; i < progIds.length; i++) {
  var raised = 0;
  try { new ActiveXObject(progIds[i]); } catch (e) { raised = e.number & 0xFFFF; }
  if (raised !== 429) {
    failures++;
    WScript.Echo("absent.js: FAILED " + progIds[i] + " gave " + (raised === 0 ? "an object" : "error " + raised));
  }
}
if (failures === 0) WScript.Echo("absent.js: all passed");
WScript.Quit(failures === 0 ? 0 : 1);
