// Searches a site indexed by pagefind the way its browser script does, from node: the site is
// served on a local port and every byte the script fetches is counted.
//   node search_pagefind.mjs SITE QUERY...
// Prints, for each query, tab-separated: the query, the bytes fetched (the script itself, its
// wasm and index files, and the fragments of the first 20 results, as a page of results shows
// them), the pages found, and the days (sub-results) in all of them.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [site, ...queries] = process.argv.slice(2);
let fetched = 0;
const server = http.createServer((request, response) => {
  const file = path.join(site, decodeURIComponent(new URL(request.url, 'http://x').pathname));
  fs.readFile(file, (error, bytes) => {
    if (error) { response.writeHead(404); response.end(); return; }
    fetched += bytes.length;
    response.writeHead(200, { 'Content-Type': file.endsWith('.json') ? 'application/json' : 'application/octet-stream' });
    response.end(bytes);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/pagefind/`;

const script = path.join(site, 'pagefind', 'pagefind.js');
for (const query of queries) {
  // A fresh copy of the script for each query, as a fresh page would load it.
  const copy = path.join(site, 'pagefind', `pagefind-${Math.random().toString(36).slice(2)}.mjs`);
  fs.copyFileSync(script, copy);
  const pagefind = await import(pathToFileURL(copy).href);
  fs.unlinkSync(copy);
  fetched = fs.statSync(script).size;
  await pagefind.options({ basePath: base });
  await pagefind.init();
  const answer = await pagefind.search(query);
  await Promise.all(answer.results.slice(0, 20).map((r) => r.data()));
  const bytes = fetched;
  const all = await Promise.all(answer.results.map((r) => r.data()));
  let days = 0;
  for (const result of all) days += (result.sub_results || []).length;
  console.log(`${query}\t${bytes}\t${answer.results.length}\t${days}`);
  await pagefind.destroy?.();
}
server.close();
