// Saved progress: /persist is mounted on IndexedDB and filled before main runs, so the
// preference store finds last session's file when it opens. Linked with --pre-js.
Module.plinkstonePersist = (function () {
  var dir = '/persist';
  var syncing = false;
  var again = false;
  var waiters = [];

  function mount() {
    if (FS.analyzePath(dir).exists) return;
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
  }

  function finished(err) {
    if (err) console.warn('plinkstone: saving to IndexedDB failed: ' + err);
    if (again) {
      again = false;
      FS.syncfs(false, finished);
      return;
    }
    syncing = false;
    waiters.splice(0).forEach(function (resolve) { resolve(); });
  }

  return {
    init: mount,
    // Overlapping syncfs calls race on IndexedDB, so a request during a sync runs after it.
    sync: function () {
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, finished);
    },
    // Resolves once no sync is running (the browser test waits on it before reloading).
    idle: function () {
      return new Promise(function (resolve) { syncing ? waiters.push(resolve) : resolve(); });
    },
    // name -> size of every file in the folder, for checks from outside.
    files: function () {
      var out = {};
      FS.readdir(dir).forEach(function (name) {
        var st = FS.stat(dir + '/' + name);
        if (FS.isFile(st.mode)) out[name] = st.size;
      });
      return out;
    },
  };
})();

Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  Module.plinkstonePersist.init();
  addRunDependency('plinkstone-persist');
  FS.syncfs(true, function (err) {
    // No IndexedDB (private mode, storage off): the game runs and saves nothing.
    if (err) console.warn('plinkstone: saved progress could not be loaded: ' + err);
    removeRunDependency('plinkstone-persist');
  });
});
