// Saved progress: the data folder /persist is in memory, filled before main runs, so the stores
// find last session's files when they open. Every sync copies the folder's changed files to
// localStorage at once, before the call returns, so a save outlives a page closed right after
// it; IndexedDB gets a copy in the background too (older builds kept saves only there, and a
// browser without localStorage still keeps them). Linked with --pre-js.
Module['plinkstonePersist'] = (function () {
  var dir = '/persist';
  var prefix = 'plinkstone.file.';
  var local = null;  // localStorage, when this browser lets the page write it
  var idb = typeof indexedDB !== 'undefined';
  var stopped = false;
  var written = {};  // name -> "mtime size" last copied to localStorage
  var seen = {};  // name -> [mtime, contents] as the last sync (or the load) found the file
  var quotaWarned = false;
  var syncing = false;
  var again = false;
  var waiters = [];

  try {
    var probe = prefix + '.probe';
    window.localStorage.setItem(probe, '1');
    window.localStorage.removeItem(probe);
    local = window.localStorage;
  } catch (e) {
    local = null;
  }

  function toBase64(bytes) {
    var chunks = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      chunks.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return btoa(chunks.join(''));
  }
  function fromBase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  function filesHere() {
    return FS.readdir(dir).filter(function (name) {
      return FS.isFile(FS.stat(dir + '/' + name).mode);
    });
  }

  // Both copies go by time stamps, which count milliseconds: a file saved again within the
  // millisecond of its last sync, at the same size, would look unchanged and its new contents
  // would never be copied. Such a file is moved on by a millisecond.
  function stampChanges() {
    filesHere().forEach(function (name) {
      var path = dir + '/' + name;
      var contents = toBase64(FS.readFile(path));
      var time = FS.stat(path).mtime.getTime();
      var last = seen[name];
      if (last && last[1] !== contents && time <= last[0]) {
        time = last[0] + 1;
        FS.utime(path, time, time);
      }
      seen[name] = [time, contents];
    });
  }

  function copyToLocal() {
    if (!local) return;
    var present = {};
    filesHere().forEach(function (name) {
      present[name] = true;
      var st = FS.stat(dir + '/' + name);
      var stamp = st.mtime.getTime() + ' ' + st.size;
      if (written[name] === stamp) return;
      try {
        local.setItem(prefix + name, toBase64(FS.readFile(dir + '/' + name)));
        written[name] = stamp;
      } catch (e) {
        // Full: a stale copy must not win over IndexedDB's newer one at the next load.
        local.removeItem(prefix + name);
        delete written[name];
        if (!quotaWarned) console.warn('plinkstone: localStorage refused ' + name + ': ' + e);
        quotaWarned = true;
      }
    });
    for (var i = local.length - 1; i >= 0; --i) {
      var key = local.key(i);
      if (key && key.indexOf(prefix) === 0 && !present[key.slice(prefix.length)]) local.removeItem(key);
    }
  }
  function copyFromLocal() {
    if (!local) return;
    for (var i = 0; i < local.length; ++i) {
      var key = local.key(i);
      if (!key || key.indexOf(prefix) !== 0 || key === prefix + '.probe') continue;
      var name = key.slice(prefix.length);
      if (name.indexOf('/') >= 0 || name === '.' || name === '..') continue;
      try {
        FS.writeFile(dir + '/' + name, fromBase64(local.getItem(key)));
      } catch (e) {
        console.warn('plinkstone: a saved file in localStorage is unreadable: ' + name);
      }
    }
  }

  function idbFinished(err) {
    if (err) console.warn('plinkstone: saving to IndexedDB failed: ' + err);
    if (again && !stopped) {
      again = false;
      FS.syncfs(false, idbFinished);
      return;
    }
    again = false;
    syncing = false;
    waiters.splice(0).forEach(function (resolve) { resolve(); });
  }

  // The names are quoted: the page calls them, and the script's minifier renames the rest.
  var api = {
    'init': function () {
      if (FS.analyzePath(dir).exists) return;
      FS.mkdir(dir);
      if (idb) FS.mount(IDBFS, {}, dir);
    },
    // Called after the game loaded its files from IndexedDB: localStorage's are never older.
    'loaded': function (idbError) {
      if (idbError) idb = false;
      copyFromLocal();
      stampChanges();
      filesHere().forEach(function (name) {
        var st = FS.stat(dir + '/' + name);
        if (local && local.getItem(prefix + name) !== null) written[name] = st.mtime.getTime() + ' ' + st.size;
      });
    },
    // After every flush of a store. Overlapping syncfs calls race on IndexedDB, so one asked
    // for during a sync runs after it.
    'sync': function () {
      if (stopped) return;
      stampChanges();
      copyToLocal();
      if (!idb) return;
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, idbFinished);
    },
    // Another tab plays now: nothing this page holds may be written over its progress.
    'stop': function () { stopped = true; },
    // Resolves once no IndexedDB copy is running.
    'idle': function () {
      return new Promise(function (resolve) { syncing ? waiters.push(resolve) : resolve(); });
    },
    // name -> size of every file in the folder, for checks from outside.
    'files': function () {
      var out = {};
      filesHere().forEach(function (name) { out[name] = FS.stat(dir + '/' + name).size; });
      return out;
    },
  };
  // False when nothing the game saves outlives the page (some private modes, storage off).
  Object.defineProperty(api, 'keeps', { get: function () { return !!local || idb; } });
  return api;
})();

Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var persist = Module['plinkstonePersist'];
  persist['init']();
  addRunDependency('plinkstone-persist');
  var done = function (err) {
    if (err) console.warn('plinkstone: saved progress could not be read from IndexedDB: ' + err);
    persist['loaded'](err);
    removeRunDependency('plinkstone-persist');
  };
  try {
    if (typeof indexedDB === 'undefined') done(null); else FS.syncfs(true, done);
  } catch (e) {
    done(e);
  }
});
