// An outside automation client: creates both servers by ProgID, as a
// script host does, and checks what a script can see of them.
var failures = 0;
function check(what, ok, detail) {
  if (!ok) {
    failures++;
    WScript.Echo("client.js: FAILED " + what + (detail === undefined ? "" : ": " + detail));
  }
}
function code(e) { return e.number & 0xFFFF; }

try {
  var addin = new ActiveXObject("Halyard.TessaryVSAddin");
  // Any object serves as the repository for the version query.
  var holder = new ActiveXObject("Scripting.Dictionary");
  var version = addin.VantorLink_Version(holder);
  check("VantorLink_Version", version === "3.0.0", version);

  // A script object answers the repository's members by name.
  var host = { LibraryVersion: 785, ConnectionsEnabled: true };
  check("Tessary_Connect", addin.Tessary_Connect(host) === "Vantor");
  check("top-level entry in a diagram", addin.Tessary_GetMenuItems(host, "Diagram", "") === "-&Visual Studio");
  // The main-menu entries come as an array of strings, which Wine's script
  // engines cannot look inside (the C++ client checks the entries); here
  // both levels must answer without an error.
  var top = addin.Tessary_GetMenuItems(host, "MainMenu", "");
  var sub = addin.Tessary_GetMenuItems(host, "MainMenu", "-&Visual Studio");
  check("main menu answers", top !== null && sub !== null);
  check("help entry leaves the state alone", addin.Tessary_GetMenuState(host, "MainMenu", "-&Visual Studio", "&Help", true, false) === undefined);

  var utility = new ActiveXObject("CorvaneCompareLib.Utility");
  // An array of dispatch references, likewise taken but not read.
  var running = utility.GetActiveObjects("VisualStudio.DTE");
  check("GetActiveObjects answers", running !== null);
  var raised = 0;
  try { utility.GetActiveObjects(5); } catch (e) { raised = code(e); check("error text", e.description === "Matching string not specified.", e.description); }
  check("a number as Matching fails with 1000", raised === 1000, raised);
  // The compare control, created by ProgID without a container: it keeps
  // its rows all the same.
  var tree = new ActiveXObject("CorvaneCompareLib.QuilletCtrl.1");
  tree.InsertColumn(0, "Element", 0, 200);
  tree.InsertColumn(1, "Model", 0, 120);
  var shop = tree.InsertCompareItem(0, 0, "Shop");
  var order = tree.InsertCompareItem(shop, 1, "Order");
  check("InsertCompareItem answers handles", shop !== 0 && order !== 0, shop + " " + order);
  tree.SetItemText(order, 4, "class Shop.Order");
  check("GetItemText", tree.GetItemText(order, 4) === "class Shop.Order", tree.GetItemText(order, 4));
  check("GetItemText of part 0", tree.GetItemText(order, 0) === "Order");
  check("GetItemCount", tree.GetItemCount() === 2, tree.GetItemCount());
  check("GetTreeItem", tree.GetTreeItem(0) === shop);
  check("DeleteItem by its table name", tree.DeleteItem(order) === true);
  check("DeletTItem of a deleted row", tree.DeletTItem(order) === false);
  tree.LockWindowUpdate = true;
  check("LockWindowUpdate", tree.LockWindowUpdate === true);
  check("DeleteAllItems", tree.DeleteAllItems() === true && tree.GetItemCount() === 0);
  addin.Tessary_Disconnect();
} catch (e) {
  failures++;
  WScript.Echo("client.js: FAILED with error " + e.number + " " + e.description);
}
if (failures === 0) WScript.Echo("client.js: all passed");
WScript.Quit(failures === 0 ? 0 : 1);
