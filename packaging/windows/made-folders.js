// The installer's record of the folders it makes above its own (make-msi
// runs these). note, as it installs: the highest of INSTALLDIR's parents
// that is not there yet goes into MADE_FOLDERS, which the registry keeps
// with the folder (an upgrade or a repair keeps the first install's).
// remove, after the removal: those parents, from the lowest up to that one,
// each only while it is empty, and never one that was there before.
var files = new ActiveXObject("Scripting.FileSystemObject");

function note() {
    if (Session.Property("MADE_FOLDERS") !== "") return 1;
    var highest = "";
    for (var folder = files.GetParentFolderName(Session.Property("INSTALLDIR"));
         folder !== "" && !files.FolderExists(folder); folder = files.GetParentFolderName(folder))
        highest = folder;
    Session.Property("MADE_FOLDERS") = highest;
    return 1;
}

// CustomActionData: INSTALLDIR|MADE_FOLDERS
function remove() {
    var data = Session.Property("CustomActionData").split("|");
    var highest = data[1].toLowerCase();
    if (highest === "") return 1;
    for (var folder = files.GetParentFolderName(data[0]); folder !== ""; folder = files.GetParentFolderName(folder)) {
        var name = folder.toLowerCase();
        if (name.length < highest.length || name.substring(0, highest.length) !== highest) break;
        if (files.FolderExists(folder)) {
            var held = files.GetFolder(folder);
            if (held.Files.Count !== 0 || held.SubFolders.Count !== 0) break;
            files.DeleteFolder(folder);
        }
        if (name === highest) break;
    }
    return 1;
}
