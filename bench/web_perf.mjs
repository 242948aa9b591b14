// The browser frontend's costs in headless Chromium: over SECONDS of animation, the CPU time of
// the page's renderer process as a share of one core (goal below 6%), the time from navigation to
// the first picture (goal below 300 ms), the spacing of palette steps (54.9 ms), the time a
// step takes in the page (from the program's presentation to the canvas's put, the work the
// renderer does for it), and the size of the built folder (goal below 300 KB). Medians over RUNS
// runs. Each run is followed by one of a trivial page that puts a whole canvas of the same size
// every tick, and the renderer's CPU is also given against it (goal at most 1.0 times): a figure
// that holds on a loaded machine too, where both pages' shares grow alike.
// Usage: node bench/web_perf.mjs WEB_DIR [SECONDS] [RUNS] [QUERY]; bench/web_perf.sh runs it.
import fs from 'node:fs';
import path from 'node:path';

import { launchChromium, serveFolder, waitForState } from '../scripts/browser/page.mjs';

const [webFolder, secondsArgument = '10', runsArgument = '3', query = ''] = process.argv.slice(2);
if (!webFolder) throw new Error('usage: node bench/web_perf.mjs WEB_DIR [SECONDS] [RUNS] [QUERY]');
const seconds = Number(secondsArgument), runs = Number(runsArgument);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// CPU seconds so far of each kind of Chromium process (browser, renderer, gpu, utility).
async function cpuByType(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  const totals = {};
  for (const process of processInfo) totals[process.type] = (totals[process.type] || 0) + process.cpuTime;
  return totals;
}

// The renderer's CPU share (of one core) over `seconds` of the page open in `page`, after a
// second of settling.
async function rendererShare(browser, page) {
  const session = await browser.newBrowserCDPSession();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const before = await cpuByType(session);
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await cpuByType(session);
  return 100 * ((after.renderer || 0) - (before.renderer || 0)) / ((Date.now() - started) / 1000);
}

// A page that does the least a page showing such a picture can: puts a whole canvas of `width` x
// `height` pixels, of which one has changed, every tick (54.9 ms).
async function trivialShare(browser, width, height) {
  const page = await browser.newPage();
  await page.setContent(`<body style="margin:0;background:#000"><canvas id="c" width="${width}" height="${height}"
      style="width:${width}px;height:${height}px"></canvas><script>
    const context = document.getElementById('c').getContext('2d', { alpha: false });
    const image = new ImageData(${width}, ${height});
    image.data.fill(128);
    let tick = 0;
    setInterval(() => { image.data[(tick++ * 4) % image.data.length] ^= 255; context.putImageData(image, 0, 0); },
                1000 * 65536 / 1193182);
  </script></body>`);
  const share = await rendererShare(browser, page);
  await page.close();
  return share;
}

async function measure(browser, origin) {
  const page = await browser.newPage();
  const session = await browser.newBrowserCDPSession();
  await page.goto(`${origin}/${query}`);
  const state = await waitForState(page, (s) => s.state === 'running' && s.pictureMode !== undefined &&
                                                s.pictureMode !== '0' && Number(s.draws) >= 3, 'the picture');
  // Every paint's time, from the canvas's draw counter; and each step's work, from the page's
  // hearing of a presentation to the end of the paint that follows it in the same task.
  await page.evaluate(() => {
    window.paintTimes = [];
    new MutationObserver(() => window.paintTimes.push(performance.now()))
        .observe(document.getElementById('display'), { attributeFilter: ['data-draws'] });
    window.stepWork = [];
    let began = null;
    const presented = HalvoPage.presented, paint = HalvoPage.paint;
    HalvoPage.presented = function (...given) {
      began = performance.now();
      queueMicrotask(() => { began = null; });  // a presentation that paints nothing
      return presented.apply(this, given);
    };
    HalvoPage.paint = function (...given) {
      const result = paint.apply(this, given);
      if (began !== null) window.stepWork.push(performance.now() - began);
      began = null;
      return result;
    };
  });
  // A second of animation first: the page's start-up work (compiling the program in the
  // background) is not the animation's cost.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const before = await cpuByType(session);
  const started = Date.now();
  // Waiting in Node, not in the page: playwright's own timers would run in the renderer.
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await cpuByType(session);
  const wall = (Date.now() - started) / 1000;
  const paintTimes = await page.evaluate(() => window.paintTimes);
  const stepWork = await page.evaluate(() => window.stepWork);
  const canvasSize = await page.evaluate(() => [document.getElementById('display').width,
                                                document.getElementById('display').height]);
  await page.close();
  const share = (type) => 100 * ((after[type] || 0) - (before[type] || 0)) / wall;
  const trivial = await trivialShare(browser, ...canvasSize);
  const gaps = paintTimes.slice(1).map((time, i) => time - paintTimes[i]);
  const oneTick = gaps.filter((gap) => gap < 82);  // the program's own two-tick steps apart
  return {
    renderer: share('renderer'), browser: share('browser'), gpu: share('GPU'),
    firstFrame: Number(state.firstFrameMs), firstPicture: Number(state.firstPictureMs),
    step: median(oneTick), worstStep: Math.max(...oneTick.map((gap) => Math.abs(gap - 1000 * 65536 / 1193182))),
    steps: gaps.length, stepWork: median(stepWork),
    trivial, againstTrivial: share('renderer') / trivial,
  };
}

const served = await serveFolder(webFolder);
const browser = await launchChromium();
const results = [];
try {
  for (let run = 0; run < runs; ++run) results.push(await measure(browser, served.origin));
} finally {
  await browser.close();
  served.server.close();
}
const bytes = fs.readdirSync(webFolder).reduce((sum, name) => sum + fs.statSync(path.join(webFolder, name)).size, 0);
const of = (key) => median(results.map((result) => result[key]));
console.log(`web_perf: ${runs} runs of ${seconds} s of animation${query ? ' at ' + query : ''}, medians:`);
console.log(`  renderer process CPU        ${of('renderer').toFixed(1)} % of one core (goal under 6 %)`);
console.log(`  against a trivial page      ${of('againstTrivial').toFixed(2)} times its renderer CPU (${of('trivial').toFixed(1)} %; goal at most 1.0)`);
console.log(`  browser / gpu process CPU   ${of('browser').toFixed(1)} % / ${of('gpu').toFixed(1)} %`);
console.log(`  navigation to first picture ${of('firstPicture').toFixed(0)} ms (first text screen ${of('firstFrame').toFixed(0)} ms; goal under 300 ms)`);
console.log(`  palette steps               ${of('step').toFixed(2)} ms apart for one-tick steps, worst ${of('worstStep').toFixed(2)} ms off its tick (${of('steps')} steps)`);
console.log(`  a step's work in the page   ${of('stepWork').toFixed(2)} ms (presentation to the canvas's put)`);
console.log(`  output folder               ${(bytes / 1024).toFixed(0)} KB (goal under 300 KB)`);
