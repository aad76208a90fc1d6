// The page side of the browser build: the command line from the address, the data
// folder in IndexedDB, the console, the back gesture and a small window on the game
// for tests (window.vantrel).
(function () {
  const status = document.getElementById('status');

  // ?autoplay[=MISS_RATE], ?seed=S, ?levels=N: the bot's run, as on the command line.
  const args = [];
  const query = new URLSearchParams(window.location.search);
  if (query.has('autoplay')) {
    const rate = query.get('autoplay');
    args.push(rate ? '--autoplay=' + rate : '--autoplay');
  }
  for (const name of ['seed', 'levels']) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  }
  Module.arguments = args;
  Module.canvas = document.getElementById('canvas');

  // The game logs to stderr with "warning: " / "error: " in front; the console keeps
  // the levels apart. The run report goes to stdout.
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    if (text.startsWith('error: ')) console.error(text);
    else if (text.startsWith('warning: ')) console.warn(text);
    else console.log(text);
  };
  Module.setStatus = function (text) {
    if (!status) return;
    status.textContent = text;
    status.hidden = !text;
  };
  Module.onAbort = function (what) {
    if (status) { status.hidden = false; status.className = 'error'; status.textContent = 'The game stopped: ' + what; }
  };

  // The data folder lives in IndexedDB: read back before main, copied after commits.
  const DATA = '/data';
  // One copy at a time (IDBFS writes it in one transaction); a request during a copy
  // runs once that copy ends. Waiters hear when everything asked for is stored.
  let flushing = false;
  let again = false;
  let waiters = [];
  Module.vantrelFlush = function (done) {
    if (done) waiters.push(done);
    if (flushing) { again = true; return; }
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err) console.error('error: the data folder cannot be saved to IndexedDB: ' + err);
      if (again) { again = false; Module.vantrelFlush(); return; }
      const done = waiters;
      waiters = [];
      done.forEach(function (f) { f(!err); });
    });
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('vantrel-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('error: the saved data cannot be read from IndexedDB: ' + err);
      removeRunDependency('vantrel-data');
    });
  });
  window.addEventListener('pagehide', function () {
    if (Module.calledRun && Module._vantrel_flush) Module._vantrel_flush();
  });

  // The back gesture is the back key: the page keeps one history entry of its own.
  history.pushState({vantrel: true}, '');
  window.addEventListener('popstate', function () {
    history.pushState({vantrel: true}, '');
    if (Module.calledRun && Module._vantrel_back) Module._vantrel_back();
  });

  // For tests: what the game shows, and where a named button is in page pixels.
  let ended = null;
  Module.vantrelEnded = function (code) { ended = code; };
  Module.onRuntimeInitialized = function () { Module.setStatus(''); };
  window.vantrel = {
    ready: function () { return !!Module.calledRun; },
    ended: function () { return ended; },
    state: function () {
      if (!Module.calledRun) return null;
      return JSON.parse(UTF8ToString(Module._vantrel_state()));
    },
    // Game pixels (from the bottom left of the drawable) to page pixels.
    toPage: function (x, y) {
      const r = Module.canvas.getBoundingClientRect();
      const sx = r.width / Module.canvas.width, sy = r.height / Module.canvas.height;
      return {x: r.left + x * sx, y: r.top + (Module.canvas.height - y) * sy};
    },
    button: function (pattern) {
      if (!Module.calledRun) return null;
      const p = JSON.parse(UTF8ToString(Module.ccall('vantrel_button', 'number', ['string'], [pattern])));
      return p ? window.vantrel.toPage(p[0], p[1]) : null;
    },
    // Resolves (true when stored) once the data folder is in IndexedDB.
    flushed: function () { return new Promise(function (done) { Module.vantrelFlush(done); }); },
  };
})();
