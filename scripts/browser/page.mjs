// What the browser tests (tests/web) and the browser benchmark (bench/web_perf) share: the built
// page served from 127.0.0.1 on a free port, the system's Chromium started headless through
// playwright-core, and the page's state as its canvas shows it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Chromium as the tests and the benchmark run it: headless, software drawing, nothing fetched in
// the background. playwright starts it with a fresh profile of its own and adds --no-sandbox.
export const kChromiumFlags = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// Serves the files of `folder` (and nothing above it) on 127.0.0.1; resolves to { server, origin }.
export async function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'content-type': kTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// The Chromium to drive, as prepare.sh found it (HALVO_CHROMIUM, else chromium on PATH).
export function chromiumPath() {
  const chosen = process.env.HALVO_CHROMIUM;
  if (!chosen)
    throw new Error('HALVO_CHROMIUM is not set: run through tests/web/run.sh or bench/web_perf.sh');
  return chosen;
}

export async function launchChromium() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: kChromiumFlags });
}

// The canvas's data- attributes (state, mode, frames, draws, exitStatus, ...).
export async function canvasState(page) {
  return page.evaluate(() => Object.assign({}, document.getElementById('display').dataset));
}

// Waits until `test` holds for the canvas's state; fails with the last state seen.
export async function waitForState(page, test, what, timeout = 15000) {
  const until = Date.now() + timeout;
  let state = {};
  while (Date.now() < until) {
    state = await canvasState(page);
    if (test(state)) return state;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; the canvas says ${JSON.stringify(state)}`);
}
