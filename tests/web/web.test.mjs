// The browser edition in a real browser: Debian's chromium, headless, driven
// by playwright-core, against the built site on a plain static server
// (python3 -m http.server). The tests read the screen through the page's
// #screen-text element, as a screen reader would, and compare the year
// results with the terminal program's in tmux.
//
//   VALM_WEB_SITE=DIR [VALM_RUN_DIR=DIR] node --test web.test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '..', '..');
const site = process.env.VALM_WEB_SITE || path.join(repo, 'build-web', 'site');
const runDir = process.env.VALM_RUN_DIR || path.join(repo, 'build', 'run');

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

const chromiumPath = process.env.CHROMIUM || findOnPath(['chromium', 'chromium-browser']);
const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'];

let browser = null;
let skipReason = null;
if (!fs.existsSync(path.join(site, 'index.html'))) {
  throw new Error(`no site in ${site}: build it with tools/build-web.sh first`);
}
if (!chromiumPath) {
  skipReason = 'chromium is not on the PATH (set CHROMIUM to its path)';
} else {
  try {
    browser = await chromium.launch({ executablePath: chromiumPath, args: flags });
  } catch (error) {
    skipReason = `chromium (${chromiumPath}) cannot start: ${error.message.split('\n')[0]}`;
  }
}
if (skipReason) console.log(`# SKIPPING the browser tests: ${skipReason}`);

let server = null;
let origin = '';

// A plain static server of a directory; resolves with it and its address.
function serve(directory) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', directory],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  // Its log of requests is read and dropped: a full pipe would stop it.
  child.stderr.resume();
  return new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /port (\d+)/.exec(seen);
      if (m) resolve({ child, origin: `http://127.0.0.1:${m[1]}` });
    });
    child.on('exit', (code) => reject(new Error(`the static server ended (${code})`)));
  });
}

before(async () => {
  if (skipReason) return;
  ({ child: server, origin } = await serve(site));
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// ---- helpers --------------------------------------------------------------

async function openPage(context, query = '', begin = 'Press any key to begin') {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`); });
  page.on('request', (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith('blob:') && !r.url().startsWith('data:')) {
      problems.push(`request to another host: ${r.url()}`);
    }
  });
  page.problems = problems;
  await page.goto(origin + '/' + query);
  await waitForTitle(page, begin);
  return page;
}

async function freshContext(options = {}) {
  return browser.newContext({ viewport: { width: 1100, height: 900 }, ...options });
}

function rowsOf(page) {
  return page.evaluate(() => [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent));
}

function screenOf(page) {
  return rowsOf(page).then((rows) => rows.join('\n'));
}

async function waitForText(page, text, timeout = 5000) {
  try {
    await page.waitForFunction((t) => document.getElementById('screen-text').textContent.includes(t),
                               text, { timeout });
  } catch {
    assert.fail(`"${text}" did not appear; the screen shows:\n${await screenOf(page)}`);
  }
}

// The program's own title: the page shows a copy of it before the program
// runs, and what the program reads from its drives is not there until then.
async function waitForTitle(page, words = 'Press any key to begin', timeout = 5000) {
  await waitForText(page, words, timeout);
  await page.waitForFunction(() => document.documentElement.dataset.running === 'true', null, { timeout });
}

// Evaluates fn in the page until it gives a true value: waitForFunction
// would take the promise an async function returns as true at once.
async function waitInPage(page, fn, arg = null, what = 'the page', timeout = 10000) {
  const deadline = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > deadline) assert.fail(`${what} did not come within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Every text the page shows whose contrast with its background is under
// 4.5:1 (the WCAG AA ratio for text of this size), as "TAG#id "text": ratio".
function lowContrastTexts(page) {
  return page.evaluate(() => {
    const parse = (colour) => {
      const parts = /rgba?\(([^)]+)\)/.exec(colour)[1].split(',').map(Number);
      return { rgb: parts.slice(0, 3), alpha: parts.length > 3 ? parts[3] : 1 };
    };
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const background = (element) => {
      for (let e = element; e; e = e.parentElement) {
        const colour = parse(getComputedStyle(e).backgroundColor);
        if (colour.alpha > 0) return colour.rgb;
      }
      return [255, 255, 255];
    };
    const found = [];
    const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || !element.checkVisibility() ||
          element.closest('.unseen, #screen-text, option')) continue;
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) continue;
      const [light, dark] = [luminance(parse(getComputedStyle(element).color).rgb), luminance(background(element))]
        .sort((a, b) => b - a);
      const ratio = (light + 0.05) / (dark + 0.05);
      if (ratio < 4.5) found.push(`${element.tagName}#${element.id} "${node.textContent.trim().slice(0, 40)}": ${ratio.toFixed(2)}`);
    }
    return found;
  });
}

async function waitForChange(page, shown) {
  await page.waitForFunction((s) => {
    const rows = [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent);
    return rows.join('\n') !== s;
  }, shown, { timeout: 5000 });
}

// length cells from (column, row), both counted from 1.
async function waitForCells(page, column, row, text, timeout = 5000) {
  try {
    await page.waitForFunction(([c, r, t]) => {
      const rows = document.querySelectorAll('#screen-text > div');
      return rows.length === 25 && rows[r - 1].textContent.padEnd(80).substr(c - 1, t.length) === t;
    }, [column, row, text], { timeout });
  } catch {
    assert.fail(`"${text}" is not at column ${column}, row ${row}:\n${await screenOf(page)}`);
  }
}

async function highlighted(page) {
  return page.evaluate(() => {
    const row = document.querySelector('#screen-text > div[aria-current="true"]');
    return row ? row.textContent : null;
  });
}

async function waitForHighlight(page, text) {
  try {
    await page.waitForFunction((t) => {
      const row = document.querySelector('#screen-text > div[aria-current="true"]');
      return row !== null && row.textContent.includes(t);
    }, text, { timeout: 5000 });
  } catch {
    assert.fail(`the bar is not on "${text}" but on "${await highlighted(page)}":\n${await screenOf(page)}`);
  }
}

// From the title past the notice to the main menu.
async function toMenu(page) {
  const title = await screenOf(page);
  await page.keyboard.press('x');
  await waitForChange(page, title);
  await page.keyboard.press('x');
  await waitForText(page, 'MAIN MENU');
  await waitForHighlight(page, 'Quit the program');
}

// Scenario 3's first parameter set to 0.4 and saved, back at the menu.
async function saveScenarioParameter(page) {
  await page.keyboard.press('F3');
  await waitForCells(page, 58, 7, '   0.010');
  await page.keyboard.type('p3');
  await page.keyboard.press('Enter');
  await waitForCells(page, 61, 21, '    3');
  await page.keyboard.press('F1');
  await page.keyboard.type('0,4');
  await page.keyboard.press('Enter');
  await waitForCells(page, 58, 7, '   0.400');
  await page.keyboard.type('s');
  await page.keyboard.press('Escape');
  await waitForText(page, 'MAIN MENU');
}

// Scenario 3's first parameter, as the scenario screen shows it.
async function scenarioParameter(page) {
  await page.keyboard.press('F3');
  await page.keyboard.type('p3');
  await page.keyboard.press('Enter');
  await waitForCells(page, 61, 21, '    3');
  const value = (await rowsOf(page))[6].padEnd(80).substr(57, 8);
  await page.keyboard.press('Escape');
  await waitForText(page, 'MAIN MENU');
  return value;
}

// The centre of a screen cell in page coordinates.
async function cellCentre(page, column, row) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + (column - 0.5) * box.width / 80, y: box.y + (row - 0.5) * box.height / 25 };
}

// Holds the program's script back until the returned function is called,
// so that the page stands alone with what it draws by itself.
async function holdProgram(context) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await context.route(/\/valm\.js(\?|$)/, async (route) => {
    await held;
    await route.continue();
  });
  return release;
}

// The terminal program in tmux, for the same keys.
class TerminalProgram {
  constructor() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'valm-web-terminal-'));
    this.socket = path.join(this.dir, 'tmux.sock');
    for (const f of fs.readdirSync(runDir)) fs.copyFileSync(path.join(runDir, f), path.join(this.dir, f));
    fs.chmodSync(path.join(this.dir, 'VALMOR.EXE'), 0o755);
    this.tmux('new-session', '-d', '-x', '80', '-y', '25',
              `cd '${this.dir}' && env LC_ALL=C.UTF-8 VALM_DRIVES=C=${this.dir}/c ./VALMOR.EXE; sleep 30`);
  }
  tmux(...args) {
    return execFileSync('tmux', ['-u', '-S', this.socket, '-f', '/dev/null', ...args],
                        { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  }
  keys(...names) { this.tmux('send-keys', ...names); }
  rows() {
    return this.tmux('capture-pane', '-p').split('\n').slice(0, 25).map((r) => r.replace(/\s+$/, ''));
  }
  // Waits until the terminal shows these rows; returns what it shows.
  async waitFor(expected, timeout = 5000, seen = (rows) => rows) {
    const end = Date.now() + timeout;
    let shown = this.rows();
    while (Date.now() < end && seen(shown).join('\n') !== expected.join('\n')) {
      await new Promise((r) => setTimeout(r, 50));
      shown = this.rows();
    }
    return shown;
  }
  close() {
    try { this.tmux('kill-server'); } catch {}
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

const trimmed = (rows) => rows.map((r) => r.replace(/\s+$/, ''));
// The terminal's rows as the page gives them to a screen reader: frame
// lines, blocks and shades as blanks.
const withoutFrames = (rows) => trimmed(rows.map((r) => r.replace(/[\u2500-\u259f]/g, ' ')));

// ---- tests -------------------------------------------------------------

describe('the browser edition', { skip: skipReason || false }, () => {
  test('starts with the title, then the main menu, with no request to another host', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    assert.match(await page.title(), /VALM/);
    assert.equal(await highlighted(page), null);
    await toMenu(page);
    const rows = await rowsOf(page);
    assert.equal(rows.length, 25);
    assert.ok(rows.some((r) => /F1\s+Results year by year/.test(r)), rows.join('\n'));
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('the page draws its copy of the title before the program has loaded, and it is the program\'s own first frame cell for cell, in English and in Spanish', async () => {
    for (const [language, words] of [['en', 'Press any key to begin'], ['es', 'Pulse una tecla para empezar']]) {
      const context = await freshContext();
      const release = await holdProgram(context);
      // The program's first frame as it hands it to the page, and the
      // canvas and the text just before and after the page has drawn it.
      await context.addInitScript(() => {
        // A hash of the canvas's pixels, and the screen's text.
        const look = () => {
          const canvas = document.getElementById('screen');
          const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let sum = 0;
          for (let i = 0; i < data.length; ++i) sum = (sum * 31 + data[i]) >>> 0;
          return [`${canvas.width}x${canvas.height}:${sum}`, document.getElementById('screen-text').textContent];
        };
        window.lookAtScreen = look;
        let module;
        Object.defineProperty(window, 'Module', {
          configurable: true,
          get: () => module,
          set: (value) => {
            if (value === module) return;  // the program's script takes the page's Module
            module = value;
            const present = value.valmPage.present;
            value.valmPage.present = (video, row, column, shape, text, highlighted) => {
              if (window.programFrame) return present(video, row, column, shape, text, highlighted);
              const cells = Array.from(module.HEAPU8.subarray(video, video + 4000));
              const before = look();
              present(video, row, column, shape, text, highlighted);
              window.programFrame = { cells, cursor: [row, column, shape], text, highlighted, before, after: look() };
              return undefined;
            };
          },
        });
      });
      const page = await context.newPage();
      await page.goto(`${origin}/?lang=${language}`, { waitUntil: 'commit' });
      await page.waitForFunction(() => window.valmFirstFrame !== undefined);
      await waitForText(page, words);
      const copy = await page.evaluate(() => window.lookAtScreen());
      assert.equal(await page.evaluate(() => document.documentElement.dataset.running), undefined);
      assert.equal(await page.evaluate(() => window.programFrame), undefined);

      release();
      await page.waitForFunction(() => window.programFrame !== undefined, null, { timeout: 10000 });
      const frame = await page.evaluate(() => window.programFrame);
      const title = await page.evaluate(() => JSON.parse(document.getElementById('title-frames').textContent));
      const own = title.screens[language];
      const cells = [...Buffer.from(own.cells, 'base64')];
      assert.equal(cells.length, 4000);
      for (let i = 0; i < 2000; ++i) {
        const [c, a] = [cells[2 * i], cells[2 * i + 1]], [pc, pa] = [frame.cells[2 * i], frame.cells[2 * i + 1]];
        if (c !== pc || a !== pa) {
          assert.fail(`${language}: row ${Math.floor(i / 80) + 1}, column ${i % 80 + 1}: the copy has ` +
                      `${c}/${a.toString(16)}, the program ${pc}/${pa.toString(16)}`);
        }
      }
      assert.deepEqual(own.cursor, frame.cursor, `${language}: the cursor`);
      assert.equal(own.text, frame.text, `${language}: the text`);
      assert.equal(own.highlighted, frame.highlighted, `${language}: the bar`);
      // Nothing but the copy was drawn before the program's frame, which
      // then changed nothing that shows.
      assert.deepEqual(frame.before, copy, `${language}: the page before the program's frame`);
      assert.deepEqual(frame.after, copy, `${language}: the program's frame is not the copy`);
      const font = await page.evaluate(() => {
        const glyphs = Module._valm_font_glyphs();
        return Array.from(Module.HEAPU8.subarray(glyphs, glyphs + 4096));
      });
      assert.deepEqual([...Buffer.from(title.font, 'base64')], font, `${language}: the font`);
      await context.close();
    }
  });

  test('a key pressed at the copy of the title is the program\'s once it has loaded', async () => {
    const context = await freshContext();
    const release = await holdProgram(context);
    const page = await context.newPage();
    await page.goto(origin + '/', { waitUntil: 'commit' });
    await waitForText(page, 'Press any key to begin');
    const title = await screenOf(page);
    await page.keyboard.press('x');
    release();
    await waitForChange(page, title);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.running), 'true');
    assert.doesNotMatch(await screenOf(page), /Press any key to begin/);
    await page.keyboard.press('x');
    await waitForText(page, 'MAIN MENU');
    await context.close();
  });

  test('a settings file the program cannot read puts its own first frame in place of the copy of the title', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await page.evaluate(async () => {
      FS.writeFile('/drives/A/VALMOR.DTA', new Uint8Array(100));
      await window.valmPage.persistNow();
    });
    await page.reload();
    await waitForText(page, 'Cannot read the settings file');
    assert.doesNotMatch(await screenOf(page), /Press any key to begin/);
    await context.close();
  });

  test('the program\'s script, module and files are each fetched once', async () => {
    const context = await freshContext();
    const fetched = [];
    // The page's own requests; the service worker's copies for offline
    // use come after, from the worker.
    context.on('request', (r) => {
      if (!r.serviceWorker()) fetched.push(new URL(r.url()).pathname.replace(/.*\//, ''));
    });
    const page = await openPage(context);
    for (const name of ['valm.js', 'valm.wasm', 'valm.data']) {
      assert.equal(fetched.filter((f) => f === name).length, 1, `${name}: ${fetched.join(' ')}`);
    }
    await context.close();
  });

  test('the canvas holds only the sixteen VGA colours at every size, and the cursor blinks where the program puts it', async () => {
    const vga = new Set([0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                         0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff]);
    const colours = (page) => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      return { seen: [...seen], width: canvas.width, height: canvas.height };
    });
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    const sizes = new Set();
    for (const viewport of [{ width: 1100, height: 900 }, { width: 700, height: 560 }, { width: 1700, height: 1400 }]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(100);
      const { seen, width, height } = await colours(page);
      sizes.add(width);
      for (const c of seen) assert.ok(vga.has(c), `colour ${c.toString(16)} at ${width}x${height}`);
      assert.ok(seen.includes(0x0000aa) && seen.includes(0x00aaaa) && seen.includes(0xffff55));
      assert.ok(Math.abs(width / height - 4 / 3) < 0.02, `${width}x${height} is not 4:3`);
      const shown = await page.locator('#screen').boundingBox();
      assert.ok(shown.width <= viewport.width && shown.height <= viewport.height);
    }
    assert.equal(sizes.size, 3);

    // The scenario screen's entry line: the cursor after what is typed.
    await page.keyboard.press('F3');
    await waitForCells(page, 58, 7, '   0.010');
    await page.keyboard.press('F1');
    await page.keyboard.type('0,4');
    await page.waitForFunction(() => document.querySelectorAll('#screen-text > div')[6].textContent.includes('0,4'));
    // The cell after what is typed, counted from 0.
    const column = (await rowsOf(page))[6].indexOf('0,4') + 3;
    // What the cell after the typed text shows: it holds no glyph, so only
    // the cursor changes it.
    const cursorCell = () => page.evaluate((c) => {
      const canvas = document.getElementById('screen');
      const w = canvas.width / 80, h = canvas.height / 25;
      const data = canvas.getContext('2d').getImageData(c * w, 6 * h, w, h).data;
      let sum = 0;
      for (let i = 0; i < data.length; ++i) sum = (sum * 31 + data[i]) >>> 0;
      return sum;
    }, column);
    const states = new Set();
    for (let i = 0; i < 24 && states.size < 2; ++i) {
      states.add(await cursorCell());
      await page.waitForTimeout(40);
    }
    assert.equal(states.size, 2, 'the cursor does not blink at its cell');

    // A screen of blinking white blocks on black, handed to the page as the
    // program hands it: the blocks come and go.
    const lit = await page.evaluate(async () => {
      const video = Module._malloc(4000);
      for (let i = 0; i < 4000; i += 2) Module.HEAPU8.set([0xdb, 0x8f], video + i);
      Module.valmPage.present(video, 0, 0, 0x2000, '', -1);
      const canvas = document.getElementById('screen');
      const seen = new Set();
      for (let i = 0; i < 12; ++i) {
        seen.add(canvas.getContext('2d').getImageData(canvas.width / 2, canvas.height / 2, 1, 1).data[0]);
        await new Promise((r) => setTimeout(r, 60));
      }
      return [...seen].sort((a, b) => a - b);
    });
    assert.deepEqual(lit, [0, 255], 'blinking cells do not blink');
    await context.close();
  });

  test('a browser that gives the page no storage is told, and the program still runs', async () => {
    const context = await freshContext();
    await context.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
    const page = await openPage(context);
    assert.match(await page.textContent('#notice'), /no storage: nothing you change is kept/);
    await toMenu(page);
    await page.keyboard.press('F1');
    await waitForCells(page, 51, 3, '1993');
    assert.equal(await page.evaluate(() => window.valmPage.persistNow()), false);
    await context.close();
  });

  test('the year results show what the terminal program shows, for 1993 and after PgDn', async () => {
    if (!fs.existsSync(path.join(runDir, 'VALMOR.EXE'))) {
      assert.fail(`no terminal program in ${runDir}: build the project first`);
    }
    const terminal = new TerminalProgram();
    const context = await freshContext();
    try {
      const page = await openPage(context);
      await toMenu(page);
      terminal.keys('x');
      await new Promise((r) => setTimeout(r, 200));
      terminal.keys('x');
      await new Promise((r) => setTimeout(r, 200));

      await page.keyboard.press('F1');
      await waitForCells(page, 51, 3, '1993');
      terminal.keys('F1');
      const web1993 = trimmed(await rowsOf(page));
      assert.deepEqual(withoutFrames(await terminal.waitFor(web1993, 5000, withoutFrames)), web1993);

      await page.keyboard.press('PageDown');
      await waitForCells(page, 51, 3, '1994');
      terminal.keys('NPage');
      const web1994 = trimmed(await rowsOf(page));
      assert.deepEqual(withoutFrames(await terminal.waitFor(web1994, 5000, withoutFrames)), web1994);
      assert.notDeepEqual(web1994, web1993);
    } finally {
      terminal.close();
      await context.close();
    }
  });

  test('a saved scenario parameter is there after a reload, until the distributed settings are restored', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    await saveScenarioParameter(page);
    // The page keeps the drives by itself, at the program's next wait.
    await page.waitForFunction(() => document.documentElement.dataset.storage === 'saved');

    await page.reload();
    await waitForTitle(page);
    await toMenu(page);
    assert.equal(await scenarioParameter(page), '   0.400');

    // Restoring the distributed settings starts the program again with them.
    page.once('dialog', (dialog) => dialog.accept());
    await Promise.all([page.waitForEvent('load'), page.click('#settings-restore')]);
    await waitForTitle(page);
    await toMenu(page);
    assert.equal(await scenarioParameter(page), '   0.010');
    await context.close();
  });

  test('the entry screen keeps reported cases, and the interventions screen opens from a scenario', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    let shown = await screenOf(page);
    await page.keyboard.press('F2');
    await waitForChange(page, shown);
    await page.keyboard.press('F2');
    await page.keyboard.type('1987');
    await page.keyboard.press('Enter');
    await page.keyboard.type('5000');
    await page.keyboard.press('Enter');
    await waitForText(page, '5,000');
    await page.keyboard.press('Escape');
    // The menu's title shows above the entry screen while it is open: wait
    // for the entry screen itself to close.
    await page.waitForFunction(() => {
      const text = document.getElementById('screen-text').textContent;
      return text.includes('MAIN MENU') && !text.includes('5,000');
    });
    const settings = await page.evaluate(() => Array.from(FS.readFile('/drives/A/VALMOR.DTA')));
    // Year 1987's record of the reported cases, its second real: 5000.
    const at = 72 + (1987 - 1940) * 12 + 6;
    assert.deepEqual(settings.slice(at, at + 6), [0x8d, 0, 0, 0, 0x40, 0x1c]);

    await page.keyboard.press('F3');
    await waitForCells(page, 58, 7, '   0.010');
    const form = await screenOf(page);
    await page.keyboard.type('a');
    await waitForCells(page, 34, 24, '0000');
    await page.keyboard.press('Escape');
    await page.waitForFunction((f) => {
      const rows = [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent);
      return rows.join('\n') === f;
    }, form);
    await page.keyboard.press('Escape');
    await waitForText(page, 'MAIN MENU');
    await context.close();
  });

  test('the reader opens a topic and pages through it', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    await page.keyboard.press('F10');
    await page.waitForFunction(() => !document.getElementById('screen-text').textContent.includes('MAIN MENU'));
    await page.keyboard.press('F8');
    await waitForText(page, "pgup    pgdn    esc   '?' for help");
    const first = await screenOf(page);
    await page.keyboard.press('PageDown');
    await page.waitForFunction((f) => {
      const rows = [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent);
      return rows.join('\n') !== f;
    }, first);
    await page.keyboard.press('PageUp');
    await page.waitForFunction((f) => {
      const rows = [...document.querySelectorAll('#screen-text > div')].map((d) => d.textContent);
      return rows.join('\n') === f;
    }, first);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await waitForText(page, 'MAIN MENU');
    await context.close();
  });

  test('the calculator doubles ten times in the first year', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    await page.keyboard.press('F4');
    await page.waitForFunction(() => !document.getElementById('screen-text').textContent.includes('MAIN MENU'));
    await page.keyboard.type('1993');
    await page.keyboard.press('Enter');
    await page.keyboard.type('10');
    await page.keyboard.press('Enter');
    for (let i = 0; i < 9; ++i) {
      await page.keyboard.type('0');
      await page.keyboard.press('Enter');
    }
    await waitForText(page, '1,023');
    await waitForText(page, '1983');
    await context.close();
  });

  test('a click runs the item under the pointer however it came there; the wheel steps the bar; a right click explains', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    // From the bar on Quit (row 20), diagonally and with sideways jitter,
    // to the row of the year results (row 10).
    for (const [column, row] of [[60, 19], [20, 17], [70, 14], [33, 11], [45, 10]]) {
      const p = await cellCentre(page, column, row);
      await page.mouse.move(p.x, p.y, { steps: 3 });
    }
    const results = await cellCentre(page, 45, 10);
    await page.mouse.click(results.x, results.y);
    await waitForCells(page, 51, 3, '1993');
    await page.keyboard.press('Escape');
    await waitForText(page, 'MAIN MENU');

    // The wheel steps the bar away from a pointer at rest; the keyboard too.
    await waitForHighlight(page, 'Results year by year');
    await page.mouse.wheel(0, 100);
    await waitForHighlight(page, 'Population & cases');
    await page.keyboard.press('ArrowDown');
    await waitForHighlight(page, 'Set scenario parameters');

    // A right click on a row shows what that item does, until the next input.
    const remove = await cellCentre(page, 40, 16);
    await page.mouse.click(remove.x, remove.y, { button: 'right' });
    await waitForText(page, 'REMOVE FROM HARD DISK');
    await page.keyboard.press('x');
    await waitForHighlight(page, 'Remove from a hard disk');
    await context.close();
  });

  test('a finger starts the program and runs the row it taps; touch typing gives figures', async () => {
    const context = await freshContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                         isMobile: true, hasTouch: true });
    const page = await openPage(context);
    const tap = async (column, row) => {
      const p = await cellCentre(page, column, row);
      await page.touchscreen.tap(p.x, p.y);
    };
    await tap(40, 12);
    await waitForText(page, 'WELCOME');
    await tap(40, 12);  // the notice goes; the bar comes to the finger
    await waitForHighlight(page, 'Set scenario parameters');
    await tap(40, 12);
    await waitForCells(page, 58, 7, '   0.010');

    // The first parameter's field: a tap on its row brings up the device's
    // keyboard, and what is typed there reaches the field.
    await page.click('#keys button[data-key="F1"]');
    await page.focus('#typing');
    await page.keyboard.insertText('0,4');
    await page.click('#keys button[data-key="Enter"]');
    await waitForCells(page, 58, 7, '   0.400');
    assert.equal(await page.inputValue('#typing'), '');

    // Every key is at least 44 px each way; the screen takes the width.
    for (const box of await page.locator('#keys button').evaluateAll(
      (buttons) => buttons.map((b) => b.getBoundingClientRect()))) {
      assert.ok(box.width >= 44 && box.height >= 44, `a key of ${box.width}x${box.height}`);
    }
    const screen = await page.locator('#screen').boundingBox();
    assert.ok(screen.width >= 0.8 * 390, `the screen is ${screen.width} px wide`);

    // On its side, the keys go beside the screen.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(100);
    const side = await page.locator('#screen').boundingBox();
    const keys = await page.locator('#keys').boundingBox();
    assert.ok(keys.x >= side.x + side.width - 1, 'the keys are not beside the screen');
    assert.ok(side.width >= 0.45 * 844, `the screen is ${side.width} px of 844`);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('a screen reader hears the words, the bar and each new screen, not the frame', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { role: c.getAttribute('role'), label: c.getAttribute('aria-label'),
               live: document.getElementById('screen-text').getAttribute('aria-live') };
    });
    assert.equal(canvas.role, 'application');
    assert.match(canvas.label, /F1 to F10.*Tab leaves/);
    assert.equal(canvas.live, null, 'the whole screen would be read at every change');
    await toMenu(page);
    const text = await screenOf(page);
    assert.ok(!/[\u2500-\u259f]/.test(text), `frame lines in the screen text:\n${text}`);
    const announced = () => page.textContent('#announce');
    await page.keyboard.press('ArrowUp');
    await waitForHighlight(page, 'Information: ten topics');
    await page.waitForFunction(() => /^(F10 )?Information: ten topics$/.test(document.getElementById('announce').textContent));

    // A new screen: its title first, then its bar, the button bar's.
    await page.keyboard.press('F1');
    await waitForCells(page, 51, 3, '1993');
    assert.match(await announced(), /^PROJECTION OF THE EPIDEMIC.*\. Leave Esc$/);
    await waitForHighlight(page, 'Leave');
    await page.keyboard.press('ArrowUp');
    await waitForHighlight(page, 'Cost of care so far');
    await page.keyboard.press('Escape');

    // The entry screen's bar; a help window's title is no bar.
    await page.keyboard.press('F2');
    await waitForText(page, 'POPULATION AND REPORTED CASES');
    await waitForHighlight(page, 'Return to the main menu');
    await page.keyboard.press('Escape');
    await waitForText(page, 'MAIN MENU');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
    await waitForHighlight(page, 'Remove from a hard disk');
    await page.keyboard.press('?');
    await waitForText(page, 'REMOVE FROM HARD DISK');
    assert.equal(await highlighted(page), null);
    await context.close();
  });

  test('keys pressed while the page loads are taken or left, never an error', async () => {
    const context = await freshContext();
    await context.route(/\/valm\.wasm(\?|$)/, async (route) => {
      await new Promise((r) => setTimeout(r, 700));
      await route.continue();
    });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(origin + '/', { waitUntil: 'commit' });
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press(['x', 'F1', 'ArrowDown', 'Enter'][i % 4]);
      await page.waitForTimeout(15);
    }
    await page.waitForFunction(() => document.documentElement.dataset.running === 'true', null, { timeout: 10000 });
    await page.waitForTimeout(300);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('with less motion asked for, the cursor is steady, and it moves on the canvas where no cell changes', async () => {
    const context = await freshContext({ reducedMotion: 'reduce' });
    const page = await openPage(context);
    await toMenu(page);
    // The interventions grid: the cursor on the first field of its last line.
    await page.keyboard.press('F3');
    await page.keyboard.type('p3');
    await page.keyboard.press('Enter');
    await waitForCells(page, 61, 21, '    3');
    await page.keyboard.type('a');
    await waitForCells(page, 34, 24, '0000');
    // A hash of the pixels of one cell (column and row counted from 1).
    const cell = (column, row) => page.evaluate(([c, r]) => {
      const canvas = document.getElementById('screen');
      const w = canvas.width / 80, h = canvas.height / 25;
      const data = canvas.getContext('2d').getImageData((c - 1) * w, (r - 1) * h, w, h).data;
      let sum = 0;
      for (let i = 0; i < data.length; ++i) sum = (sum * 31 + data[i]) >>> 0;
      return sum;
    }, [column, row]);
    const states = new Set();
    for (let i = 0; i < 10; ++i) {
      states.add(await cell(34, 24));
      await page.waitForTimeout(40);
    }
    assert.equal(states.size, 1, 'the cursor blinks');
    // Right moves the cursor to the next field; no cell changes.
    const next = await cell(47, 24);
    const text = await screenOf(page);
    await page.keyboard.press('ArrowRight');
    try {
      await page.waitForFunction(([before]) => {
        const canvas = document.getElementById('screen');
        const w = canvas.width / 80, h = canvas.height / 25;
        const data = canvas.getContext('2d').getImageData(46 * w, 23 * h, w, h).data;
        let sum = 0;
        for (let i = 0; i < data.length; ++i) sum = (sum * 31 + data[i]) >>> 0;
        return sum !== before;
      }, [next], { timeout: 3000 });
    } catch {
      assert.fail('the cursor did not reach its new cell on the canvas');
    }
    assert.notEqual(await cell(34, 24), [...states][0], 'the cursor is still drawn where it was');
    assert.equal(await screenOf(page), text, 'a cell changed');
    await context.close();
  });

  test('nothing moves when the program\'s first frame arrives, on a phone or a desktop', async () => {
    for (const options of [{ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
                           { viewport: { width: 1100, height: 900 } }]) {
      const context = await freshContext(options);
      await context.addInitScript(() => {
        window.layoutShift = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
      const page = await openPage(context);
      await page.waitForTimeout(300);
      const shift = await page.evaluate(() => window.layoutShift);
      assert.ok(shift < 0.02, `layout shift ${shift} at ${options.viewport.width}x${options.viewport.height}`);
      await context.close();
    }
  });

  test('a second tab waits for the first, and no save is undone by it', async () => {
    const context = await freshContext();
    const first = await openPage(context);
    await toMenu(first);
    const second = await context.newPage();
    const problems = [];
    second.on('pageerror', (e) => problems.push(e.message));
    await second.goto(origin + '/');
    await second.waitForFunction(() => document.documentElement.dataset.waitingForTab === 'true');
    assert.match(await second.textContent('#notice'), /open in another tab/);
    // Nothing of the program shows while it waits: the screen is blank.
    assert.equal((await rowsOf(second)).join(''), '');
    const blank = await second.evaluate(() => {
      const canvas = document.getElementById('screen');
      return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
        .every((value, i) => i % 4 === 3 || value === 0);
    });
    assert.ok(blank, 'the waiting tab shows a screen');
    await saveScenarioParameter(first);
    await first.waitForFunction(() => document.documentElement.dataset.storage === 'saved');
    // The older tab goes on, and is closed.
    await first.keyboard.press('ArrowUp');
    await waitForHighlight(first, 'Population & cases');
    await first.close({ runBeforeUnload: true });
    await waitForTitle(second);
    await toMenu(second);
    assert.equal(await scenarioParameter(second), '   0.400');
    assert.deepEqual(problems, []);
    await context.close();
  });

  // Restoring or loading settings in a tab that waits for another's drives
  // happens once the drives are this tab's, over what the other saved.
  for (const action of ['restores the distributed settings', 'loads a settings file']) {
    test(`a waiting tab ${action} once the drives are its own`, async () => {
      const context = await freshContext();
      const first = await openPage(context);
      await toMenu(first);
      await saveScenarioParameter(first);
      await first.waitForFunction(() => document.documentElement.dataset.storage === 'saved');
      const second = await context.newPage();
      const problems = [];
      second.on('pageerror', (e) => problems.push(e.message));
      await second.goto(origin + '/');
      await second.waitForFunction(() => document.documentElement.dataset.waitingForTab === 'true');
      // The program's script has run and its module is there; only the
      // drives are not.
      await second.waitForFunction(() => typeof Module._valm_settings_file_problem === 'function');
      if (action.startsWith('restores')) {
        second.once('dialog', (dialog) => dialog.accept());
        await second.click('#settings-restore');
      } else {
        const settings = fs.readFileSync(path.join(runDir, 'VALMOR.DTA'));
        await second.setInputFiles('#settings-file', { name: 'mine.dta', mimeType: 'application/octet-stream', buffer: settings });
      }
      // The settings are put on the drives and the program started again.
      await Promise.all([second.waitForEvent('load', { timeout: 10000 }), first.close({ runBeforeUnload: true })]);
      await waitForTitle(second);
      await toMenu(second);
      assert.equal(await scenarioParameter(second), '   0.010');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test('copies of the site in two folders of one host keep drives of their own', async () => {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'valm-folders-'));
    fs.symlinkSync(site, path.join(root, 'a'));
    fs.symlinkSync(site, path.join(root, 'b'));
    const { child: folders, origin: host } = await serve(root);
    const context = await freshContext();
    try {
      const a = await context.newPage();
      await a.goto(host + '/a/');
      await waitForTitle(a);
      await toMenu(a);
      await saveScenarioParameter(a);
      await a.waitForFunction(() => document.documentElement.dataset.storage === 'saved');
      // The other copy runs at the same time, with the distributed settings.
      const b = await context.newPage();
      await b.goto(host + '/b/');
      await waitForTitle(b);
      await toMenu(b);
      assert.equal(await scenarioParameter(b), '   0.010');
      assert.equal(await scenarioParameter(a), '   0.400');
    } finally {
      await context.close();
      folders.kill();
      fs.rmSync(root, { recursive: true, force: true });
    }
  });

  test('a reload without a connection starts the program from the offline copy', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await waitInPage(page, async () => {
      const registration = await navigator.serviceWorker.ready;
      const names = await caches.keys();
      if (!registration.active || names.length === 0) return false;
      const cache = await caches.open(names[0]);
      return (await cache.keys()).length >= 8;
    }, null, 'the offline copy');
    const manifest = await (await page.request.get(origin + '/manifest.webmanifest')).json();
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
    await context.setOffline(true);
    await page.reload();
    await waitForTitle(page);
    await toMenu(page);
    await context.close();
  });

  test('a page of one build gets that build\'s files after a newer build has taken over', { timeout: 60000 }, async () => {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'valm-update-'));
    fs.cpSync(site, root, { recursive: true });
    const { child: copy, origin: host } = await serve(root);
    const context = await freshContext();
    try {
      const page = await context.newPage();
      await page.goto(host + '/');
      await waitForTitle(page);
      await waitInPage(page, async () => {
        const registration = await navigator.serviceWorker.ready;
        const names = await caches.keys();
        return registration.active && names.length === 1 &&
               (await (await caches.open(names[0])).keys()).length >= 8;
      }, null, 'the first build\'s offline copy');
      const first = await page.evaluate(() => document.documentElement.dataset.build);
      assert.match(first, /^[0-9a-f]{16}$/);

      // The next build: its program marked, named with another build, under
      // another version.
      const next = first.replace(/^./, (c) => (c === '0' ? '1' : '0'));
      const edit = (name, change) => {
        const file = path.join(root, name);
        const text = fs.readFileSync(file, 'utf8');
        const changed = change(text);
        assert.notEqual(changed, text, `${name} is unchanged`);
        fs.writeFileSync(file, changed);
        // The server tells changes by whole seconds: an edit in the second
        // of the copy would be "not modified" to the browser's update check.
        const later = new Date(Date.now() + 5000);
        fs.utimesSync(file, later, later);
      };
      edit('valm.js', (text) => text + '\nwindow.valmNextBuild = true;\n');
      edit('index.html', (text) => text.replaceAll(first, next));
      edit('sw.js', (text) => text.replaceAll(first, next).replace(/^const VERSION = '(.*)';$/m, "const VERSION = '$1-next';"));

      // The next visit is the first build's, from its worker; a new one
      // found then (as the browser looks for one on a visit, or as asked
      // here) takes over at once, while the page runs.
      await page.reload();
      await waitForTitle(page);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.build), first);
      await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
      await waitInPage(page, async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return (await caches.keys()).length === 2 && !registration.installing && !registration.waiting &&
               registration.active.state === 'activated' &&
               navigator.serviceWorker.controller === registration.active;
      }, null, 'the new build\'s worker');

      // The page of the first build, now the new worker's, still gets the
      // first build's program, and the new build's under its own name; past
      // the browser's HTTP cache, so that only the worker's caches can give
      // the first.
      const program = (build) => page.evaluate(
        async (b) => (await fetch(`valm.js?build=${b}`, { cache: 'no-store' })).text(), build);
      assert.doesNotMatch(await program(first), /valmNextBuild/);
      assert.match(await program(next), /valmNextBuild/);

      // A reload runs the new build whole.
      await page.reload();
      await waitForTitle(page);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.build), next);
      assert.equal(await page.evaluate(() => window.valmNextBuild), true);
    } finally {
      await context.close();
      copy.kill();
      fs.rmSync(root, { recursive: true, force: true });
    }
  });

  test('the one-file edition runs opened from the disk', { skip: !process.env.VALM_WEB_SINGLE && 'no single file built' }, async () => {
    const context = await freshContext();
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) problems.push(`request: ${r.url()}`); });
    await page.goto('file://' + path.resolve(process.env.VALM_WEB_SINGLE));
    await waitForTitle(page, 'Press any key to begin', 10000);
    await toMenu(page);
    await page.keyboard.press('F1');
    await waitForCells(page, 51, 3, '1993');
    // The teacher's guide beside it, and from the guide back to it.
    await Promise.all([page.waitForEvent('load'), page.click('#teachers')]);
    assert.equal(await page.textContent('h1'), 'VALM for teachers');
    await Promise.all([page.waitForEvent('load'), page.click('nav a')]);
    assert.equal(page.url(), 'file://' + path.resolve(process.env.VALM_WEB_SINGLE));
    await waitForTitle(page, 'Press any key to begin', 10000);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('on-page buttons send their keys, and the browser keeps none of the program\'s keys', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    await page.click('#keys button[data-key="F1"]');
    await waitForCells(page, 51, 3, '1993');
    await page.click('#keys button[data-key="PageDown"]');
    await waitForCells(page, 51, 3, '1994');
    await page.click('#keys button[data-key="Escape"]');
    await waitForText(page, 'MAIN MENU');

    // F5 and Backspace are the program's, not the browser's reload and
    // back; Tab is the browser's, to leave the screen.
    await page.evaluate(() => {
      window.defaults = {};
      window.addEventListener('keydown', (e) => { window.defaults[e.key] = e.defaultPrevented; });
    });
    const menu = await screenOf(page);
    await page.keyboard.press('F5');
    await waitForChange(page, menu);
    await page.keyboard.press('Escape');
    await waitForText(page, 'MAIN MENU');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Tab');
    assert.deepEqual(await page.evaluate(() => window.defaults), { F5: true, Escape: true, Backspace: true, Tab: false });
    await context.close();
  });

  test('the Spanish page gives the reason a loaded file is refused in Spanish', async () => {
    const context = await freshContext();
    const page = await openPage(context, '?lang=es', 'Pulse una tecla para empezar');
    await page.keyboard.press('x');
    await page.keyboard.press('x');
    await waitForText(page, 'Menú principal');
    const settings = await page.evaluate(() => Array.from(FS.readFile('/drives/A/VALMOR.DTA')));
    await page.setInputFiles('#settings-file', { name: 'short.dta', mimeType: 'application/octet-stream',
                                                  buffer: Buffer.from(settings.slice(0, 1000)) });
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('no es un archivo'));
    assert.equal(await page.textContent('#notice'), 'Este no es un archivo de configuración: tiene 1000 bytes, ' +
                 'y un archivo de configuración tiene 4096. Su configuración no cambió.');
    const negative = Buffer.from(settings);
    negative[5 * 6 + 5] |= 0x80;  // the sign bit of the decade of 1990
    await page.setInputFiles('#settings-file', { name: 'negative.dta', mimeType: 'application/octet-stream',
                                                  buffer: negative });
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('década de 1990'));
    assert.match(await page.textContent('#notice'), /^Este archivo de configuración está dañado: la población/);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test('a loaded file that is not a settings file is refused and changes nothing; a good one is taken', async () => {
    const context = await freshContext({ acceptDownloads: true });
    const page = await openPage(context);
    await toMenu(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#settings-download')]);
    const settings = fs.readFileSync(await download.path());
    assert.equal(settings.length, 4096);

    const current = () => page.evaluate(() => Array.from(FS.readFile('/drives/A/VALMOR.DTA')));
    const before = await current();
    await page.setInputFiles('#settings-file', { name: 'short.dta', mimeType: 'application/octet-stream',
                                                  buffer: settings.subarray(0, 1000) });
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('not a settings file'));
    assert.match(await page.textContent('#notice'), /1000 bytes.*unchanged/);
    await page.setInputFiles('#settings-file', { name: 'noise.dta', mimeType: 'application/octet-stream',
                                                  buffer: Buffer.alloc(4096, 0xff) });
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('damaged'));
    assert.deepEqual(await current(), before);
    // The right size and year, but a population below zero: refused as the
    // program itself refuses it.
    const negative = Buffer.from(settings);
    negative[5 * 6 + 5] |= 0x80;  // the sign bit of the decade of 1990
    await page.setInputFiles('#settings-file', { name: 'negative.dta', mimeType: 'application/octet-stream',
                                                  buffer: negative });
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('decade of 1990'));
    assert.deepEqual(await current(), before);
    await waitForText(page, 'MAIN MENU');  // the program goes on

    const changed = Buffer.from(settings);
    changed[3646] = 0x4e;  // another reader colour
    await Promise.all([
      page.waitForEvent('load'),
      page.setInputFiles('#settings-file', { name: 'mine.dta', mimeType: 'application/octet-stream', buffer: changed }),
    ]);
    await waitForTitle(page);
    assert.deepEqual(Buffer.from(await current()), changed);
    await context.close();
  });

  test('printing the read-me opens the printed text as a plain text page', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await toMenu(page);
    const menu = await screenOf(page);
    await page.keyboard.press('F9');
    await waitForChange(page, menu);
    const [popup] = await Promise.all([context.waitForEvent('page'), page.keyboard.press('Enter')]);
    await popup.waitForLoadState();
    const text = await popup.evaluate(() => document.body.innerText);
    const readme = fs.readFileSync(path.join(repo, 'data', 'readme', 'valmread.txt'), 'utf8');
    const firstLine = readme.split('\n').find((l) => l.trim() !== '').trim();
    assert.ok(text.includes(firstLine), `the printed page lacks "${firstLine}":\n${text.slice(0, 400)}`);
    await context.close();
  });

  test('where pop-ups are blocked, the printed text is offered as a link', async () => {
    const context = await freshContext();
    await context.addInitScript(() => { window.open = () => null; });
    const page = await openPage(context);
    await toMenu(page);
    const menu = await screenOf(page);
    await page.keyboard.press('F9');
    await waitForChange(page, menu);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#notice a');
    const href = await page.getAttribute('#notice a', 'href');
    const text = await page.evaluate(async (url) => (await fetch(url)).text(), href);
    assert.ok(text.length > 1000, text);
    await context.close();
  });

  test('installing on drive C and removing work in the browser\'s drives, across a reload', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    const onC = () => page.evaluate(() => {
      try { return FS.readdir('/drives/C/VALM').filter((n) => n !== '.' && n !== '..').sort(); } catch { return null; }
    });
    await toMenu(page);
    await page.keyboard.press('F6');
    await waitForText(page, 'Enter hard disk drive C');
    await page.keyboard.press('Enter');
    await waitForText(page, 'COMPLETED');
    await page.keyboard.press('x');
    await waitForText(page, 'MAIN MENU');
    const installed = ['VALMOR.DTA', 'VALMOR.EXE', 'VALMOR.HET', 'VALMOR.MSG', 'VALMOR.SCR',
                       'VALMOWN.HET', 'VALMREAD.ME'];
    assert.deepEqual(await onC(), installed);
    assert.equal(await page.evaluate(() => FS.readFile('/drives/C/VALM/VALMOR.HET').length),
                 fs.statSync(path.join(runDir, 'VALMOR.HET')).size);
    assert.equal(await page.evaluate(() => window.valmPage.persistNow()), true);

    await page.reload();
    await waitForTitle(page);
    assert.deepEqual(await onC(), installed);
    await toMenu(page);
    await page.keyboard.press('F7');
    await waitForText(page, 'Enter hard disk drive C');
    await page.keyboard.press('Enter');
    await waitForText(page, 'COMPLETED');
    assert.equal(await onC(), null);
    await context.close();
  });

  test('every word on the page and in the teacher\'s guide stands out from its background', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    // With the notice's link too: the printed text offered where pop-ups are blocked.
    await page.evaluate(() => {
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = 'a link in the notice';
      document.getElementById('notice').append(link);
    });
    assert.deepEqual(await lowContrastTexts(page), []);
    await Promise.all([page.waitForEvent('load'), page.click('#teachers')]);
    assert.deepEqual(await lowContrastTexts(page), []);
    await context.close();
  });

  // Each edition: the page's words, its lang attribute and the program's
  // pictures in the language the address asks for.
  const editions = [
    { lang: 'en', query: '', begin: 'Press any key to begin', menu: 'MAIN MENU',
      item: /F1\s+Results year by year/, restart: 'Start again', download: 'Download my settings',
      teachers: 'VALM for teachers' },
    { lang: 'es', query: '?lang=es', begin: 'Pulse una tecla para empezar', menu: 'Menú principal',
      item: /F1\s+Año por año: resultados/, restart: 'Empezar de nuevo',
      download: 'Descargar mi configuración', teachers: 'VALM para docentes' },
  ];
  for (const e of editions) {
    test(`the ${e.lang} edition speaks its language on the page and on the screen`, async () => {
      const context = await freshContext();
      const page = await openPage(context, e.query, e.begin);
      assert.equal(await page.getAttribute('html', 'lang'), e.lang);
      assert.equal(await page.textContent('#settings-download'), e.download);
      assert.equal(await page.textContent('#restart'), e.restart);
      assert.equal(await page.inputValue('#language'), e.lang);
      await page.keyboard.press('x');
      await page.keyboard.press('x');
      await waitForText(page, e.menu);
      assert.match(await screenOf(page), e.item);
      assert.deepEqual(page.problems, []);
      await context.close();
    });

    test(`the ${e.lang} edition links to the teacher's guide in its language`, async () => {
      const context = await freshContext();
      const page = await openPage(context, e.query, e.begin);
      await Promise.all([page.waitForEvent('load'), page.click('#teachers')]);
      assert.equal(await page.textContent('h1'), e.teachers);
      assert.equal(await page.getAttribute('html', 'lang'), e.lang);
      assert.equal(await page.locator('script').count(), 0);
      // A screen reader goes to the guide's text by its landmark.
      assert.equal(await page.locator('main h1').count(), 1);
      await Promise.all([page.waitForEvent('load'), page.click('nav a')]);
      await waitForTitle(page, e.begin);
      // Nothing asked for on the way was missing (an icon, say).
      assert.deepEqual(page.problems, []);
      await context.close();
    });
  }

  test('the language chosen on the page is kept for the next visit', async () => {
    const context = await freshContext();
    const page = await openPage(context);
    await Promise.all([page.waitForEvent('load'), page.selectOption('#language', 'es')]);
    await waitForText(page, 'Pulse una tecla para empezar');
    await page.goto(origin + '/');
    await waitForText(page, 'Pulse una tecla para empezar');
    assert.equal(await page.getAttribute('html', 'lang'), 'es');
    await context.close();
  });

  test('the site with both editions stays under 1.5 MB', () => {
    const bytes = fs.readdirSync(site).reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
    assert.ok(bytes < 1.5 * 1024 * 1024, `${bytes} bytes`);
  });

  test('quitting shows that the program has ended, and a tap-started program runs again', async () => {
    const context = await freshContext({ hasTouch: true });
    const page = await openPage(context);
    await toMenu(page);
    // A tap on "Quit the program".
    const p = await cellCentre(page, 40, 20);
    await page.touchscreen.tap(p.x, p.y);
    await page.waitForSelector('#ended:not([hidden])');
    assert.match(await page.textContent('#ended'), /The program has ended/);
    await Promise.all([page.waitForEvent('load'), page.click('#restart')]);
    await waitForTitle(page);
    await context.close();
  });
});
