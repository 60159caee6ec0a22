// Measures the browser edition in Debian's chromium, headless:
//   - the bytes of the site to transfer (and gzip-compressed, for a host
//     that compresses), and of the WebAssembly module;
//   - the time from navigation to the first complete frame on the canvas,
//     as a ratio to loading an empty page from the same server in the same
//     run (medians of several loads, each in a fresh browser context), and
//     to the program's own first frame;
//   - the processor time of the page over 5 s idle at the main menu, from
//     the DevTools protocol's Performance.getMetrics (TaskDuration).
//
//   tools/build-web.sh build-web/site
//   (cd tests/web && npm ci)
//   node bench/web_bench.mjs build-web/site [--screenshot OUT.png]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const site = path.resolve(args[0] || path.join(here, '..', 'build-web', 'site'));
const screenshotAt = args.indexOf('--screenshot');
const screenshot = screenshotAt >= 0 ? path.resolve(args[screenshotAt + 1]) : null;
const LOADS = 7;
const IDLE_SECONDS = 5;

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// ---- sizes ---------------------------------------------------------------
let bytes = 0, gzipped = 0;
for (const name of fs.readdirSync(site)) {
  const data = fs.readFileSync(path.join(site, name));
  bytes += data.length;
  gzipped += zlib.gzipSync(data, { level: 9 }).length;
}
const wasmBytes = fs.statSync(path.join(site, 'valm.wasm')).size;

// ---- a static server with the site and an empty page ------------------------
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'valm-web-bench-'));
fs.symlinkSync(site, path.join(root, 'site'));
fs.writeFileSync(path.join(root, 'empty.html'), '<!doctype html><title>empty</title>');
const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
                     { stdio: ['ignore', 'pipe', 'ignore'] });
const origin = await new Promise((resolve) => {
  let seen = '';
  server.stdout.on('data', (chunk) => {
    seen += chunk;
    const m = /port (\d+)/.exec(seen);
    if (m) resolve(`http://127.0.0.1:${m[1]}`);
  });
});

const executablePath = process.env.CHROMIUM || findOnPath(['chromium', 'chromium-browser']);
const browser = await chromium.launch({
  executablePath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

try {
  const viewport = { width: 900, height: 760 };
  const firstFrames = [], programFrames = [], emptyLoads = [];
  for (let i = 0; i < LOADS; ++i) {
    let context = await browser.newContext({ viewport });
    let page = await context.newPage();
    await page.goto(`${origin}/empty.html`, { waitUntil: 'load' });
    emptyLoads.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    await context.close();

    context = await browser.newContext({ viewport });
    page = await context.newPage();
    await page.goto(`${origin}/site/`);
    await page.waitForFunction(() => window.valmProgramFrame !== undefined, null, { timeout: 20000 });
    const [first, program] = await page.evaluate(() => [window.valmFirstFrame, window.valmProgramFrame]);
    firstFrames.push(first);
    programFrames.push(program);
    await context.close();
  }

  // Idle at the main menu.
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.goto(`${origin}/site/`);
  await page.waitForFunction(() => window.valmFirstFrame !== undefined);
  await page.keyboard.press('x');
  await page.waitForTimeout(300);
  await page.keyboard.press('x');
  await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('MAIN MENU'));
  await page.waitForTimeout(1000);  // the drives written, everything settled
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === name).value;
  };
  const taskBefore = await metric('TaskDuration');
  const scriptBefore = await metric('ScriptDuration');
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  const taskIdle = (await metric('TaskDuration')) - taskBefore;
  const scriptIdle = (await metric('ScriptDuration')) - scriptBefore;
  if (screenshot) await page.screenshot({ path: screenshot });
  await context.close();

  const frame = median(firstFrames), programFrame = median(programFrames), empty = median(emptyLoads);
  console.log(`site size to transfer:     ${bytes} bytes (${(bytes / 1048576).toFixed(2)} MiB; gzip -9: ${gzipped} bytes)`);
  console.log(`WebAssembly module:        ${wasmBytes} bytes`);
  console.log(`first complete frame:      ${frame.toFixed(1)} ms (median of ${LOADS})`);
  console.log(`the program's first frame: ${programFrame.toFixed(1)} ms (median of ${LOADS})`);
  console.log(`empty page loaded:         ${empty.toFixed(1)} ms (median of ${LOADS})`);
  console.log(`first frame / empty page:  ${(frame / empty).toFixed(1)}`);
  console.log(`idle at the main menu:     ${(taskIdle * 1000).toFixed(1)} ms of tasks ` +
              `(${(scriptIdle * 1000).toFixed(2)} ms of script) in ${IDLE_SECONDS} s, ` +
              `${(100 * taskIdle / IDLE_SECONDS).toFixed(3)} % of one core`);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(root, { recursive: true, force: true });
}
