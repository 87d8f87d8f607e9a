/* mirelta preview: reloads after a rebuild, shows its warnings or the problems of a failed one */
(function () {
  var served = MIRELTA_BUILD;
  /* The words shown, in the user's language: failed, warned (the two headings), fold (the heading's
     hint), close (the close button's name). */
  var texts = MIRELTA_TEXTS;
  if (!window.EventSource) return;
  var id = 'mirelta-problems';
  /* The problems stand in a bar at the foot of the window, so the page's title and newest day stay
     in view; its heading opens and folds the list (folded at a phone's width), and its close button closes it
     until the next rebuild. The glyph comes from the style, so the box's text is the heading and
     the problems alone. */
  var css = '#' + id + '{position:fixed;left:0;right:0;bottom:0;max-height:60%;overflow:auto;z-index:2147483647;' +
    'margin:0;padding:8px 48px 8px 16px;color:#111;font:14px/1.5 monospace;text-align:left;' +
    'box-shadow:0 -2px 8px rgba(0,0,0,.3)}' +
    '#' + id + ' .mirelta-toggle{display:block;width:100%;min-height:32px;margin:0;padding:0;border:0;' +
    'background:none;font:inherit;font-weight:bold;text-align:left;cursor:pointer;color:inherit}' +
    '#' + id + ' .mirelta-close{position:absolute;top:4px;right:8px;width:32px;height:32px;margin:0;' +
    'padding:0;border:0;background:none;font:20px/32px sans-serif;cursor:pointer;color:inherit}' +
    '#' + id + ' .mirelta-close::before{content:"\u00d7"}' +
    '#' + id + ' pre{margin:4px 0 0;white-space:pre-wrap;font:inherit;color:inherit;background:none;border:0}' +
    '#' + id + '.mirelta-folded pre{display:none}' +
    '#' + id + ' .mirelta-toggle::before{content:"\u25be "}' +
    '#' + id + '.mirelta-folded .mirelta-toggle::before{content:"\u25b8 "}';
  function clear() { var old = document.getElementById(id); if (old) old.parentNode.removeChild(old); }
  function style() {
    if (document.getElementById(id + '-style')) return;
    var sheet = document.createElement('style');
    sheet.id = id + '-style';
    sheet.textContent = css;
    (document.head || document.documentElement).appendChild(sheet);
  }
  function show(state) {
    clear();
    var text = state.problems;
    if (!text) return;
    style();
    var failed = state.failed !== false;
    var box = document.createElement('div');
    box.id = id;
    box.setAttribute('role', 'region');
    box.setAttribute('aria-label', 'mirelta');
    box.style.background = failed ? '#fff4f4' : '#fffbe6';
    box.style.borderTop = '4px solid ' + (failed ? '#c00' : '#b58100');
    var folded = window.matchMedia && window.matchMedia('(max-width: 600px)').matches;
    if (folded) box.className = 'mirelta-folded';
    var title = document.createElement('button');
    title.type = 'button';
    title.className = 'mirelta-toggle';
    title.style.color = failed ? '#a00' : '#6b4c00';
    title.setAttribute('aria-expanded', folded ? 'false' : 'true');
    title.textContent = failed ? texts.failed : texts.warned;
    title.title = texts.fold;
    title.addEventListener('click', function () {
      var open = box.className === 'mirelta-folded';
      box.className = open ? '' : 'mirelta-folded';
      title.setAttribute('aria-expanded', open ? 'true' : 'false');
    });
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'mirelta-close';
    close.setAttribute('aria-label', texts.close);
    close.title = texts.close;
    close.addEventListener('click', clear);
    var list = document.createElement('pre');
    list.textContent = text;
    box.appendChild(title);
    box.appendChild(close);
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
