// The page's side of the browser edition: draws the text screen the
// program hands over, collects keys, mouse, touch and the on-page buttons
// into the queue the program reads, keeps the drives in IndexedDB, and
// offers the settings file and the printed text. The program's side is
// platform/web/web_platform.cpp.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const GLYPH_WIDTH = 8;
  const GLYPH_HEIGHT = 16;
  // A VGA text screen is 640 x 400 pixels shown on a 4:3 tube: a cell is
  // 2.4 times as high as it is wide.
  const CELL_ASPECT = 2.4;
  // VGA blinks the cursor every 8 frames and blinking text every 16, at
  // 70 frames a second.
  const CURSOR_BLINK_MS = 114;
  const VGA_COLOURS = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  // The mouse report actions and buttons, as the program's driver counts them.
  const PRESS = 0, RELEASE = 1, MOTION = 2, WHEEL_UP = 3, WHEEL_DOWN = 4;
  const PLACED = 1;  // a motion where a finger was put down
  const KEY_EVENT = 1, MOUSE_EVENT = 2;
  const DRIVES = '/drives';
  const SETTINGS = '/drives/A/VALMOR.DTA';
  const SHIPPED_SETTINGS = '/shipped/VALMOR.DTA';
  // Each copy of the site (a folder of its host) keeps drives of its own.
  const folder = location.pathname.replace(/[^/]*$/, '').replace(/\/$/, '');
  const DRIVES_DATABASE = folder + DRIVES;
  const still = window.matchMedia('(prefers-reduced-motion: reduce)');
  const sideways = window.matchMedia('(orientation: landscape) and (max-height: 540px)');

  // The page's own words in each language the program comes in. The
  // language: ?lang=, else the one chosen before, else the browser's.
  const WORDS = {
    en: {
      title: 'VALM: how an epidemic grows',
      screen: 'The program\u2019s screen. With the focus here the keyboard is the ' +
              'program\u2019s: F1 to F10, the arrows, Page Up and Page Down, Home, End, ' +
              'Enter, Escape and the question mark. Tab leaves it. Its text follows; ' +
              'the highlighted item is announced when it changes.',
      home: 'Home', end: 'End', backspace: 'Backspace', type: 'Type',
      typing: 'Letters and figures for the program',
      otherTab: 'The program is open in another tab of this browser. It starts here as soon ' +
                'as that tab is closed, with everything saved there.',
      screenText: 'Screen text', keys: 'Keys', left: 'Left', up: 'Up', down: 'Down', right: 'Right',
      pageUp: 'PgUp', pageDown: 'PgDn',
      ended: 'The program has ended', restart: 'Start again',
      download: 'Download my settings', load: 'Load a settings file\u2026',
      restore: 'Restore the distributed settings', loading: 'Loading the program\u2026',
      teachers: 'For teachers: four lessons and a worksheet to print', language: 'Language',
      teachersPage: 'teachers.html',
      noStorage: 'This browser gives the page no storage: nothing you change is kept after you leave.',
      noSettings: 'There is no settings file yet.',
      unchanged: ' Your settings are unchanged.',
      loaded: 'Settings loaded; the program starts again with them.',
      replace: 'Replace your settings (scenarios, reported cases, reader color) with the distributed ones?',
      restored: 'The distributed settings are back; the program starts again with them.',
      printedOpened: 'The printed text opened in a new page.',
      printedReady: 'The printed text is ready:', printedLink: 'open it to print or save it',
      aborted: 'The program stopped on an internal error. Reload the page to start it again.',
    },
    es: {
      title: 'VALM: cómo crece una epidemia',
      screen: 'La pantalla del programa. Con el foco aquí, el teclado es del programa: ' +
              'F1 a F10, las flechas, RePág y AvPág, Inicio, Fin, Intro, Escape y el signo ' +
              'de interrogación. Tab sale de ella. Su texto sigue; el elemento resaltado ' +
              'se anuncia cuando cambia.',
      home: 'Inicio', end: 'Fin', backspace: 'Retroceso', type: 'Escribir',
      typing: 'Letras y cifras para el programa',
      otherTab: 'El programa está abierto en otra pestaña de este navegador. Empieza aquí en ' +
                'cuanto se cierre esa pestaña, con todo lo guardado allí.',
      screenText: 'Texto de la pantalla', keys: 'Teclas', left: 'Izquierda', up: 'Arriba',
      down: 'Abajo', right: 'Derecha', pageUp: 'RePág', pageDown: 'AvPág',
      ended: 'El programa ha terminado', restart: 'Empezar de nuevo',
      download: 'Descargar mi configuración', load: 'Cargar un archivo de configuración\u2026',
      restore: 'Volver a la configuración distribuida', loading: 'Cargando el programa\u2026',
      teachers: 'Para docentes: cuatro clases y una hoja de trabajo para imprimir',
      teachersPage: 'teachers.es.html',
      language: 'Idioma',
      noStorage: 'Este navegador no da almacenamiento a la página: nada de lo que cambie se conserva al salir.',
      noSettings: 'Todavía no hay archivo de configuración.',
      unchanged: ' Su configuración no cambió.',
      loaded: 'Configuración cargada; el programa vuelve a empezar con ella.',
      replace: '¿Reemplazar su configuración (escenarios, casos notificados, color de lectura) por la distribuida?',
      restored: 'Volvió la configuración distribuida; el programa vuelve a empezar con ella.',
      printedOpened: 'El texto impreso se abrió en una página nueva.',
      printedReady: 'El texto impreso está listo:', printedLink: 'ábralo para imprimirlo o guardarlo',
      aborted: 'El programa se detuvo por un error interno. Vuelva a cargar la página para empezar de nuevo.',
    },
  };
  const LANGUAGE = (() => {
    const asked = new URLSearchParams(location.search).get('lang');
    let stored = null;
    try {
      stored = localStorage.getItem('valm-language');
    } catch (error) {
      // No storage: the language is asked for each time.
    }
    const choice = asked || stored || (navigator.language || '').slice(0, 2);
    return Object.hasOwn(WORDS, choice) ? choice : 'en';
  })();
  const t = (key) => WORDS[LANGUAGE][key];
  document.documentElement.lang = LANGUAGE;
  document.title = t('title');
  for (const element of document.querySelectorAll('[data-words]')) {
    element.textContent = t(element.dataset.words);
  }
  for (const element of document.querySelectorAll('[data-words-label]')) {
    element.setAttribute('aria-label', t(element.dataset.wordsLabel));
  }
  document.getElementById('teachers').href = t('teachersPage');
  const languageChoice = document.getElementById('language');
  languageChoice.value = LANGUAGE;
  languageChoice.addEventListener('change', () => {
    try {
      localStorage.setItem('valm-language', languageChoice.value);
    } catch (error) {
      // Kept in the address alone.
    }
    const url = new URL(location.href);
    url.searchParams.set('lang', languageChoice.value);
    location.href = url.href;
  });

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const screenText = document.getElementById('screen-text');
  const notice = document.getElementById('notice');
  const announcer = document.getElementById('announce');
  const typing = document.getElementById('typing');
  const typeButton = document.getElementById('type');
  const pad = document.getElementById('pad');
  const root = document.documentElement;
  const loadingNotice = notice.textContent;

  // Little-endian RGBA words of the sixteen colours.
  const palette = VGA_COLOURS.map(
    (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff)) >>> 0);

  const cells = new Uint8Array(COLUMNS * ROWS * 2);
  const drawn = new Uint8Array(COLUMNS * ROWS * 2);
  let font = null;  // 256 glyphs of 16 rows, one byte a row
  let blankGlyph = null;  // for each glyph, whether it has no pixel set
  let cellWidth = 0, cellHeight = 0;
  // For each pixel row of a cell the glyph row it shows, and for each
  // pixel column the bit of that row (nearest neighbour).
  let lineOf = null, bitOf = null;
  let image = null, pixels = null;
  let everDrawn = false;
  let screenShown = false;  // the title's copy or the program's screen
  let cursor = { row: 0, column: 0, first: 0, last: -1 };
  let cursorOn = true, blinkOn = true, blinkTick = 0, blinkTimer = 0;
  let rowElements = [];
  let ended = false;
  let frames = 0;

  function setNotice(text, link) {
    notice.textContent = text;
    if (link) {
      const a = document.createElement('a');
      a.href = link.href;
      a.target = '_blank';
      a.rel = 'noopener';
      a.textContent = link.text;
      notice.append(' ', a);
    }
  }

  // ---- screen --------------------------------------------------------

  // A cell width whose height rounds to within 1.5 % of the 4:3 shape,
  // the largest that fits: beside the keys on a phone on its side, above
  // them otherwise.
  function chooseCellWidth() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    let room = { width: width - 16, height: window.innerHeight - pad.offsetHeight - notice.offsetHeight - 40 };
    if (sideways.matches) room = { width: width - Math.max(180, width * 0.3) - 20, height: window.innerHeight - 12 };
    for (let w = 40; w > 5; --w) {
      const h = Math.round(w * CELL_ASPECT);
      if (Math.abs(h - w * CELL_ASPECT) > w * CELL_ASPECT * 0.015) continue;
      if (COLUMNS * w <= room.width * ratio && ROWS * h <= room.height * ratio) return w;
    }
    return 5;
  }

  // The canvas gets its size at once, before the first paint, so nothing
  // moves when the program's first frame arrives. Each glyph pixel then
  // becomes whole device pixels (nearest neighbour), so the screen stays
  // sharp at every size.
  function layout() {
    const w = chooseCellWidth();
    const ratio = window.devicePixelRatio || 1;
    const resized = w !== cellWidth;
    if (resized) {
      cellWidth = w;
      cellHeight = Math.round(w * CELL_ASPECT);
      canvas.width = COLUMNS * cellWidth;
      canvas.height = ROWS * cellHeight;
      lineOf = Uint8Array.from({ length: cellHeight }, (_, y) => Math.floor(y * GLYPH_HEIGHT / cellHeight));
      bitOf = Uint8Array.from({ length: cellWidth }, (_, x) => 0x80 >> Math.floor(x * GLYPH_WIDTH / cellWidth));
      image = context.createImageData(canvas.width, canvas.height);
      pixels = new Uint32Array(image.data.buffer);
      everDrawn = false;
    }
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
    root.classList.remove('sizing');
    if (resized && screenShown) draw();
  }

  function setFont(glyphs) {
    font = glyphs;
    blankGlyph = new Uint8Array(256).fill(1);
    for (let i = 0; i < font.length; ++i) if (font[i]) blankGlyph[i / GLYPH_HEIGHT | 0] = 0;
  }

  function drawCell(index) {
    const character = cells[index * 2];
    const attribute = cells[index * 2 + 1];
    let foreground = palette[attribute & 0x0f];
    const background = palette[(attribute >> 4) & 0x07];
    if ((attribute & 0x80) && !blinkOn) foreground = background;
    const row = Math.floor(index / COLUMNS), column = index % COLUMNS;
    const isCursor = row === cursor.row && column === cursor.column && cursorOn;
    const stride = canvas.width;
    const glyph = character * GLYPH_HEIGHT;
    let p = row * cellHeight * stride + column * cellWidth;
    // Most glyph rows are empty (or full), filled in one call.
    for (let y = 0; y < cellHeight; ++y, p += stride) {
      const line = lineOf[y];
      const bits = isCursor && line >= cursor.first && line <= cursor.last ? 0xff : font[glyph + line];
      if (bits === 0) {
        pixels.fill(background, p, p + cellWidth);
      } else if (bits === 0xff) {
        pixels.fill(foreground, p, p + cellWidth);
      } else {
        for (let x = 0; x < cellWidth; ++x) pixels[p + x] = bits & bitOf[x] ? foreground : background;
      }
    }
  }

  // A cell that shows nothing but its background.
  function plain(index) {
    return blankGlyph[cells[index * 2]] &&
           !(cursorOn && index === cursorIndex() && cursor.first <= cursor.last);
  }

  // Cells from `first` to before `end`, in one row, plain and of one
  // background: each pixel row of them in one fill.
  function drawPlainRun(first, end) {
    const background = palette[(cells[first * 2 + 1] >> 4) & 0x07];
    const stride = canvas.width;
    const row = Math.floor(first / COLUMNS);
    let p = row * cellHeight * stride + (first % COLUMNS) * cellWidth;
    const width = (end - first) * cellWidth;
    for (let y = 0; y < cellHeight; ++y, p += stride) pixels.fill(background, p, p + width);
  }

  // Draws the cells that differ from what is on the canvas (all of them
  // after a change of size), as one rectangle.
  function draw(only) {
    if (!font || !pixels) return;
    let top = ROWS, bottom = -1, left = COLUMNS, right = -1;
    const drawnAt = (index) => {
      const row = Math.floor(index / COLUMNS), column = index % COLUMNS;
      if (row < top) top = row;
      if (row > bottom) bottom = row;
      if (column < left) left = column;
      if (column > right) right = column;
    };
    const changed = (i) => !everDrawn || cells[i * 2] !== drawn[i * 2] || cells[i * 2 + 1] !== drawn[i * 2 + 1];
    if (only) {
      for (const index of only) {
        drawCell(index);
        drawnAt(index);
      }
    } else {
      for (let i = 0; i < COLUMNS * ROWS; ++i) {
        if (!changed(i)) continue;
        // A whole screen is mostly blanks, the runs of them in one go.
        let end = i + 1;
        if (plain(i)) {
          const background = cells[i * 2 + 1] & 0x70;
          while (end % COLUMNS !== 0 && changed(end) && plain(end) &&
                 (cells[end * 2 + 1] & 0x70) === background) {
            ++end;
          }
        }
        if (end - i > 1) {
          drawPlainRun(i, end);
        } else {
          drawCell(i);
        }
        drawnAt(i);
        drawnAt(end - 1);
        i = end - 1;
      }
      drawn.set(cells);
      everDrawn = true;
    }
    if (bottom < 0) return;
    context.putImageData(image, 0, 0, left * cellWidth, top * cellHeight,
                         (right - left + 1) * cellWidth, (bottom - top + 1) * cellHeight);
  }

  function cursorIndex() { return cursor.row * COLUMNS + cursor.column; }
  const allCells = Array.from({ length: COLUMNS * ROWS }, (_, i) => i);

  // The blink timer runs only while something blinks: idle at a menu
  // without a cursor, the page does nothing at all. Where the user asks
  // for less motion, the cursor is steady and blinking text stays shown.
  function updateBlinkTimer() {
    let blinking = cursor.first <= cursor.last;
    for (let i = 1; !blinking && i < cells.length; i += 2) blinking = (cells[i] & 0x80) !== 0;
    const wanted = blinking && !document.hidden && !ended && !still.matches;
    if (wanted && !blinkTimer) {
      blinkTimer = setInterval(blink, CURSOR_BLINK_MS);
    } else if (!wanted && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = 0;
    }
    if (!wanted && (!cursorOn || !blinkOn)) {
      cursorOn = blinkOn = true;
      draw(allCells);
    }
  }

  function blink() {
    cursorOn = !cursorOn;
    const changed = [cursorIndex()];
    if (++blinkTick % 2 === 0) {
      blinkOn = !blinkOn;
      for (let i = 0; i < COLUMNS * ROWS; ++i) {
        if (cells[i * 2 + 1] & 0x80) changed.push(i);
      }
    }
    draw(changed);
  }

  // The BIOS cursor shape: start and end scan lines, bit 13 hides it.
  // Shapes in the 8-line units of the CGA are scaled to the 16-line cell.
  function cursorLines(shape) {
    let first = (shape >> 8) & 0x1f, last = shape & 0x1f;
    if (shape & 0x2000 || first > last) return { first: 0, last: -1 };
    if (last < 8) {
      first = first * 2 + (first > 0 ? 1 : 0);
      last = last * 2;
    }
    return { first: Math.min(first, 15), last: Math.min(last, 15) };
  }

  let shownTitle = null, shownBar = null;

  // The rows for reading, the bar marked; a new screen is announced by its
  // title and its bar, a moved bar by its words.
  function showText(text, highlighted) {
    const lines = text.split('\n');
    const bar = lines[ROWS] || '', title = lines[ROWS + 1] || '';
    if (rowElements.length === 0) {
      for (let row = 0; row < ROWS; ++row) {
        const div = document.createElement('div');
        rowElements.push(div);
        screenText.append(div);
      }
    }
    for (let row = 0; row < ROWS; ++row) {
      const div = rowElements[row];
      const line = lines[row] || '';
      if (div.textContent !== line) div.textContent = line;
      if (row === highlighted) {
        if (!div.hasAttribute('aria-current')) div.setAttribute('aria-current', 'true');
      } else if (div.hasAttribute('aria-current')) {
        div.removeAttribute('aria-current');
      }
    }
    let said = '';
    if (title !== shownTitle) {
      said = [title, bar].filter(Boolean).join('. ');
    } else if (bar !== shownBar) {
      said = bar;
    }
    shownTitle = title;
    shownBar = bar;
    if (said) announcer.textContent = said;
  }

  // Puts a screen (4000 bytes: character, attribute) on the canvas and in
  // the text, with the cursor at its row and column (from 0) in its BIOS
  // shape.
  function show(screen, row, column, shape, text, highlighted) {
    const oldCursor = cursorIndex();
    cells.set(screen);
    const lines = cursorLines(shape);
    const cursorMoved = row !== cursor.row || column !== cursor.column ||
                        lines.first !== cursor.first || lines.last !== cursor.last;
    cursor = { row, column, first: lines.first, last: lines.last };
    draw();
    if (cursorMoved) {
      cursorOn = true;
      draw([oldCursor, cursorIndex()]);  // the cell the cursor left, and its new one
    }
    showText(text, highlighted);
    updateBlinkTimer();
    // A field waits for typing: the touch keyboard is offered.
    typeButton.setAttribute('aria-pressed', String(lines.first <= lines.last));
    if (!screenShown) {
      screenShown = true;
      // The frame is on the canvas now; the browser shows it at its next
      // paint.
      window.valmFirstFrame = performance.now();
    }
  }

  function present(video, row, column, shape, text, highlighted) {
    show(Module.HEAPU8.subarray(video, video + cells.length), row, column, shape, text, highlighted);
    if (++frames === 1) {
      window.valmProgramFrame = performance.now();
      if (notice.textContent === loadingNotice) setNotice('');
      canvas.focus({ preventScroll: true });
      root.dataset.running = 'true';
      // The offline copy is made once the program runs, so that it does
      // not compete with its start.
      setTimeout(offerOffline, 0);
    }
  }

  // The title as the program draws it first, copied by the build from the
  // program's own run (tools/web/web_title.cpp), in each language: drawn
  // at once, it stands until the program's first frame, which is the same
  // wherever the program starts as the copy's did. The program's frame
  // replaces it where it is not (a settings file the program cannot read).
  const titleFrames = (() => {
    const element = document.getElementById('title-frames');
    try {
      return element ? JSON.parse(element.textContent) : null;
    } catch (error) {
      return null;
    }
  })();
  const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

  function showTitleCopy() {
    const title = titleFrames && titleFrames.screens[LANGUAGE];
    if (!title) return;  // the page waits for the program's frame
    setFont(decode(titleFrames.font));
    const [row, column, shape] = title.cursor;
    show(decode(title.cells), row, column, shape, title.text, title.highlighted);
  }

  // While another tab has the drives the program does not start: the
  // screen stays empty until it does.
  function withdrawTitleCopy() {
    if (frames > 0 || !screenShown) return;
    show(new Uint8Array(cells.length), 0, 0, 0x2000, '', -1);
  }

  // ---- input ---------------------------------------------------------

  const queue = [];
  let wake = null;
  let ready = false;    // the program's key table can be asked
  const early = [];     // keys given while the program loads

  function push(kind, a, b, c) {
    if (ended) return;
    queue.push([kind, a, b, c]);
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  function takeEvents(out, max) {
    const count = Math.min(max, queue.length);
    const heap = Module.HEAP32;
    for (let i = 0; i < count; ++i) heap.set(queue.shift(), (out >> 2) + i * 4);
    return count;
  }

  function nextEvent() {
    if (queue.length) return Promise.resolve();
    persist();
    return new Promise((resolve) => { wake = resolve; });
  }

  let keyBuffer = 0, codeBuffer = 0;
  // The PC key a browser key stands for, or -1: the table is the
  // program's own (platform/web/web_keys.cpp).
  function pcKey(key, code, mods) {
    if (!keyBuffer) {
      keyBuffer = Module._malloc(64);
      codeBuffer = Module._malloc(64);
    }
    if (Module.lengthBytesUTF8(key) >= 64 || Module.lengthBytesUTF8(code) >= 64) return -1;
    Module.stringToUTF8(key, keyBuffer, 64);
    Module.stringToUTF8(code, codeBuffer, 64);
    return Module._valm_key_from_browser(keyBuffer, codeBuffer, mods);
  }

  // Keys the program reads, as the page can tell them before the program
  // has started: those are kept for it, and the rest left to the browser.
  const PROGRAM_KEY = /^(.|F([1-9]|1[0-2])|Arrow(Up|Down|Left|Right)|Page(Up|Down)|Home|End|Enter|Escape|Backspace|Insert|Delete)$/u;

  function sendKey(key, code, mods) {
    if (!ready) {
      if (!PROGRAM_KEY.test(key) || (mods & 10)) return false;
      early.push([key, code, mods]);
      return true;
    }
    const stroke = pcKey(key, code, mods);
    if (stroke < 0) return false;
    push(KEY_EVENT, stroke & 0xff, stroke >> 8, 0);
    return true;
  }

  window.addEventListener('keydown', (e) => {
    if (ended || e.isComposing) return;
    const target = e.target;
    // The touch keyboard's field gives its characters through its input
    // events; a real keyboard's named keys there are the program's.
    if (target === typing && (e.key === 'Unidentified' || e.key === 'Process' || e.key === 'Tab')) return;
    if (target instanceof HTMLInputElement && target !== typing) return;
    if ((target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement) &&
        (e.key === 'Enter' || e.key === ' ')) {
      return;
    }
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                 (e.metaKey ? 8 : 0);
    // The browser's own F1, F3, F5, F10, Backspace and the rest do not
    // happen while the program has the key.
    if (sendKey(e.key, e.code, mods)) e.preventDefault();
  });

  for (const button of document.querySelectorAll('#keys button[data-key]')) {
    button.addEventListener('click', () => sendKey(button.dataset.key, '', 0));
  }

  // A touch screen types through the device's own keyboard, which opens
  // for a focused text field: what is typed there is passed on key by key
  // and the field kept empty.
  function typeText(text) {
    for (const character of text) sendKey(character === '\n' ? 'Enter' : character, '', 0);
  }
  typing.addEventListener('beforeinput', (e) => {
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') {
      if (e.data) typeText(e.data);
    } else if (e.inputType === 'deleteContentBackward') {
      sendKey('Backspace', '', 0);
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      sendKey('Enter', '', 0);
    } else {
      return;  // composing: the text comes at its end
    }
    e.preventDefault();
  });
  typing.addEventListener('input', (e) => {
    if (e.isComposing || !typing.value) return;
    typeText(typing.value);
    typing.value = '';
  });
  typing.addEventListener('compositionend', () => {
    typeText(typing.value);
    typing.value = '';
  });
  typeButton.addEventListener('click', () => typing.focus({ preventScroll: true }));

  // The pointer as the PC mouse driver sees it: the page reports the
  // cell under it, and the program's driver moves the bar there.
  let lastCell = null;   // the cell last reported
  let touch = null;      // where a finger went down, until it lifts

  function cellAt(e) {
    const rect = canvas.getBoundingClientRect();
    const column = Math.floor((e.clientX - rect.left) / rect.width * COLUMNS) + 1;
    const row = Math.floor((e.clientY - rect.top) / rect.height * ROWS) + 1;
    return {
      column: Math.min(COLUMNS, Math.max(1, column)),
      row: Math.min(ROWS, Math.max(1, row)),
    };
  }

  function report(action, button, cell) {
    lastCell = cell;
    push(MOUSE_EVENT, action, button, cell.column + 256 * cell.row);
  }

  const sameCell = (a, b) => a && b && a.column === b.column && a.row === b.row;

  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'touch' && !touch) return;
    const cell = cellAt(e);
    if (touch && cell.row !== touch.row) touch.moved = true;
    if (!sameCell(cell, lastCell)) report(MOTION, 0, cell);
  });

  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus({ preventScroll: true });
    const cell = cellAt(e);
    if (e.pointerType === 'touch') {
      // The bar follows the finger; lifting it where it went down is a tap.
      touch = { row: cell.row, moved: false };
      report(MOTION, PLACED, cell);
      return;
    }
    report(PRESS, e.button, cell);
  });

  canvas.addEventListener('pointerup', (e) => {
    const cell = cellAt(e);
    if (e.pointerType === 'touch') {
      if (touch && !touch.moved) {
        report(PRESS, 0, cell);
        report(RELEASE, 0, cell);
        // A field waits: the tap brings up the device's keyboard.
        if (cursor.first <= cursor.last) typing.focus({ preventScroll: true });
      }
      touch = null;
      return;
    }
    report(RELEASE, e.button, cell);
  });

  canvas.addEventListener('pointercancel', () => { touch = null; });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (e.deltaY === 0) return;
    report(e.deltaY < 0 ? WHEEL_UP : WHEEL_DOWN, 0, lastCell || cellAt(e));
  }, { passive: false });

  // ---- drives --------------------------------------------------------

  let syncing = false, syncAgain = false, storageWorks = true;
  let waitingForSync = [];

  // Writes the drives to IndexedDB; `done` is told once a write that began
  // after the call has finished.
  function persist(done) {
    if (done) waitingForSync.push(done);
    if (!storageWorks) {
      waitingForSync.splice(0).forEach((resolve) => resolve(false));
      return;
    }
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    root.dataset.storage = 'saving';
    const told = waitingForSync.splice(0);
    FS.syncfs(false, (error) => {
      syncing = false;
      root.dataset.storage = error ? 'failed' : 'saved';
      told.forEach((resolve) => resolve(!error));
      if (syncAgain || waitingForSync.length) {
        syncAgain = false;
        persist();
      }
    });
  }

  function persistNow() { return new Promise((resolve) => persist(resolve)); }

  function noStorage() {
    storageWorks = false;
    setNotice(t('noStorage'));
  }

  // One tab at a time has the drives: a second one waits until the first
  // is closed (its writes made at every wait for input), so that no tab
  // writes over what another saved. The lock is held for the page's life.
  function ownDrives() {
    if (!navigator.locks) return Promise.resolve();
    const name = 'valm-drives:' + DRIVES_DATABASE;
    const forever = () => new Promise(() => {});
    return new Promise((resolve) => {
      navigator.locks.request(name, { ifAvailable: true }, (lock) => {
        if (lock) {
          resolve();
          return forever();
        }
        setNotice(t('otherTab'));
        withdrawTitleCopy();
        root.dataset.waitingForTab = 'true';
        navigator.locks.request(name, () => {
          delete root.dataset.waitingForTab;
          setNotice(loadingNotice);
          resolve();
          return forever();
        });
        return undefined;
      });
    });
  }

  // The drives live in memory and are kept in IndexedDB, in a database of
  // this copy of the site; without it (some private windows) they are in
  // memory only. They are mounted and read as soon as the program's script
  // has run (preInit), while the WebAssembly module still compiles: main
  // waits for them, but no longer after the compile.
  function mountDrives() {
    FS.mkdir(DRIVES);
    if (!drivesOwned) {
      noStorage();
      return;
    }
    const openDatabase = IDBFS.getDB;
    const same = IDBFS.DB_VERSION === IDBFS_VERSION && IDBFS.DB_STORE_NAME === IDBFS_STORE;
    IDBFS.getDB = (name, callback) => {
      drivesDatabase.then((database) => {
        if (database && same && !IDBFS.dbs[folder + name]) IDBFS.dbs[folder + name] = database;
        openDatabase(folder + name, callback);
      });
    };
    FS.mount(IDBFS, {}, DRIVES);
    addRunDependency('valm-drives');
    drivesOwned.then(() => {
      FS.syncfs(true, (error) => {
        if (error) noStorage();
        removeRunDependency('valm-drives');
      });
    });
  }

  function storageOffered() {
    try {
      return Boolean(window.indexedDB);
    } catch (error) {
      return false;  // a file:// page where the browser gives no storage
    }
  }

  // The database opened as Emscripten's IDBFS opens it (its version and
  // object store), so that it hands this connection to the drives.
  const IDBFS_VERSION = 21, IDBFS_STORE = 'FILE_DATA';
  function openDrivesDatabase() {
    return new Promise((resolve) => {
      let request;
      try {
        request = window.indexedDB.open(DRIVES_DATABASE, IDBFS_VERSION);
      } catch (error) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => {
        const database = request.result;
        const store = database.objectStoreNames.contains(IDBFS_STORE)
          ? request.transaction.objectStore(IDBFS_STORE)
          : database.createObjectStore(IDBFS_STORE);
        if (!store.indexNames.contains('timestamp')) {
          store.createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = (e) => {
        e.preventDefault();
        resolve(null);  // IDBFS tries again, and reports
      };
    });
  }

  // The drives' lock is asked for and their database opened at once, while
  // the program downloads and compiles, so that the program finds its
  // drives ready when it starts.
  const drivesOwned = storageOffered() ? ownDrives() : null;
  const drivesDatabase = drivesOwned ? openDrivesDatabase() : null;

  // Drives are written at every wait; a tab being closed writes once more.
  window.addEventListener('pagehide', () => { if (frames > 0 && !ended) persist(); });

  // Offline use: the service worker keeps this build's files, once the
  // program runs (so it does not compete with the first frame).
  function offerOffline() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  // ---- settings, printing, the end -------------------------------------

  function restart() {
    location.reload();
  }

  // The settings buttons wait until the drives are read and the program is
  // about to start: clicked while the page loads, or in a tab that waits for
  // another's drives, they must neither fail nor write drives not yet read.
  let programStarting;
  const programStarted = new Promise((resolve) => { programStarting = resolve; });

  document.getElementById('settings-download').addEventListener('click', async () => {
    await programStarted;
    let bytes;
    try {
      bytes = FS.readFile(SETTINGS);
    } catch (error) {
      setNotice(t('noSettings'));
      return;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = 'VALMOR.DTA';
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  });

  const settingsFile = document.getElementById('settings-file');
  document.getElementById('settings-load').addEventListener('click', () => settingsFile.click());
  settingsFile.addEventListener('change', async () => {
    const file = settingsFile.files[0];
    settingsFile.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    await programStarted;
    const buffer = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, buffer);
    const problem = Module.UTF8ToString(Module._valm_settings_file_problem(buffer, bytes.length));
    Module._free(buffer);
    if (problem) {
      setNotice(problem + t('unchanged'));
      return;
    }
    FS.writeFile(SETTINGS, bytes);
    await persistNow();
    setNotice(t('loaded'));
    restart();
  });

  document.getElementById('settings-restore').addEventListener('click', async () => {
    if (!window.confirm(t('replace'))) {
      return;
    }
    await programStarted;
    FS.writeFile(SETTINGS, FS.readFile(SHIPPED_SETTINGS));
    await persistNow();
    setNotice(t('restored'));
    restart();
  });

  function printed(text) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    window.valmLastPrint = text;
    const opened = window.open(url, '_blank');
    setNotice(opened ? t('printedOpened') : t('printedReady'),
              opened ? null : { href: url, text: t('printedLink') });
  }

  async function programEnded(code, message) {
    ended = true;
    updateBlinkTimer();
    await persistNow();
    document.getElementById('ended-message').textContent = message;
    document.getElementById('ended').hidden = false;
    root.dataset.ended = String(code);
    document.getElementById('restart').focus();
    return new Promise(() => {});  // an ended program is never resumed
  }

  document.getElementById('restart').addEventListener('click', restart);
  window.addEventListener('resize', layout);
  document.addEventListener('visibilitychange', updateBlinkTimer);
  still.addEventListener('change', updateBlinkTimer);
  layout();
  showTitleCopy();

  // The WebAssembly module is compiled as it downloads, from the moment
  // the title is out rather than once the program's script has loaded and
  // run (the one-file edition carries it in the page instead).
  const served = !window.valmEmbedded && /^https?:$/.test(location.protocol) &&
                 typeof WebAssembly.compileStreaming === 'function';
  // The program's files are asked for with the build the page came with
  // (the build puts it in the page), as the page's own links name them.
  const BUILD = root.dataset.build;
  const ofThisBuild = (name) => (BUILD ? `${name}?build=${BUILD}` : name);
  const compiling = served
    ? WebAssembly.compileStreaming(fetch(ofThisBuild('valm.wasm'), { credentials: 'same-origin' }))
    : null;

  window.Module = {
    arguments: LANGUAGE === 'en' ? [] : ['--language', LANGUAGE],
    preInit: [mountDrives],
    locateFile: ofThisBuild,
    onRuntimeInitialized() {
      // The program's own font, should the title's copy have come with
      // another.
      const glyphs = Module._valm_font_glyphs();
      const own = Module.HEAPU8.slice(glyphs, glyphs + 256 * GLYPH_HEIGHT);
      if (!font || own.some((bits, i) => bits !== font[i])) {
        setFont(own);
        everDrawn = false;
        if (screenShown) draw();
      }
      ready = true;
      for (const [key, code, mods] of early.splice(0)) sendKey(key, code, mods);
      programStarting();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: () => setNotice(t('aborted')),
    valmPage: { takeEvents, nextEvent, present, printed, ended: programEnded },
  };
  if (compiling) {
    Module.instantiateWasm = (imports, receive) => {
      compiling
        .catch(() => fetch(ofThisBuild('valm.wasm'), { credentials: 'same-origin' })
          .then((response) => response.arrayBuffer())
          .then((bytes) => WebAssembly.compile(bytes)))
        .then((module) => WebAssembly.instantiate(module, imports)
          .then((instance) => receive(instance, module)))
        .catch((error) => {
          console.warn(error);
          setNotice(t('aborted'));
        });
      return {};
    };
  }
  // The one-file edition carries the program and its files in the page.
  const embedded = window.valmEmbedded;
  if (embedded) {
    const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    Module.wasmBinary = bytes(embedded.wasm);
    Module.getPreloadedPackage = () => bytes(embedded.data).buffer;
    delete window.valmEmbedded;
  }
  // For the tests: wait until the drives are written.
  window.valmPage = { persistNow };
})();
