// The page of savedit's browser edition: the screen the program draws on,
// the keys it reads, the files it edits, and what it tells at the end.
// The program's side is in src/platform/web/.
'use strict';
(() => {
  const kRows = 25;
  const kColumns = 80;
  const kBlank = 0x20 | 7 << 16; // a space, colour 7 on 0
  const kEnhancedKey = 0x100;
  const kNumpad = 3; // KeyboardEvent.DOM_KEY_LOCATION_NUMPAD
  const byId = (id) => document.getElementById(id);
  const screen = byId('screen');
  const openFilesInput = byId('open-files');
  const openFolderButton = byId('open-folder');
  const reopenFolderButton = byId('reopen-folder');
  const startAgainButton = byId('start-again');
  const status = byId('status');
  const accountView = byId('account');
  const downloads = byId('downloads');
  const focusNote = byId('focus-note');

  // The screen is as large as the window lets it be below the controls, so
  // that all its 25 rows show without scrolling; page.css sizes it from this.
  function fitScreen() {
    const above = screen.getBoundingClientRect().top + window.scrollY;
    document.documentElement.style.setProperty('--above-screen', above + 'px');
  }

  // The screen: 25 rows of 80 cells, each cell one element.
  const cells = [];
  const shown = new Uint32Array(kRows * kColumns).fill(kBlank);
  for (let row = 0; row < kRows; ++row) {
    const line = document.createElement('div');
    line.className = 'row';
    for (let column = 0; column < kColumns; ++column) {
      const cell = document.createElement('span');
      cell.className = 'f7 b0';
      cell.textContent = ' ';
      line.appendChild(cell);
      cells.push(cell);
    }
    screen.appendChild(line);
  }

  // What the tests and the benchmark read: wake-ups of the idle wait, the
  // time from a key's event to its cells in the page, and when the last key
  // came.
  const stats = { waits: 0, keyToScreen: [], lastKey: null, ready: null, started: null, firstScreen: null };
  let keyArrived = null;

  function paint(first, frame) {
    for (let i = 0; i < frame.length; ++i) {
      const value = frame[i];
      const at = first + i;
      if (shown[at] === value) continue;
      shown[at] = value;
      const cell = cells[at];
      cell.textContent = String.fromCharCode(value & 0xffff);
      cell.className = 'f' + ((value >>> 16) & 15) + ' b' + ((value >>> 20) & 15);
    }
    const now = performance.now();
    if (stats.firstScreen === null) stats.firstScreen = now;
    if (keyArrived !== null) stats.keyToScreen.push(now - keyArrived);
    keyArrived = null;
  }

  // One run of the program. A run given up (new files chosen) draws nothing
  // more and never wakes again.
  let run = null;
  let files = null; // what the program edits: { memory } or { folder, rootName }
  const offered = new Map(); // a file's name -> its download link, for files in memory

  function makeRun() {
    const self = {
      alive: true,
      keys: [],
      wake: null,
      draw(first, frame) { if (self.alive) paint(first, frame); },
      takeKey() { return self.alive ? self.keys.shift() : undefined; },
      waitForKey(milliseconds) {
        if (!self.alive) return new Promise(() => {});
        ++stats.waits;
        return new Promise((resolve) => {
          if (self.keys.length > 0) { resolve(); return; }
          const done = () => { clearTimeout(timer); self.wake = null; resolve(); };
          const timer = setTimeout(done, milliseconds);
          self.wake = done;
        });
      },
      account(lines) { if (self.alive) accountView.textContent = lines; },
    };
    return self;
  }

  function setRunning(running) {
    startAgainButton.hidden = running;
    startAgainButton.disabled = running;
  }

  async function start() {
    if (run) run.alive = false;
    run = makeRun();
    const thisRun = run;
    accountView.textContent = '';
    stats.started = performance.now();
    stats.firstScreen = null;
    setRunning(true);
    status.textContent = files.memory ? 'Editing the files opened, in this page.'
      : 'Editing the saves in the folder ' + files.folder.name + '.';
    const given = files.memory
      ? { memory: files.memory, rootName: '', saved: (name) => { if (thisRun.alive) offer(name); } }
      : { folder: files.folder, rootName: files.rootName };
    try {
      await createSavedit({
        saveditPage: thisRun,
        saveditFiles: given,
        print: (text) => console.log(text),
        printErr: (text) => console.error(text),
        onExit: () => { if (thisRun.alive) ended(); },
        // Every end comes through here, an error of the program's too; it
        // must throw, or the program would go on after its end.
        quit: (code, reason) => {
          if (thisRun.alive && !(reason && reason.name === 'ExitStatus')) stopped(reason);
          throw reason;
        },
      });
    } catch (failure) {
      if (thisRun.alive) stopped(failure);
    }
  }

  function stopped(reason) {
    run.alive = false;
    status.textContent = 'savedit stopped: ' + reason;
    setRunning(false);
  }

  // The account is below the screen, often out of sight: the status beside
  // the controls tells it too.
  function ended() {
    run.alive = false;
    const told = accountView.textContent.split('\n').filter((line) => line !== '')
      .map((line) => line.replace(/^savedit: /, ''));
    status.textContent = 'savedit has ended: ' +
      (told.length > 0 ? told.join('; ') : 'no file was changed') + '.';
    setRunning(false);
    startAgainButton.focus();
  }

  // After each save into a file held in memory: its bytes as they now are, as
  // a link with the file's own name, and downloaded at once.
  function offer(name) {
    const bytes = files.memory.get(name);
    let link = offered.get(name);
    if (link) {
      URL.revokeObjectURL(link.href);
    } else {
      link = document.createElement('a');
      link.download = name;
      link.textContent = name;
      link.addEventListener('click', () => { link.dataset.downloaded = 'yes'; });
      const item = document.createElement('li');
      item.appendChild(link);
      downloads.appendChild(item);
      offered.set(name, link);
    }
    link.href = URL.createObjectURL(new Blob([bytes.slice()], { type: 'application/octet-stream' }));
    link.dataset.downloaded = 'no';
    link.click();
  }

  function forgetDownloads() {
    for (const link of offered.values()) URL.revokeObjectURL(link.href);
    offered.clear();
    downloads.textContent = '';
  }

  // Files opened or dropped: a SAVEGAME of their own, in memory.
  async function openFiles(chosen) {
    const memory = new Map();
    for (const file of chosen) memory.set(file.name, new Uint8Array(await file.arrayBuffer()));
    forgetDownloads();
    files = { memory };
    start();
  }

  // A folder: the game's folder when it holds a SAVEGAME (in any case),
  // otherwise the SAVEGAME itself.
  async function openFolder(folder) {
    const permission = folder.requestPermission
      ? await folder.requestPermission({ mode: 'readwrite' }) : 'granted';
    if (permission !== 'granted') {
      status.textContent = 'savedit may not write into ' + folder.name + '.';
      return;
    }
    let holdsSaveGame = false;
    for await (const [name, handle] of folder.entries()) {
      if (handle.kind === 'directory' && name.toUpperCase() === 'SAVEGAME') holdsSaveGame = true;
    }
    forgetDownloads();
    files = { folder, rootName: holdsSaveGame ? folder.name : '' };
    start();
  }

  // The folder picked last, kept for the next visit (the browser asks for
  // permission again then).
  function folderStore(mode, act) {
    return new Promise((resolve, reject) => {
      const opening = indexedDB.open('savedit', 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore('folders');
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const request = act(opening.result.transaction('folders', mode).objectStore('folders'));
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      };
    });
  }

  async function offerRememberedFolder() {
    const folder = await folderStore('readonly', (store) => store.get('last')).catch(() => null);
    if (!folder) return;
    reopenFolderButton.textContent = 'Open ' + folder.name + ' again';
    reopenFolderButton.hidden = false;
    reopenFolderButton.onclick = () => { reopenFolderButton.blur(); openFolder(folder); };
  }

  // Keys, wherever the focus is: as the Windows console reports them, by
  // virtual-key code (the browser's keyCode), with the character typed and
  // the modifiers held. The browser keeps its own shortcuts (Ctrl, Alt, the
  // function keys); nothing else reaches the page, so that no key scrolls it
  // or acts on a control.
  function keyFields(event) {
    let character = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    const typed = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 }[event.key];
    if (typed) character = typed;
    let state = 0;
    if (event.shiftKey) state |= 0x10;
    if (event.getModifierState && event.getModifierState('AltGraph')) {
      state |= 0x08 | 0x01; // as Windows reports AltGr: left Ctrl and right Alt
    } else {
      if (event.ctrlKey) state |= 0x08;
      if (event.altKey) state |= 0x02;
      if (event.ctrlKey && /^[a-zA-Z]$/.test(event.key)) character &= 31;
    }
    if (event.location !== kNumpad) state |= kEnhancedKey;
    return [event.keyCode, character, state];
  }

  function browserKeeps(event) {
    return event.metaKey || event.ctrlKey || event.altKey ||
      (event.keyCode >= 112 && event.keyCode <= 123);
  }

  window.addEventListener('keydown', (event) => {
    if (!run || !run.alive || event.isComposing) return;
    run.keys.push(new Uint32Array(keyFields(event)));
    stats.lastKey = performance.now();
    if (keyArrived === null) keyArrived = stats.lastKey;
    if (!browserKeeps(event)) event.preventDefault();
    if (run.wake) run.wake();
  }, true);
  // A button or the file input acts on Space and Enter when they are let go.
  for (const type of ['keyup', 'keypress']) {
    window.addEventListener(type, (event) => {
      if (run && run.alive && !browserKeeps(event)) event.preventDefault();
    }, true);
  }
  window.addEventListener('blur', () => { focusNote.hidden = false; });
  window.addEventListener('focus', () => { focusNote.hidden = true; });
  screen.addEventListener('mousedown', () => screen.focus());
  window.addEventListener('beforeunload', (event) => {
    const unsaved = [...offered.values()].some((link) => link.dataset.downloaded !== 'yes');
    if (unsaved) event.preventDefault();
  });

  openFilesInput.addEventListener('change', () => {
    const chosen = [...openFilesInput.files];
    openFilesInput.blur();
    if (chosen.length > 0) openFiles(chosen);
    openFilesInput.value = '';
  });
  if ('showDirectoryPicker' in window) {
    openFolderButton.hidden = false;
    status.textContent = 'Choose the game folder to edit its saves in place, or open save files (or drop them here).';
    openFolderButton.addEventListener('click', async () => {
      openFolderButton.blur();
      let folder;
      try {
        folder = await window.showDirectoryPicker({ id: 'savedit', mode: 'readwrite' });
      } catch (refused) {
        status.textContent = refused.name === 'AbortError'
          ? 'No folder was opened: pick the game\'s folder and let the browser edit its files ("Allow").'
          : 'The folder could not be opened: ' + refused.message;
        return;
      }
      await folderStore('readwrite', (store) => store.put(folder, 'last')).catch(() => {});
      openFolder(folder);
    });
    offerRememberedFolder();
  }
  startAgainButton.addEventListener('click', () => {
    startAgainButton.blur();
    if (files) start();
  });

  // Files or a folder dropped on the page: a folder's SAVEGAME if it holds
  // one, otherwise the files in it, all held in memory.
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
    const plain = [...event.dataTransfer.files];
    const dropped = [];
    for (const [i, entry] of entries.entries()) {
      if (entry && entry.isDirectory) dropped.push(...await filesOfFolder(entry));
      else if (plain[i]) dropped.push(plain[i]);
    }
    if (dropped.length > 0) openFiles(dropped);
  });

  const entriesOf = (folder) => new Promise((resolve, reject) => {
    const all = [];
    const reader = folder.createReader();
    const more = () => reader.readEntries((some) => {
      if (some.length === 0) { resolve(all); return; }
      all.push(...some);
      more();
    }, reject);
    more();
  });
  const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));

  async function filesOfFolder(folder) {
    const inside = await entriesOf(folder);
    const saveGame = inside.find((entry) => entry.isDirectory && entry.name.toUpperCase() === 'SAVEGAME');
    const saves = saveGame ? await entriesOf(saveGame) : inside;
    const found = [];
    for (const entry of saves) if (entry.isFile) found.push(await fileOf(entry));
    return found;
  }

  window.savedit = { openFiles, openFolder, stats };
  openFilesInput.disabled = false;
  fitScreen();
  window.addEventListener('resize', fitScreen);
  new ResizeObserver(fitScreen).observe(byId('controls'));
  stats.ready = performance.now();
  screen.focus({ preventScroll: true });
})();
