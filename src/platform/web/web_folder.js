// The page's folders as the program's files see them, for the file systems
// of web_file_system.cpp. Module.saveditFiles is what the page hands the
// program at its start:
//   rootName  the folder's own name, or '' when the folder is the SAVEGAME
//   folder    a FileSystemDirectoryHandle (the File System Access API), or
//   memory    a Map from a file's name to its bytes (a Uint8Array), and
//   saved     a function the page gives, told the name of a file in memory
//             when a save into it has ended, to offer it as a download.
// A failure is a negative number: its kind, which the C++ side names.
var saveditFailure = { NotFoundError: -1, TypeMismatchError: -1, NotAllowedError: -2,
  SecurityError: -2, NoModificationAllowedError: -2, InvalidModificationError: -2,
  QuotaExceededError: -3, NotReadableError: -4 };
function saveditFailureOf(error) {
  return saveditFailure[error && error.name] || -4;
}
// The handle of a directory or a file inside the folder, by the names of the
// path from it ('' is the folder itself).
async function saveditWalk(inside, kind) {
  var handle = Module.saveditFiles.folder;
  var names = inside === '' ? [] : inside.split('/');
  for (var i = 0; i < names.length; ++i) {
    var last = i === names.length - 1;
    handle = last && kind === 'file' ? await handle.getFileHandle(names[i])
                                     : await handle.getDirectoryHandle(names[i]);
  }
  return handle;
}
var saveditOpened = [];
// Each opened file's bytes as its last read from the start found them.
var saveditWhole = [];
