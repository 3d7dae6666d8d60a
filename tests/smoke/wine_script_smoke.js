// Wine's own script host reaching an in-process COM server by ProgID, as
// the end-to-end clients do with ours.
var d = new ActiveXObject("Scripting.Dictionary");
d.Add("answer", 42);
WScript.Echo("dictionary says " + d.Item("answer"));
WScript.Quit(d.Count === 1 ? 0 : 1);
