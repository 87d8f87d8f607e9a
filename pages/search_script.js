// Searches the diary from the search-*.js files beside the page; no server, no network beyond
// them. A day matches when its width-folded text holds every blank-separated word of the
// folded query; the shards only narrow the days to test.
(function (root) {
  'use strict';

  var HALF_KATAKANA = [
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x3099, 0x309A];
  var VOICED = 0x3099, SEMI_VOICED = 0x309A;
  var OTHER_VOICED = { 0x30A6: 0x30F4, 0x30EF: 0x30F7, 0x30F0: 0x30F8, 0x30F1: 0x30F9, 0x30F2: 0x30FA, 0x30FD: 0x30FE };

  function foldOne(c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    if (c === 0x3000 || c === 0xA0) return 0x20;
    if (c >= 0xFF61 && c <= 0xFF9F) return HALF_KATAKANA[c - 0xFF61];
    return c;
  }

  function isHaGyou(c) {
    return c === 0x30CF || c === 0x30D2 || c === 0x30D5 || c === 0x30D8 || c === 0x30DB;
  }

  function composed(base, mark) {
    if (mark === SEMI_VOICED) return isHaGyou(base) ? base + 2 : 0;
    if ((base >= 0x30AB && base <= 0x30C2 && base % 2 === 1) || (base >= 0x30C4 && base <= 0x30C8 && base % 2 === 0) ||
        isHaGyou(base)) return base + 1;
    return OTHER_VOICED[base] || 0;
  }

  // The folded code points of `text`, each with the index in `text` (UTF-16) it starts from.
  function foldWithPlaces(text) {
    var codes = [], places = [];
    for (var i = 0; i < text.length;) {
      var raw = text.codePointAt(i);
      var c = foldOne(raw);
      if ((c === VOICED || c === SEMI_VOICED) && codes.length > 0) {
        var both = composed(codes[codes.length - 1], c);
        if (both) {
          codes[codes.length - 1] = both;
          i += raw > 0xFFFF ? 2 : 1;
          continue;
        }
      }
      codes.push(c);
      places.push(i);
      i += raw > 0xFFFF ? 2 : 1;
    }
    return { codes: codes, places: places };
  }

  function foldText(text) {
    var codes = foldWithPlaces(text).codes, out = '';
    for (var i = 0; i < codes.length; i += 4096) out += String.fromCodePoint.apply(null, codes.slice(i, i + 4096));
    return out;
  }

  function words(query) {
    return foldText(query).split(/[ \t\r\n]+/).filter(function (w) { return w.length > 0; });
  }

  // FNV-1a over the key's code points, as the index writer hashes them.
  function keyHash(codes) {
    var h = 2166136261;
    for (var i = 0; i < codes.length; ++i) {
      h ^= codes[i];
      h = Math.imul(h, 16777619) >>> 0;
    }
    return h >>> 0;
  }

  // Keys a word's days all hold: the character itself, or pairs of adjacent ones from the word:
  // the first, the last and, for words of six characters or more, one from the middle. The text
  // test decides, so three pairs narrow enough and a long word loads no more than three shards.
  function keysOf(word) {
    var codes = Array.from(word, function (ch) { return ch.codePointAt(0); });
    if (codes.length === 1) return [codes];
    var starts = [0];
    if (codes.length >= 6) starts.push((codes.length >> 1) - 1);
    if (codes.length >= 3) starts.push(codes.length - 2);
    return starts.map(function (i) { return [codes[i], codes[i + 1]]; });
  }

  var loaded = {}, pending = {};

  function put(name, data) {
    loaded[name] = data;
  }

  function has(name) {
    return Object.prototype.hasOwnProperty.call(loaded, name);
  }

  // Loads search-NAME.js from beside this script as a <script>, which file:// pages allow; the
  // file hands its data to put() as it runs.
  var base = '';
  if (typeof document !== 'undefined' && document.currentScript) base = document.currentScript.src.replace(/[^\/]*$/, '');
  function loadByScript(name) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = base + 'search-' + name + '.js';
      script.onload = function () { resolve(); };
      script.onerror = function () { reject(new Error('search-' + name + '.js')); };
      document.head.appendChild(script);
    });
  }
  var loader = loadByScript;

  function load(name) {
    if (has(name)) return Promise.resolve(loaded[name]);
    if (!pending[name]) {
      pending[name] = loader(name).then(function () {
        delete pending[name];
        if (!has(name)) throw new Error('search-' + name + '.js');
        return loaded[name];
      }, function (error) {
        delete pending[name];
        throw error;
      });
    }
    return pending[name];
  }

  function pad(n) { return ('00' + n).slice(-3); }

  // The ids of a day list (ascending, written as differences).
  function daysOf(list) {
    var ids = new Array(list.length), id = 0;
    for (var i = 0; i < list.length; ++i) ids[i] = id += list[i];
    return ids;
  }

  // The ids of `ids` (ascending) that the day list `list` holds too, read from its differences.
  function keepListed(ids, list) {
    var kept = 0, j = 0, id = list.length > 0 ? list[0] : 0;
    for (var i = 0; i < ids.length && j < list.length; ++i) {
      while (id < ids[i] && ++j < list.length) id += list[j];
      if (j < list.length && id === ids[i]) ids[kept++] = id;
    }
    ids.length = kept;
    return ids;
  }

  // The days that every list holds: the shortest list read whole, the others only compared.
  function daysOfAll(lists) {
    lists.sort(function (a, b) { return a.length - b.length; });
    var ids = daysOf(lists[0]);
    for (var i = 1; i < lists.length && ids.length > 0; ++i) ids = keepListed(ids, lists[i]);
    return ids;
  }

  function snippetOf(text, word) {
    var folded = foldWithPlaces(text);
    var wordCodes = Array.from(word, function (ch) { return ch.codePointAt(0); });
    for (var i = 0; i + wordCodes.length <= folded.codes.length; ++i) {
      var k = 0;
      while (k < wordCodes.length && folded.codes[i + k] === wordCodes[k]) ++k;
      if (k < wordCodes.length) continue;
      var start = folded.places[i];
      var end = i + k < folded.places.length ? folded.places[i + k] : text.length;
      var from = Math.max(0, start - 30), to = Math.min(text.length, end + 50);
      return { before: (from > 0 ? '…' : '') + text.slice(from, start), match: text.slice(start, end),
               after: text.slice(end, to) + (to < text.length ? '…' : '') };
    }
    return null;
  }

  // The months of `meta` whose days `ids` (ascending) are among, newest first, each with its ids.
  function monthsOf(meta, ids) {
    var groups = [], m = meta.months.length - 1;
    for (var i = ids.length - 1; i >= 0; --i) {
      while (m >= 0 && ids[i] < meta.months[m][1]) --m;
      if (m < 0) break;
      var month = meta.months[m];
      if (ids[i] >= month[1] + month[2]) continue;
      if (groups.length === 0 || groups[groups.length - 1].month !== month[0]) groups.push({ month: month[0], ids: [] });
      groups[groups.length - 1].ids.push(ids[i]);
    }
    return groups;
  }

  // The days that hold every word of `query`, newest first, at most `limit` of them (all when it
  // is left out): { count, atLeast, days: [{ date, heading, link, snippet: { before, match, after } }] }.
  // A word of one or two characters is a key of the index, whose days then are the answer: its
  // count is known, and only the months of the days shown are loaded. Longer words are tested
  // in the days' text, month by month, newest first, until `limit` days are found; the count is
  // then of the months tested, `atLeast` set when some were left.
  function search(query, limit) {
    var ws = words(query);
    if (!limit) limit = Infinity;
    if (ws.length === 0) return Promise.resolve({ count: 0, atLeast: false, days: [] });
    return load('meta').then(function (meta) {
      var keys = [];
      ws.forEach(function (w) { keys = keys.concat(keysOf(w)); });
      return Promise.all(keys.map(function (key) {
        var shard = 'shard-' + pad(keyHash(key) & (meta.shards - 1));
        return load(shard).then(function (data) {
          return data[String.fromCodePoint.apply(null, key)] || [];
        });
      })).then(function (lists) {
        var ids = daysOfAll(lists);
        var keyed = ws.every(function (w) { return Array.from(w).length <= 2; });
        var groups = monthsOf(meta, ids), found = [];
        var test = function (store, group) {
          group.ids.forEach(function (id) {
            var day = store.days[id - store.first];
            if (!day) return;
            var text = day[3].join('\n');
            var folded = foldText(text);
            if (!ws.every(function (w) { return folded.indexOf(w) >= 0; })) return;
            var paragraph = 0;
            while (paragraph < day[3].length && foldText(day[3][paragraph]).indexOf(ws[0]) < 0) ++paragraph;
            var anchor = paragraph === 0 ? day[0] : day[0].slice(8) + '-' + paragraph;
            found.push({ id: id, date: day[0], heading: day[1], link: day[2] + '#' + anchor,
                         snippet: snippetOf(day[3][paragraph] || '', ws[0]) });
          });
        };
        // The months of the first `limit` days the index names are loaded together at once (for
        // words of the index those are the days shown); then, while days are missing, more months in
        // rounds that double, each round loaded together.
        var first = 0;
        for (var covered = 0; first < groups.length && covered < limit; ++first) covered += groups[first].ids.length;
        var next = function (from, size) {
          if (from >= groups.length || found.length >= limit) return Promise.resolve(from);
          var round = groups.slice(from, from + size);
          return Promise.all(round.map(function (group) { return load('days-' + group.month); })).then(function (stores) {
            stores.forEach(function (store, i) { test(store, round[i]); });
            return next(from + round.length, size * 2);
          });
        };
        return next(0, Math.max(first, 1)).then(function (tested) {
          found.sort(function (a, b) { return a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id; });
          var atLeast = !keyed && tested < groups.length;
          return { count: keyed ? ids.length : found.length, atLeast: atLeast, days: found.slice(0, limit) };
        });
      });
    });
  }

  var PAGE = 20;

  function show(box, answer, more) {
    var list = box.querySelector('.mirelta-search-results');
    var count = box.querySelector('.mirelta-search-count');
    var old = box.querySelector('.mirelta-search-more');
    if (old) old.parentNode.removeChild(old);
    list.textContent = '';
    count.textContent = answer ? answer.count + '日' + (answer.atLeast ? '以上' : '') : '';
    if (!answer) return;
    answer.days.forEach(function (day) {
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = day.link;
      link.textContent = day.heading;
      item.appendChild(link);
      if (day.snippet) {
        var p = document.createElement('p');
        p.appendChild(document.createTextNode(day.snippet.before));
        var mark = document.createElement('mark');
        mark.textContent = day.snippet.match;
        p.appendChild(mark);
        p.appendChild(document.createTextNode(day.snippet.after));
        item.appendChild(p);
      }
      list.appendChild(item);
    });
    if (answer.atLeast || answer.days.length < answer.count) {
      var button = document.createElement('button');
      button.type = 'button';
      button.className = 'mirelta-search-more';
      button.textContent = 'もっと見る';
      button.addEventListener('click', more);
      list.parentNode.insertBefore(button, list.nextSibling);
    }
  }

  function attach(box) {
    var input = box.querySelector('input');
    var asked = 0, limit = PAGE;
    var ask = function () {
      var mine = ++asked;
      if (words(input.value).length === 0) { show(box, null); return; }
      search(input.value, limit).then(function (answer) {
        if (mine === asked) show(box, answer, function () { limit += PAGE; ask(); });
      }, function (error) {
        if (mine === asked) box.querySelector('.mirelta-search-count').textContent = '読み込めません: ' + error.message;
      });
    };
    input.addEventListener('input', function () { limit = PAGE; ask(); });
    // The meta file (a few KB) comes with the page, so that a query waits only for its own files;
    // a failure here shows when a query asks again.
    load('meta').catch(function () {});
    // A link may carry its query: index.html?q=京都
    var given = new URLSearchParams(location.search).get('q');
    if (given) {
      input.value = given;
      ask();
    }
  }

  var api = { put: put, fold: foldText, search: search, setLoader: function (f) { loader = f; },
              reset: function () { loaded = {}; pending = {}; } };
  root.mireltaSearch = api;
  if (typeof document !== 'undefined') {
    var start = function () { Array.prototype.forEach.call(document.querySelectorAll('.mirelta-search'), attach); };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start); else start();
  }
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
