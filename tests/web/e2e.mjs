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

// A fresh page at `query` (in a viewport of CSS pixels, each deviceScaleFactor device pixels), its
// errors collected (a page error fails the test that opened it).
async function open(query = '', { viewport = { width: 1280, height: 960 }, deviceScaleFactor = 1,
                                  isMobile = false, hasTouch = false } = {}) {
  const page = await browser.newPage({ viewport, deviceScaleFactor, isMobile, hasTouch });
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

// The distinct colours of the canvas's pure pixels (0xBBGGRR).
const canvasColours = async (page) => (await page.evaluate(purePixels)).colours;

async function status(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

// The tests of the finished picture run at the instant pace (the period's pace would show it only
// after its painting); the pace of the default run has its own test.
test('the VGA ring appears in at least 12 colours and its palette moves', async () => {
  const page = await open('?pace=instant');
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

// How often the page's text says what ends the run.
const endingsSaid = async (page) =>
  ((await page.locator('body').innerText()).match(/ends the animation|ends it\b/g) || []).length;

test('the page says what it is, once which keys end it, and has the icon as its favicon', async () => {
  const page = await open();
  await waitForState(page, animating(12), 'the mode 12 picture');
  assert.equal(await page.locator('h1').textContent(), 'Halvo');
  assert.match(await page.locator('#about').textContent(), /ring of tiles[\s\S]*palette/);
  assert.match(await status(page), /^Any key, moving the mouse into another 8\u00d78 cell of the picture or a click ends the animation\.$/);
  assert.equal(await endingsSaid(page), 1, 'the page says more than once what ends the run');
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

// A phone: 390 x 844 CSS pixels, 3 device pixels each, touch only. Its touches are sent as the
// browser's own (Input.dispatchTouchEvent), down, moved and up as a finger would.
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
async function finger(page) {
  const session = await page.context().newCDPSession(page);
  const send = (type, points) => session.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    down: (x, y) => send('touchStart', [{ x, y }]),
    move: (x, y) => send('touchMove', [{ x, y }]),
    up: () => send('touchEnd', []),
  };
}

test('on a phone the picture fills the width, the page says once that a tap or a drag ends it, and a tap, a long touch and a drag each end a run', async () => {
  for (const gesture of ['tap', 'long touch', 'drag']) {
    const page = await open('?pace=instant', kPhone);
    await waitForState(page, animating(12), `the mode 12 picture on the phone (${gesture})`);
    const box = await page.locator('#display').boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= 390 && box.width >= 388,
              `the picture is ${box.width} x ${box.height} at ${box.x} on a page 390 wide`);
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `the picture shows ${box.width} x ${box.height}`);
    assert.equal(await status(page), 'A tap on the picture, or a drag across it, ends the animation.');
    assert.equal(await endingsSaid(page), 1, 'the phone\'s page says more than once what ends the run');
    const touch = await finger(page);
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    await touch.down(x, y);
    if (gesture === 'long touch') {
      await page.waitForTimeout(1200);
      assert.equal((await canvasState(page)).state, 'running', 'a finger held down ended the run before it was lifted');
    }
    if (gesture === 'drag') {
      // The drag ends the run by moving the pointer, while the finger is still down.
      for (let step = 1; step <= 6; ++step) {
        await touch.move(x + 8 * step, y + 6 * step);
        await page.waitForTimeout(30);
      }
      await waitForState(page, (s) => s.state === 'ended', 'the end of the run by the drag', 5000);
    }
    await touch.up();
    const state = await waitForState(page, (s) => s.state === 'ended', `the end of the run by the ${gesture}`, 5000);
    assert.equal(state.exitStatus, '0');
    assert.equal(await page.evaluate(() => window.scrollY), 0, `the ${gesture} scrolled the page`);
    await close(page);
  }
});

test('on a phone a tap goes on from a wait for a key', async () => {
  const page = await open('?adapter=ega&memory=4000', kPhone);
  await waitForState(page, (s) => s.waitingForKey === '1', 'the wait for a key');
  assert.equal(await status(page), 'Halvo is waiting: tap the picture or press a key to go on.');
  const box = await page.locator('#display').boundingBox();
  const touch = await finger(page);
  let taps = 0;
  for (; taps < 40 && (await canvasState(page)).pictureMode !== '9'; ++taps) {
    await touch.down(box.x + box.width / 2, box.y + box.height / 2);
    await touch.up();
    await page.waitForTimeout(150);
  }
  await waitForState(page, animating(9), 'the mode 9 picture after the out-of-memory taps');
  await close(page);
});

test('adapter=cga shows the four-colour picture; the adapter control restarts on another', async () => {
  const page = await open('?adapter=cga&pace=instant');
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

test('hercules shows its two pictures in turn from the kept ones, and the canvas is the program\'s every time', async () => {
  const page = await open('?adapter=hercules&pace=instant');
  await waitForState(page, animating(3), 'the mode 3 picture');
  await waitForState(page, (s) => Number(s.pairDraws) >= 4, 'turns drawn from the kept pictures');
  // Several moments of the animation, each on one of the two pictures.
  for (let look = 0; look < 6; ++look) {
    assert.ok(await page.evaluate(() => HalvoPage.canvasIsProgram()), `the canvas is not the program's picture at look ${look}`);
    await page.waitForTimeout(37);
  }
  // A new size drops the kept pictures: the turns after it are drawn from the new size's pair.
  await page.setViewportSize({ width: 1000, height: 800 });
  await page.waitForTimeout(300);
  const drawn = Number((await canvasState(page)).pairDraws);
  await waitForState(page, (s) => Number(s.pairDraws) >= drawn + 4, 'turns drawn after the resize');
  assert.ok(await page.evaluate(() => HalvoPage.canvasIsProgram()), 'after the resize the canvas is not the program\'s picture');
  await close(page);
});

// At the period's pace the text screen stays up while the program computes and sorts: watched
// from inside the page (its canvas read every few milliseconds, so that a loaded machine cannot
// miss the half second), the canvas shows the status line's rows lit and nothing above them, then
// the picture is painted and animated.
test('pace=at shows the status line on the page before the picture', async () => {
  const page = await open('?adapter=ega&pace=at');
  const seen = await page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('display');
    const context = canvas.getContext('2d');
    let best = { band: 0, above: 0, samples: 0 };
    const look = () => {
      const mode = canvas.dataset.pictureMode;
      if (mode !== undefined && mode !== '0') return resolve(best);
      if (mode === '0' && Number(canvas.dataset.draws) >= 1) {
        const { width, height } = canvas;
        const data = context.getImageData(0, 0, width, height).data;
        let band = 0, above = 0;
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            const at = 4 * (y * width + x);
            if (data[at] === 0 && data[at + 1] === 0 && data[at + 2] === 0) continue;
            if (y < height * 4 / 5) ++above;
            else if (y >= height * 22 / 25 && y < height * 24 / 25) ++band;
          }
        }
        if (band > best.band) best = { band, above, samples: best.samples + 1 };
        else best.samples += 1;
      }
      setTimeout(look, 5);
    };
    look();
  }));
  assert.ok(seen.band > 0, `the text screen's status line rows showed nothing in ${seen.samples} looks`);
  assert.equal(seen.above, 0, 'the text screen showed something above its status line');
  await waitForState(page, animating(9), 'the mode 9 picture after its painting', 60000);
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

// The pixels of an 8-bit RGB or RGBA PNG (a screenshot), or the palette indices of an indexed one
// (halvo-capture's): { width, height, channels, samples } with `channels` samples a pixel.
function pngPixels(bytes) {
  let at = 8, width = 0, height = 0, depth = 0, type = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const chunk = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (chunk === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      assert.ok(type === 3 || (depth === 8 && (type === 2 || type === 6)), `PNG colour type ${type} at ${depth} bits`);
      assert.equal(body[12], 0, 'the PNG is interlaced');
    } else if (chunk === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = type === 3 ? 1 : type === 2 ? 3 : 4;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width * depth * channels / 8);
  const bpp = Math.max(1, depth * channels / 8);
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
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
  const samples = new Uint8Array(width * height * channels);
  for (let y = 0; y < height; ++y) {
    if (type !== 3) {
      samples.set(rows[y], y * width * channels);
      continue;
    }
    for (let x = 0; x < width; ++x) {
      const bit = x * depth;
      samples[y * width + x] = (rows[y][bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
    }
  }
  return { width, height, channels, samples };
}

// The palette indices of halvo-capture's indexed PNG, row by row.
function pngIndices(file) {
  const { width, height, channels, samples } = pngPixels(fs.readFileSync(file));
  assert.equal(channels, 1, 'the capture is not an indexed PNG');
  return { width, height, indices: Array.from(samples) };
}

// In the page: of the canvas's device pixels that lie wholly inside one source pixel (in both
// directions), how many there are (checked), how many do not show that pixel's attribute's colour
// (wrong) and their distinct colours (0xBBGGRR); the colours and the canvas read at one moment, so
// that a palette step cannot come between. (The others blend two neighbours where an edge falls.)
function purePixels() {
  const { width, height, indices, colours } = HalvoPage.shown();
  const canvas = document.getElementById('display');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  // Along an axis of `size` device pixels showing `source` pixels: the source pixel wholly under
  // each device pixel, -1 where an edge between two falls inside it.
  const under = (size, source) => Array.from({ length: size }, (_, d) => {
    const first = Math.floor(d * source / size), last = Math.ceil((d + 1) * source / size) - 1;
    return first === last ? first : -1;
  });
  const columns = under(canvas.width, width), rows = under(canvas.height, height);
  let checked = 0, wrong = 0;
  const seen = new Set();
  for (let y = 0; y < canvas.height; ++y) {
    if (rows[y] < 0) continue;
    for (let x = 0; x < canvas.width; ++x) {
      if (columns[x] < 0) continue;
      const colour = colours[indices[rows[y] * width + columns[x]]], at = 4 * (y * canvas.width + x);
      ++checked;
      seen.add(data[at] | data[at + 1] << 8 | data[at + 2] << 16);
      if (data[at] !== colour[0] || data[at + 1] !== colour[1] || data[at + 2] !== colour[2]) ++wrong;
    }
  }
  return { checked, wrong, colours: Array.from(seen) };
}

// The `width` x `height` pixels of a decoded PNG from (left, top).
function cropped(image, left, top, width, height) {
  const samples = new Uint8Array(width * height * image.channels);
  for (let y = 0; y < height; ++y) {
    const from = ((top + y) * image.width + left) * image.channels;
    samples.set(image.samples.subarray(from, from + width * image.channels), y * width * image.channels);
  }
  return { width, height, channels: image.channels, samples };
}

// Where the edges between source rows (`vertical`) or columns fall in a screenshot of the picture,
// in device pixels from its top or left: the picture is `sourceWidth` x `sourceHeight` pixels of
// `indices`. An edge is measured where two squares of 2 x 2 source pixels, each of one attribute,
// meet and show clearly distinct colours: from the device pixel under the middle of one square to
// that under the middle of the other,
// the pixels must be the one's colour, at most one pixel blending the two, then the other's; the
// blend's share of each says where in that pixel the edge lies. Returns { edges: [[boundary,
// position]], overBlended: boundaries with more than one pixel between the pure ones }.
function edgePositions(shot, sourceWidth, sourceHeight, indices, vertical) {
  const along = vertical ? sourceHeight : sourceWidth, across = vertical ? sourceWidth : sourceHeight;
  const size = vertical ? shot.height : shot.width, acrossSize = vertical ? shot.width : shot.height;
  const colour = (a, b) => {  // device pixel a along the axis, b across it
    const at = shot.channels * (vertical ? a * shot.width + b : b * shot.width + a);
    return [shot.samples[at], shot.samples[at + 1], shot.samples[at + 2]];
  };
  const same = (p, q) => p[0] === q[0] && p[1] === q[1] && p[2] === q[2];
  const index = (a, b) => indices[vertical ? a * sourceWidth + b : b * sourceWidth + a];
  const edges = [], overBlended = [];
  for (let i = 1; i + 2 < along; ++i) {
    // Each side a square of two by two source pixels of one attribute, so that the device pixel
    // under the middle of each is pure however small the scale.
    const first = Math.floor(i * size / along), second = Math.floor((i + 2) * size / along);
    const square = (a, j) => [a, a + 1].every((k) => index(k, j) === index(a, j) && index(k, j + 1) === index(a, j));
    for (let j = 0; j + 1 < across; ++j) {
      if (index(i, j) === index(i + 1, j) || !square(i - 1, j) || !square(i + 1, j)) continue;
      const b = Math.floor((j + 1) * acrossSize / across), one = colour(first, b), other = colour(second, b);
      const contrast = [0, 1, 2].reduce((sum, c) => sum + Math.abs(one[c] - other[c]), 0);
      if (contrast < 48) continue;
      let end = first + 1, start = second - 1;  // the first pixel not the one's, the last not the other's
      while (end < second && same(colour(end, b), one)) ++end;
      while (start > first && same(colour(start, b), other)) --start;
      if (start > end) {
        overBlended.push(i);
      } else if (start === end) {
        const mixed = colour(end, b);
        let dot = 0, norm = 0;
        for (let c = 0; c < 3; ++c) {
          dot += (mixed[c] - one[c]) * (other[c] - one[c]);
          norm += (other[c] - one[c]) ** 2;
        }
        edges.push([i, end + 1 - dot / norm]);
      } else {
        edges.push([i, end]);
      }
      break;
    }
  }
  return { edges, overBlended };
}

// Every source row and column covers the same number of device pixels: measured on the picture as
// the browser shows it (a screenshot at the device's pixels), where the displayed size is not a
// whole multiple of the stored one, in both directions. The edges between source rows must lie
// where even rows put them, to within a spread of 0.35 pixel: uneven rows (some one pixel high,
// others two, as the browser's own nearest-pixel scaling makes them) spread them over a whole pixel.
for (const [what, deviceScaleFactor] of [['1 device pixel', 1], ['1.5 device pixels', 1.5]]) {
  test(`the ega picture at 1024 x 768 CSS pixels of ${what} each has even rows and columns`, async () => {
    const page = await open('?adapter=ega&pace=instant', { viewport: { width: 1024, height: 768 }, deviceScaleFactor });
    await waitForState(page, animating(9), 'the mode 9 picture');
    const { width, height, indices } = await page.evaluate(() => HalvoPage.shown());
    assert.deepEqual([width, height], [640, 350]);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('display'), ratio = window.devicePixelRatio;
      const box = canvas.getBoundingClientRect();
      return { width: canvas.width, height: canvas.height, ratio, left: box.left * ratio,
               top: box.top * ratio, shownWidth: box.width * ratio, shownHeight: box.height * ratio };
    });
    // The picture as the browser shows it, in the device pixels the canvas covers.
    const shot = cropped(pngPixels(await page.screenshot()), Math.round(shown.left), Math.round(shown.top),
                         Math.round(shown.shownWidth), Math.round(shown.shownHeight));
    assert.equal(shown.ratio, deviceScaleFactor);
    assert.notEqual(shot.height % height, 0, `${shot.height} device rows are a whole multiple of ${height}`);
    for (const vertical of [true, false]) {
      const direction = vertical ? 'rows' : 'columns';
      const { edges, overBlended } = edgePositions(shot, width, height, indices, vertical);
      assert.deepEqual(overBlended, [], `source ${direction} with more than one blended pixel between them`);
      assert.ok(edges.length >= 10, `only ${edges.length} edges between source ${direction} measured`);
      const scale = (vertical ? shot.height / height : shot.width / width);
      const off = edges.map(([i, position]) => position - (i + 1) * scale);
      const spread = Math.max(...off) - Math.min(...off);
      // The heights of neighbouring source rows whose edges were both measured, for the message.
      const sizes = [];
      for (let k = 1; k < edges.length; ++k)
        if (edges[k][0] === edges[k - 1][0] + 1) sizes.push(edges[k][1] - edges[k - 1][1]);
      assert.ok(spread <= 0.35,
                `the edges between source ${direction} stray ${spread.toFixed(2)} device pixels from even ` +
                `${scale.toFixed(3)}-pixel ${direction} (${direction} measured from ` +
                `${Math.min(...sizes).toFixed(2)} to ${Math.max(...sizes).toFixed(2)} pixels)`);
    }
    // The canvas holds the picture at the size shown, on whole device pixels, so the browser does
    // not scale it again; its pure pixels carry their attributes' colours.
    for (const name of ['left', 'top', 'shownWidth', 'shownHeight']) {
      const value = shown[name];
      assert.ok(Math.abs(value - Math.round(value)) < 0.02, `the canvas's ${name} is ${value} device pixels`);
    }
    assert.deepEqual([shown.width, shown.height], [shot.width, shot.height], 'the canvas is not its displayed size');
    const { checked, wrong } = await page.evaluate(purePixels);
    assert.ok(checked >= shown.width * shown.height / 10, `only ${checked} pure pixels`);
    assert.equal(wrong, 0, `${wrong} of ${checked} pure pixels are not their attribute's colour`);
    // A smaller window lays the picture out again at its new size, drawn whole.
    await page.setViewportSize({ width: 900, height: 700 });
    await page.waitForFunction((before) => document.getElementById('display').width !== before, shown.width);
    const resized = await page.evaluate(purePixels);
    assert.ok(resized.checked >= 10000, `only ${resized.checked} pure pixels after the resize`);
    assert.equal(resized.wrong, 0, `${resized.wrong} pure pixels are not their attribute's colour after the resize`);
    await close(page);
  });
}

for (const [adapter, mode] of [['vga', 12], ['cga', 1]]) {
  test(`the ${adapter} picture is halvo-capture's, attribute for attribute`, async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'halvo-web-'));
    try {
      const png = path.join(work, `${adapter}.png`);
      execFileSync(capture, ['--adapter', adapter, '--start-time', '43200', '--png', png]);
      const expected = pngIndices(png);
      const page = await open(`?adapter=${adapter}&pace=instant`);
      await waitForState(page, animating(mode), `the mode ${mode} picture`);
      const shown = await page.evaluate(() => HalvoPage.shown());
      assert.deepEqual([shown.width, shown.height], [expected.width, expected.height]);
      let differing = 0;
      for (let i = 0; i < expected.indices.length; ++i) if (shown.indices[i] !== expected.indices[i]) ++differing;
      assert.equal(differing, 0, `${differing} pixels differ from the capture`);
      // Each device pixel of the canvas wholly inside one source pixel shows its attribute's colour.
      const { checked, wrong } = await page.evaluate(purePixels);
      assert.ok(checked >= expected.indices.length / 10, `only ${checked} pure pixels`);
      const mismatched = wrong;
      assert.equal(mismatched, 0, `${mismatched} canvas pixels are not their attribute's colour`);
      await close(page);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });
}
