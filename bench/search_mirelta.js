// Searches a site's mirelta index from node as the search box does (a page of 20 days), counting
// the bytes of the files it loads.
//   node search_mirelta.js PAGES QUERY...
// Prints, for each query, tab-separated: the query, the bytes loaded (search.js and the index
// files the query needed), the days found (all of them, by a second search without a limit), and
// the months among them.
const fs = require('fs'), path = require('path');
const [dir, ...queries] = process.argv.slice(2);
const api = require(path.resolve(dir, 'search.js'));
let bytes = 0;
api.setLoader((name) => {
  const file = path.resolve(dir, 'search-' + name + '.js');
  bytes += fs.statSync(file).size;
  require(file);
  return Promise.resolve();
});
(async () => {
  for (const query of queries) {
    for (const name of Object.keys(require.cache)) if (path.basename(name).startsWith('search-')) delete require.cache[name];
    api.reset();
    bytes = fs.statSync(path.resolve(dir, 'search.js')).size;
    await api.search(query, 20);
    const shown = bytes;
    const all = await api.search(query);
    const months = new Set(all.days.map((d) => d.date.slice(0, 7)));
    console.log(`${query}\t${shown}\t${all.count}\t${months.size}`);
  }
})();
