// The browser build end to end in a real headless Chromium: the ring in its colours and its moving
// palette, a key and a pointer move each ending a run, the address settings taken and refused,
// and the picture the same, attribute for attribute, as halvo-capture's PNG of the same adapter.
// Usage: node e2e.mjs WEB_DIR CAPTURE (run.sh prepares the browser driver).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import {
  canvasState, launchChromium, serveFolder, waitForState,
} from '../../scripts/browser/page.mjs';

const [webFolder, capture] = process.argv.slice(2);
if (!webFolder || !capture) throw new Error('usage: node e2e.mjs WEB_DIR HALVO_CAPTURE');

let served, browser;
before(async () => {
  served = await serveFolder(webFolder);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  served?.server.close();
});

// A fresh page at `query`, its errors collected (a page error fails the test that opened it).
async function open(query = '') {
  const page = await browser.newPage({ viewport: { width: 1280, height: 960 } });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(`${served.origin}/${query}`);
  return page;
}

async function close(page) {
  assert.deepEqual(page.errors, [], 'the page raised errors');
  await page.close();
}

// The picture is up and the palette has moved at least once since.
const animating = (mode) => (state) =>
  state.state === 'running' && state.mode === String(mode) && state.pictureMode === String(mode) &&
  Number(state.draws) >= 4;

// The distinct colours of the canvas's backing store (0xBBGGRR).
async function canvasColours(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('display');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4) seen.add(data[i] | data[i + 1] << 8 | data[i + 2] << 16);
    return Array.from(seen);
  });
}

async function status(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

test('the VGA ring appears in at least 12 colours and its palette moves', async () => {
  const page = await open();
  await waitForState(page, animating(12), 'the mode 12 picture');
  assert.ok(await page.evaluate(() => document.activeElement.id === 'display'), 'the canvas has the focus');
  assert.ok((await canvasColours(page)).length >= 12, 'fewer than 12 colours on the canvas');
  const canvas = page.locator('#display');
  const first = await canvas.screenshot();
  await page.waitForTimeout(250);  // about four ticks
  const second = await canvas.screenshot();
  assert.ok(!first.equals(second), 'two screenshots four ticks apart are the same');
  // The canvas is shown at 4:3, crisp.
  const box = await canvas.boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the canvas shows ${box.width} x ${box.height}`);
  assert.equal(await canvas.evaluate((element) => getComputedStyle(element).imageRendering), 'pixelated');
  // As large as the area under the heading allows at the window's rule: no multiple of 640 x 480
  // of 2 or more fits 1280 x 960 less the heading, so sharp 4:3 fills the height.
  const area = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    return { width: screen.clientWidth, height: screen.clientHeight };
  });
  assert.ok(area.height < 960 && area.height > 480, `the area is ${area.width} x ${area.height}`);
  const wantHeight = Math.min(area.height, Math.floor(area.width * 3 / 4));
  assert.equal(box.height, wantHeight, `the picture is ${box.width} x ${box.height} in ${area.width} x ${area.height}`);
  assert.equal(box.width, Math.floor((wantHeight * 4 + 1) / 3));
  await close(page);
});

test('the page says what it is and which keys end it, and has the icon as its favicon', async () => {
  const page = await open();
  assert.equal(await page.locator('h1').textContent(), 'Halvo');
  assert.match(await page.locator('#about').textContent(), /palette[\s\S]*Any\s+key[\s\S]*click ends it/);
  const icon = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=icon]');
    const response = await fetch(link.href);
    const bytes = new Uint8Array(await response.arrayBuffer());
    return { status: response.status, type: response.headers.get('content-type'), signature: Array.from(bytes.slice(1, 4)) };
  });
  assert.deepEqual(icon, { status: 200, type: 'image/png', signature: [0x50, 0x4e, 0x47] });
  await close(page);
});

test('going from the top of the page to the adapter menu does not cross the picture', async () => {
  const page = await open();
  await waitForState(page, animating(12), 'the mode 12 picture');
  const menu = await page.locator('#adapter').boundingBox();
  const picture = await page.locator('#display').boundingBox();
  assert.ok(menu.y + menu.height <= picture.y, 'the menu is not above the picture');
  await page.mouse.move(640, 1);
  await page.mouse.move(menu.x + menu.width / 2, menu.y + menu.height / 2, { steps: 10 });
  await page.waitForTimeout(400);
  assert.equal((await canvasState(page)).state, 'running', 'reaching the menu ended the run');
  await close(page);
});

test('a key ends the run with exit status 0 and the final text screen; a pointer move ends a second run', async () => {
  const page = await open();
  await waitForState(page, animating(12), 'the mode 12 picture');
  await page.keyboard.press('x');
  let state = await waitForState(page, (s) => s.state === 'ended', 'the end of the run', 5000);
  assert.equal(state.exitStatus, '0');
  assert.equal(state.mode, '0', 'the text screen is back');
  assert.match(await status(page), /exit status 0/);
  assert.ok(await page.locator('#again').isVisible(), 'no way to run again');

  await page.locator('#again').click();
  await page.waitForLoadState('load');
  state = await waitForState(page, animating(12), 'the second run\'s picture');
  const box = await page.locator('#display').boundingBox();
  // Coming onto the canvas is no motion; a move over it into another cell is.
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForTimeout(400);
  assert.equal((await canvasState(page)).state, 'running', 'the pointer arriving over the canvas ended the run');
  await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2 + 40, { steps: 4 });
  state = await waitForState(page, (s) => s.state === 'ended', 'the end of the second run', 5000);
  assert.equal(state.exitStatus, '0');
  await close(page);
});

test('adapter=cga shows the four-colour picture; the adapter control restarts on another', async () => {
  const page = await open('?adapter=cga');
  await waitForState(page, animating(1), 'the mode 1 picture');
  const colours = new Set(await canvasColours(page));
  const { colours: table } = await page.evaluate(() => HalvoPage.shown());
  const modeColours = new Set(table.slice(0, 4).map(([r, g, b]) => r | g << 8 | b << 16));
  assert.equal(modeColours.size, 4, 'mode 1 does not have four distinct colours');
  assert.ok(colours.size >= 3, `only ${colours.size} colours on the canvas`);
  for (const colour of colours) assert.ok(modeColours.has(colour), `colour ${colour.toString(16)} is not one of mode 1's four`);
  assert.equal(await page.locator('#adapter').inputValue(), 'cga');
  // The control restarts the run on the adapter picked, keeping the other settings.
  await page.locator('#adapter').selectOption('ega');
  await page.waitForURL(/adapter=ega/);
  await waitForState(page, animating(9), 'the mode 9 picture after picking ega');
  await close(page);
});

test('adapter=nonesuch is refused with the valid adapters named', async () => {
  const page = await open('?adapter=nonesuch');
  await waitForState(page, (s) => s.state === 'refused', 'the refusal');
  const message = page.locator('#message');
  assert.ok(await message.isVisible());
  assert.equal(await message.textContent(),
               "adapter: unknown adapter 'nonesuch'; valid values are vga, mcga, ega, ega64, cga, " +
               'egamono, hercules, mda');
  assert.ok(await page.locator('#adapter').isVisible(), 'no control to choose an adapter');
  await close(page);
});

test('a setting given twice is refused; the menu then loads the settings that were taken', async () => {
  let page = await open('?adapter=ega&adapter=vga');
  await waitForState(page, (s) => s.state === 'refused', 'the refusal');
  assert.equal(await page.locator('#message').textContent(),
               "adapter is given twice in the address ('ega' and 'vga'); give it once");
  await close(page);
  // An unknown setting is dropped from the address the menu builds: no dead end.
  page = await open('?foo=bar&mouse=off');
  await waitForState(page, (s) => s.state === 'refused', 'the refusal of foo');
  await page.locator('#adapter').selectOption('cga');
  await page.waitForURL((url) => url.search === '?mouse=off&adapter=cga');
  await waitForState(page, animating(1), 'the mode 1 picture after picking cga');
  await close(page);
});

test('rows, memory and mouse come from the address', async () => {
  // On 4000 bytes the program reports out of memory on the 43-row screen and lowers its tile
  // counts after each key; without a mouse driver, pointer motion ends nothing.
  const page = await open('?adapter=ega&rows=43&memory=4000&mouse=off');
  await waitForState(page, (s) => s.state === 'running' && s.mode === '0' && Number(s.frames) >= 2, 'the text screen');
  const shown = await page.evaluate(() => HalvoPage.shown());
  assert.deepEqual([shown.width, shown.height], [640, 350], 'not the 43-row EGA text screen');
  // The out-of-memory report waits for a key, and the status line says so.
  await waitForState(page, (s) => s.waitingForKey === '1', 'the wait for a key');
  assert.match(await status(page), /press a key/);
  let keys = 0;
  for (; keys < 40 && (await canvasState(page)).pictureMode !== '9'; ++keys) {
    await page.keyboard.press('Enter');
    await page.waitForTimeout(150);
  }
  assert.ok(keys >= 1, 'the program did not wait for a key after running out of memory');
  await waitForState(page, animating(9), 'the mode 9 picture after the out-of-memory keys');
  assert.doesNotMatch(await status(page), /press a key/, 'the animation still says press a key');
  const box = await page.locator('#display').boundingBox();
  await page.mouse.move(box.x + 10, box.y + 10);
  await page.mouse.move(box.x + box.width - 10, box.y + box.height - 10, { steps: 5 });
  await page.waitForTimeout(400);
  assert.equal((await canvasState(page)).state, 'running', 'pointer motion ended a run without a mouse driver');
  await page.keyboard.press('Escape');
  assert.equal((await waitForState(page, (s) => s.state === 'ended', 'the end of the run')).exitStatus, '0');
  await close(page);
});

test('an unguarded failure is reported on the screen and the page, and ends with 255 after a key', async () => {
  // 100 bytes cannot hold even the tile order: nothing guards that allocation.
  const page = await open('?memory=100');
  await waitForState(page, (s) => s.state === 'running' && s.mode === '0' && Number(s.frames) >= 2, 'the report');
  await page.waitForTimeout(300);
  assert.equal((await canvasState(page)).state, 'running', 'the run did not wait for a key after its report');
  await page.keyboard.press('Space');
  const state = await waitForState(page, (s) => s.state === 'ended', 'the end of the run');
  assert.equal(state.exitStatus, '255');
  assert.match(await status(page), /exit status 255/);
  assert.equal(await page.locator('#report').textContent(), 'Out of memory in tileOrder');
  await close(page);
});

// The palette indices of an indexed PNG, row by row.
function pngIndices(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, depth = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      assert.equal(body[9], 3, 'the capture is not an indexed PNG');
      assert.equal(body[12], 0, 'the capture is interlaced');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width * depth / 8);
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    const bpp = Math.max(1, depth / 8);
    for (let i = 0; i < stride; ++i) {
      const left = i >= bpp ? row[i - bpp] : 0, up = previous[i], corner = i >= bpp ? previous[i - bpp] : 0;
      const paeth = () => {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      };
      const predictor = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      row[i] = (row[i] + predictor) & 255;
    }
    rows.push(row);
    previous = row;
  }
  const indices = new Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const bit = x * depth;
      indices[y * width + x] = (rows[y][bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
    }
  return { width, height, indices };
}

for (const [adapter, mode] of [['vga', 12], ['cga', 1]]) {
  test(`the ${adapter} picture is halvo-capture's, attribute for attribute`, async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'halvo-web-'));
    try {
      const png = path.join(work, `${adapter}.png`);
      execFileSync(capture, ['--adapter', adapter, '--start-time', '43200', '--png', png]);
      const expected = pngIndices(png);
      const page = await open(`?adapter=${adapter}`);
      await waitForState(page, animating(mode), `the mode ${mode} picture`);
      const shown = await page.evaluate(() => HalvoPage.shown());
      assert.deepEqual([shown.width, shown.height], [expected.width, expected.height]);
      let differing = 0;
      for (let i = 0; i < expected.indices.length; ++i) if (shown.indices[i] !== expected.indices[i]) ++differing;
      assert.equal(differing, 0, `${differing} pixels differ from the capture`);
      // The canvas's backing store holds exactly those attributes through the page's colours.
      const mismatched = await page.evaluate(() => {
        const { width, height, indices, colours } = HalvoPage.shown();
        const canvas = document.getElementById('display');
        const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
        let wrong = 0;
        for (let i = 0; i < indices.length; ++i) {
          const colour = colours[indices[i]];
          if (data[4 * i] !== colour[0] || data[4 * i + 1] !== colour[1] || data[4 * i + 2] !== colour[2]) ++wrong;
        }
        return wrong;
      });
      assert.equal(mismatched, 0, `${mismatched} canvas pixels are not their attribute's colour`);
      await close(page);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });
}
