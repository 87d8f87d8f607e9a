/* mirelta preview: reloads after a rebuild, shows its warnings or the problems of a failed one */
(function () {
  var served = MIRELTA_BUILD;
  if (!window.EventSource) return;
  var id = 'mirelta-problems';
  function clear() { var old = document.getElementById(id); if (old) old.parentNode.removeChild(old); }
  function show(state) {
    clear();
    var text = state.problems;
    if (!text) return;
    var failed = state.failed !== false;
    var box = document.createElement('div');
    box.id = id;
    box.setAttribute('style', 'position:fixed;left:0;right:0;top:0;max-height:80%;overflow:auto;z-index:2147483647;margin:0;padding:12px 16px;background:' + (failed ? '#fff4f4' : '#fffbe6') + ';color:#111;border-bottom:4px solid ' + (failed ? '#c00' : '#b58100') + ';font:14px/1.5 monospace;text-align:left;box-shadow:0 2px 8px rgba(0,0,0,.3);');
    var title = document.createElement('div');
    title.setAttribute('style', 'font-weight:bold;margin-bottom:6px;color:' + (failed ? '#a00' : '#6b4c00'));
    title.textContent = failed ? 'mirelta: the last rebuild failed; this page is from the run before.'
                               : 'mirelta: the last rebuild succeeded with problems; this page is up to date.';
    var list = document.createElement('pre');
    list.setAttribute('style', 'margin:0;white-space:pre-wrap;font:inherit;color:inherit;background:none;border:0;');
    list.textContent = text;
    box.appendChild(title);
    box.appendChild(list);
    (document.body || document.documentElement).appendChild(box);
  }
  function read(e) { try { return JSON.parse(e.data); } catch (x) { return {}; } }
  var events = new EventSource('/__mirelta/events');
  events.addEventListener('state', function (e) {
    var state = read(e);
    if (state.build !== served) { events.close(); location.reload(); return; }
    show(state);
  });
  events.addEventListener('problems', function (e) { show(read(e)); });
  events.addEventListener('reload', function () { clear(); events.close(); location.reload(); });
})();
