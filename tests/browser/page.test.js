// The page in a real browser (Debian's chromium, headless, driven by playwright-core): typing,
// clicking, the German texts, command files in and out, and the canvas's pixels against
// hand-computed projections and a fresh replay of the saved drawing.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { chromium } = require('playwright-core');

const buildDir = process.env.ZOZ_WEB_BUILD || path.join(__dirname, '..', '..', 'build-web');
const pageUrl = 'file://' + path.join(buildDir, 'zozazurozi.html');

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

let browser;

test.before(async () => {
  // Generous limits: the tests must pass on a machine that many builds keep busy.
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    timeout: 300000,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

test.after(async () => {
  if (browser) await browser.close();
});

async function openPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 600 }, acceptDownloads: true, ...options });
  context.setDefaultTimeout(120000);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-ready="true"]');
  return { context, page, errors };
}

// The canvas's pixels as [r, g, b] rows.
async function pixelsOf(page) {
  const p = await page.evaluate(() => {
    const c = document.getElementById('PaintBox1');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < d.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    }
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  return { width: p.width, height: p.height, data: Buffer.from(p.data, 'base64') };
}

function pixel(p, x, y) {
  const i = 4 * (y * p.width + x);
  return [p.data[i], p.data[i + 1], p.data[i + 2]];
}

// The table's rows in view, in the order of their row numbers (the page reuses their elements).
async function rows(page) {
  return page.$$eval('#StringGrid1 .gridrow', (rs) => rs
    .sort((a, b) => Number(a.getAttribute('aria-rowindex')) - Number(b.getAttribute('aria-rowindex')))
    .map((r) => Array.from(r.children).map((c) => c.textContent)));
}

async function focused(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

test('the page starts as the window does, in German', async () => {
  const { context, page, errors } = await openPage();
  assert.equal(await page.title(), 'Zozazurozi');
  const values = [];
  for (let n = 1; n <= 8; ++n) values.push(await page.inputValue(`#Edit${n}`));
  assert.deepEqual(values, ['100', '100', '90', '90', '90', '90', '90', '90']);
  assert.equal(await page.isChecked('#RadioButton1'), true);
  assert.equal(await page.isChecked('#CheckBox1'), true);
  assert.equal(await page.isChecked('#CheckBox2'), true);
  assert.equal(await focused(page), 'Edit1');
  assert.deepEqual(await rows(page), [['   1', '', '', '']]);
  const texts = await page.evaluate(() => document.body.innerText);
  for (const t of ['Pumobefehle', 'Zeichenfarben', 'Befehlsliste', 'Zeichenfläche', 'Ausführen',
    'Rückgängig', 'Pumo zeichnet', 'Pumo zeigen', 'VG ... Vordergrund', 'HG ... Hintergrund',
    'Datei', 'Bearbeiten', 'Info']) {
    assert.ok(texts.includes(t), t);
  }
  const radios = await page.$$eval('input[type=radio]', (rs) => rs.map((r) => r.parentElement.textContent.trim()));
  assert.deepEqual(radios, ['vw', 'rw', 're', 'li', 'kvo', 'khi', 'nre', 'nli']);
  for (const id of ['Button1', 'Button2', 'ScrollBar1', 'ScrollBar2', 'ScrollBar3', 'PaintBox1',
    'StringGrid1', 'ColorGrid1', 'Oeffnen1', 'Speichern1', 'Beenden1', 'Neuzeichnen1', 'Kopieren1',
    'Allesloeschen1', 'Info1']) {
    assert.ok(await page.$(`#${id}`), id);
  }
  // White picture, the black glyph at the centre.
  const p = await pixelsOf(page);
  const hw = Math.floor(p.width / 2);
  const hh = Math.floor(p.height / 2);
  assert.deepEqual(pixel(p, 2, 2), [255, 255, 255]);
  let dark = 0;
  for (let y = hh - 6; y <= hh + 6; ++y) {
    for (let x = hw - 6; x <= hw + 6; ++x) if (pixel(p, x, y)[0] === 0) ++dark;
  }
  assert.ok(dark > 5, 'the glyph shows at the centre');
  assert.deepEqual(errors, []);
  await context.close();
});

// What each panel holds stays inside its border, at the default width and at narrower and wider
// windows: a caption that runs over the frame is cut off or hides behind the next panel.
test('every panel holds its controls and captions inside its border', async () => {
  for (const width of [1000, 1100, 1400]) {
    const { context, page } = await openPage({ viewport: { width, height: 800 } });
    const overflows = await page.evaluate(() => {
      const out = [];
      for (const group of document.querySelectorAll('fieldset.group')) {
        const frame = group.getBoundingClientRect();
        for (const el of group.querySelectorAll('label, input, button, canvas, .label, .colorgrid')) {
          const box = el.getBoundingClientRect();
          if (box.width === 0 && box.height === 0) continue;
          // Text may be wider than its element: measure the text itself too.
          const range = document.createRange();
          range.selectNodeContents(el);
          const text = range.getBoundingClientRect();
          const right = Math.max(box.right, text.width > 0 ? text.right : box.right);
          if (box.left < frame.left || right > frame.right || box.top < frame.top - 12
              || box.bottom > frame.bottom) {
            out.push(`${group.id}: ${el.id || el.textContent.trim()} ${Math.round(right)} > ${Math.round(frame.right)}`);
          }
        }
      }
      return out;
    });
    assert.deepEqual(overflows, [], `at ${width} px`);
    await context.close();
  }
});

test('typing and Enter run commands; the table and the picture follow', async () => {
  const { context, page } = await openPage();
  await page.keyboard.type('50');
  await page.keyboard.press('Enter');
  assert.equal(await focused(page), 'Button1');
  assert.deepEqual(await rows(page), [['   1', 'vw 50', 'clBlack', 'ab']]);
  // Typing into Edit4 checks "li"; Enter runs it.
  await page.click('#Edit4');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('90');
  assert.equal(await page.isChecked('#RadioButton4'), true);
  await page.keyboard.press('Enter');
  // Red from the grid (left click: foreground), then "vw 30" typed with a decimal point.
  await page.click('#ColorGrid1 .colorcell:nth-child(10)');
  await page.click('#RadioButton1');
  assert.equal(await focused(page), 'Edit1');
  await page.keyboard.type('30.0');
  await page.keyboard.press('Enter');
  // A further Enter on the focused "Ausführen" runs the same command once more; "Rückgängig"
  // takes it back.
  await page.keyboard.press('Enter');
  assert.equal((await rows(page)).length, 4);
  await page.click('#Button2');
  assert.deepEqual(await rows(page), [
    ['   1', 'vw 50', 'clBlack', 'ab'],
    ['   2', 'li 90', 'clBlack', 'ab'],
    ['   3', 'vw 30', 'clRed', 'ab'],
  ]);
  // Hand-computed projection: from the centre 50 to the right in black, then 30 up in red.
  await page.uncheck('#CheckBox2'); // without the glyph
  const p = await pixelsOf(page);
  const hw = Math.floor(p.width / 2);
  const hh = Math.floor(p.height / 2);
  for (let x = hw; x < hw + 50; ++x) assert.deepEqual(pixel(p, x, hh), [0, 0, 0], `x ${x}`);
  for (let y = hh - 1; y > hh - 30; --y) assert.deepEqual(pixel(p, hw + 50, y), [255, 0, 0], `y ${y}`);
  assert.deepEqual(pixel(p, hw + 25, hh - 10), [255, 255, 255]);
  assert.deepEqual(pixel(p, hw - 1, hh), [255, 255, 255]);
  await context.close();
});

test('wrong values show the window\'s error box and change nothing', async () => {
  const { context, page } = await openPage();
  const cases = [
    ['abc', 'Allgemeiner Eingabefehler!'],
    ['1000,001', 'Die Eingabe liegt außerhalb des zulässigen Wertebereichs!'],
    ['1e400', 'Allgemeiner Eingabefehler!'],
  ];
  for (const [text, message] of cases) {
    await page.fill('#Edit1', text);
    await page.focus('#Edit1');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#MessageBox[open]');
    assert.equal(await page.textContent('#MessageCaption'), 'Fehler');
    assert.equal(await page.textContent('#MessageText'), message);
    await page.keyboard.press('Enter'); // OK
    await page.waitForFunction(() => !document.getElementById('MessageBox').open);
    assert.equal(await focused(page), 'Edit1');
    assert.equal(await page.inputValue('#Edit1'), text);
    // The faulty text is selected: the next key replaces it.
    assert.equal(await page.evaluate(() => {
      const e = document.getElementById('Edit1');
      return e.selectionEnd - e.selectionStart;
    }), text.length);
  }
  assert.deepEqual(await rows(page), [['   1', '', '', '']]);
  await context.close();
});

test('Tab goes through the panel in the window\'s order', async () => {
  const { context, page } = await openPage();
  const order = [];
  for (let i = 0; i < 13; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focused(page));
  }
  assert.deepEqual(order, ['Edit2', 'Edit3', 'Edit4', 'Edit5', 'Edit6', 'Edit7', 'Edit8',
    'CheckBox1', 'CheckBox2', 'RadioButton1', 'ColorGrid1', 'Button1', 'Button2']);
  await context.close();
});

function recordBytes(code, value, colour, pen) {
  const b = Buffer.alloc(24);
  b[0] = code;
  b.writeDoubleLE(value, 8);
  b.writeUInt32LE(colour, 16);
  b[20] = pen ? 1 : 0;
  return b;
}

test('Speichern downloads the records; Öffnen appends them and a fresh page draws the same', async () => {
  const { context, page } = await openPage();
  await page.fill('#Edit1', '120');
  await page.press('#Edit1', 'Enter');
  await page.fill('#Edit5', '45');
  await page.press('#Edit5', 'Enter');
  await page.fill('#Edit1', '2,5');
  await page.uncheck('#CheckBox1');
  await page.press('#Edit1', 'Enter');
  await page.check('#CheckBox1');
  await page.fill('#Edit1', '80');
  await page.press('#Edit1', 'Enter');
  // Turn the view a little about y and x, as the scroll bars do.
  await page.$eval('#ScrollBar1', (b) => { b.value = '20'; b.dispatchEvent(new Event('input')); });
  await page.$eval('#ScrollBar2', (b) => { b.value = '-35'; b.dispatchEvent(new Event('input')); });
  const turned = await pixelsOf(page);

  await page.click('#Datei1');
  await page.click('#Speichern1');
  await page.fill('#SaveName', 'mein Haus.txt');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#SaveOk')]);
  assert.equal(download.suggestedFilename(), 'mein.pmo');
  const saved = fs.readFileSync(await download.path());
  assert.deepEqual(saved, Buffer.concat([recordBytes(1, 120, 0, true), recordBytes(5, 45, 0, true),
    recordBytes(1, 2.5, 0, false), recordBytes(1, 80, 0, true)]));

  // A refused name: the window's message, nothing downloaded.
  await page.click('#Datei1');
  await page.click('#Speichern1');
  await page.fill('#SaveName', 'Übung.pmo');
  await page.click('#SaveOk');
  await page.waitForSelector('#MessageBox[open]');
  assert.equal(await page.textContent('#MessageText'), 'Unzulässiger Dateiname!');
  await page.click('#MessageOk');

  // A fresh page opens the file, turns the same way and shows the same pixels.
  const fresh = await openPage();
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zoz-')), 'mein.pmo');
  fs.writeFileSync(file, saved);
  await fresh.page.setInputFiles('#OpenDialog1', file);
  await fresh.page.waitForFunction(() => document.querySelectorAll('#StringGrid1 .gridrow').length === 4);
  assert.deepEqual((await rows(fresh.page))[2], ['   3', 'vw 2,5', 'clBlack', 'hoch']);
  await fresh.page.$eval('#ScrollBar1', (b) => { b.value = '20'; b.dispatchEvent(new Event('input')); });
  await fresh.page.$eval('#ScrollBar2', (b) => { b.value = '-35'; b.dispatchEvent(new Event('input')); });
  assert.deepEqual(await pixelsOf(fresh.page), turned);

  // Opening appends and turns the view back; a file of the wrong length is refused.
  await fresh.page.setInputFiles('#OpenDialog1', file);
  await fresh.page.waitForFunction(() => document.querySelectorAll('#StringGrid1 .gridrow').length >= 8 || document.getElementById('StringGrid1').getAttribute('aria-rowcount') === '9');
  assert.equal(await fresh.page.inputValue('#ScrollBar1'), '0');
  const bad = path.join(path.dirname(file), 'kaputt.pmo');
  fs.writeFileSync(bad, Buffer.alloc(25));
  await fresh.page.setInputFiles('#OpenDialog1', bad);
  await fresh.page.waitForSelector('#MessageBox[open]');
  assert.equal(await fresh.page.textContent('#MessageText'), 'Datei nicht vorhanden oder falsches Dateiformat!');
  await fresh.context.close();
  await context.close();
});

test('the colour grid: right click sets the background, the glyph takes its inverse', async () => {
  const { context, page } = await openPage();
  await page.click('#ColorGrid1 .colorcell:nth-child(1)', { button: 'right' }); // black
  const cells = await page.$$eval('#ColorGrid1 .colorcell', (cs) => cs.map((c) => c.textContent));
  assert.equal(cells[0], 'VH');
  const p = await pixelsOf(page);
  assert.deepEqual(pixel(p, 2, 2), [0, 0, 0]);
  // "Alles löschen" and "Neu zeichnen" keep the colours.
  await page.click('#Bearbeiten1');
  await page.click('#Allesloeschen1');
  assert.deepEqual(pixel(await pixelsOf(page), 2, 2), [0, 0, 0]);
  await context.close();
});

test('the self-contained file and the served page are the same program', async () => {
  const single = fs.readFileSync(path.join(buildDir, 'zozazurozi.html'), 'utf8');
  assert.ok(!/<script[^>]+src=/.test(single), 'no script is loaded from another file');
  assert.ok(!/https?:\/\//.test(single.replace(/http:\/\/www\.w3\.org\/[^"']*/g, '')), 'no address on the internet');
  assert.ok(fs.existsSync(path.join(buildDir, 'index.html')));
});

// The browser keeps its storage per address: the page is served on the loopback for this test.
function serve(dir) {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
      const file = path.join(dir, path.normalize(name));
      if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        res.writeHead(404);
        res.end();
        return;
      }
      const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

test('a closed page leaves its drawing for "Letzte Zeichnung wiederherstellen"', async () => {
  const server = await serve(path.resolve(buildDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext();
  context.setDefaultTimeout(120000);
  try {
    const first = await context.newPage();
    await first.goto(url);
    await first.waitForSelector('body[data-storage="ready"]');
    await first.fill('#Edit1', '60');
    await first.press('#Edit1', 'Enter');
    await first.fill('#Edit4', '72');
    await first.press('#Edit4', 'Enter');
    await first.waitForSelector('body[data-kept="2"]');
    await first.close();

    const second = await context.newPage();
    await second.goto(url);
    await second.waitForSelector('body[data-storage="ready"]');
    assert.equal(await second.isDisabled('#Wiederherstellen1'), false);
    await second.fill('#Edit1', '5');
    await second.press('#Edit1', 'Enter');
    await second.click('#Datei1');
    await second.click('#Wiederherstellen1');
    await second.waitForFunction(() => document.querySelectorAll('#StringGrid1 .gridrow').length === 3);
    assert.deepEqual((await rows(second)).map((r) => r[1]), ['vw 5', 'vw 60', 'li 72']);
    // Restored once, it is offered no more.
    assert.equal(await second.isDisabled('#Wiederherstellen1'), true);
  } finally {
    await context.close();
    server.close();
  }
});

// The columns of the picture's row y that are not the background's white.
function drawnColumns(p, y) {
  const xs = [];
  for (let x = 0; x < p.width; ++x) {
    if (pixel(p, x, y).join() !== '255,255,255') xs.push(x);
  }
  return xs;
}

test('Einpassen makes the drawing as large as fits, with a margin of 10 pixels', async () => {
  const { context, page } = await openPage();
  await page.uncheck('#CheckBox2'); // without the glyph
  await page.fill('#Edit1', '100');
  await page.press('#Edit1', 'Enter');
  const before = await pixelsOf(page);
  const hh = Math.floor(before.height / 2);
  const hw = Math.floor(before.width / 2);
  assert.deepEqual(drawnColumns(before, hh), Array.from({ length: 101 }, (_, i) => hw + i));

  await page.click('#Bearbeiten1');
  await page.click('#Einpassen1');
  // A line of 100 units from the centre: stretched over the width less twice the margin, in
  // the middle row (the line's end pixels count, so it covers width - 20 columns).
  const fitted = await pixelsOf(page);
  const xs = drawnColumns(fitted, Math.floor(fitted.height / 2));
  assert.ok(xs.length > 0, 'the line is in the middle row');
  assert.ok(Math.abs(xs[0] - 10) <= 1, `left end ${xs[0]}`);
  assert.ok(Math.abs(xs[xs.length - 1] - (fitted.width - 11)) <= 1, `right end ${xs[xs.length - 1]}`);
  assert.equal(xs.length, xs[xs.length - 1] - xs[0] + 1, 'one unbroken line');
  for (let y = 0; y < fitted.height; ++y) {
    if (Math.abs(y - Math.floor(fitted.height / 2)) > 1) assert.deepEqual(drawnColumns(fitted, y), [], `row ${y}`);
  }
  // "Originalgröße" gives the picture of 1:1 back, bit for bit.
  await page.click('#Bearbeiten1');
  await page.click('#Originalgroesse1');
  assert.deepEqual(await pixelsOf(page), before);
  await context.close();
});

// The rows in view with where they stand within the table's viewport.
async function rowsInView(page) {
  return page.evaluate(() => {
    const body = document.querySelector('#StringGrid1 .gridbody').getBoundingClientRect();
    return Array.from(document.querySelectorAll('#StringGrid1 .gridrow')).map((r) => {
      const b = r.getBoundingClientRect();
      return { row: Number(r.getAttribute('aria-rowindex')) - 1, number: r.children[0].textContent.trim(),
        command: r.children[1].textContent, top: b.top - body.top, bottom: b.bottom - body.top,
        height: body.height };
    }).filter((r) => r.bottom > 0 && r.top < r.height).sort((a, b) => a.row - b.row);
  });
}

test('the table reaches every row of three million commands', async () => {
  const count = 3000000;
  // Row r holds "vw r mod 1000": each row's text tells where it stands.
  const bytes = Buffer.alloc(count * 24);
  for (let i = 0; i < count; ++i) {
    bytes[i * 24] = 1;
    bytes.writeDoubleLE((i + 1) % 1000, i * 24 + 8);
    bytes[i * 24 + 20] = 1;
  }
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zoz-')), 'lang.pmo');
  fs.writeFileSync(file, bytes);
  const { context, page } = await openPage();
  try {
    await page.setInputFiles('#OpenDialog1', file);
    await page.waitForSelector(`#StringGrid1[aria-rowcount="${count + 1}"]`);
    const expectRows = (shown, what) => {
      assert.ok(shown.length > 5, `${what}: rows in view`);
      shown.forEach((r, i) => {
        assert.equal(r.row, shown[0].row + i, `${what}: rows follow each other`);
        assert.equal(r.number, String(r.row), what);
        assert.equal(r.command, `vw ${r.row % 1000}`, `${what}: row ${r.row}`);
        assert.ok(Math.abs(r.top - (shown[0].top + 18 * i)) < 0.5, `${what}: row ${r.row} in its place`);
      });
    };
    // The newest row in view, wholly, at the bottom.
    let shown = await rowsInView(page);
    expectRows(shown, 'at the end');
    const last = shown[shown.length - 1];
    assert.equal(last.row, count);
    assert.ok(last.bottom <= last.height + 0.5 && last.bottom > last.height - 18, `last row at ${last.bottom} of ${last.height}`);
    // The spacer stays far below the heights that browsers lay out.
    const scroll = await page.$eval('#StringGrid1 .gridscroll', (s) => ({ height: s.scrollHeight, view: s.clientHeight }));
    assert.ok(scroll.height <= 10000000, `spacer ${scroll.height}`);
    // Scrolled to a fraction of the way, the rows at the same fraction of the list show.
    for (const fraction of [0.5, 0.8, 0.1]) {
      await page.$eval('#StringGrid1 .gridscroll', (s, f) => { s.scrollTop = Math.round(f * (s.scrollHeight - s.clientHeight)); }, fraction);
      await page.waitForFunction((f) => {
        const rs = Array.from(document.querySelectorAll('#StringGrid1 .gridrow')).map((r) => Number(r.dataset.row));
        return rs.length > 0 && Math.abs(Math.min(...rs) / 3000000 - f) < 0.001;
      }, fraction);
      shown = await rowsInView(page);
      expectRows(shown, `at ${fraction}`);
      const expected = fraction * (count * 18 - scroll.view) / 18;
      assert.ok(Math.abs(shown[0].row - expected) < 2 + (count * 18) / (scroll.height - scroll.view) / 18, `at ${fraction}: row ${shown[0].row}, expected about ${expected}`);
    }
    await page.$eval('#StringGrid1 .gridscroll', (s) => { s.scrollTop = 0; });
    await page.waitForFunction(() => document.querySelector('#StringGrid1 .gridrow[data-row="1"]') !== null);
    shown = await rowsInView(page);
    expectRows(shown, 'at the top');
    assert.equal(shown[0].row, 1);
    assert.ok(Math.abs(shown[0].top) < 0.5);
  } finally {
    await context.close();
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
});

// ---- the picture's downloads, printing, copying, playback, zoom and the menus' keys ----------

const zlib = require('node:zlib');

// An 8-bit RGB or RGBA PNG without interlacing, as canvases write them, decoded to RGBA.
function decodePng(buf) {
  assert.deepEqual([...buf.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'a PNG signature');
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (at < buf.length) {
    const length = buf.readUInt32BE(at);
    const type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.ok(body[9] === 6 || body[9] === 2, 'RGBA or RGB');
      assert.equal(body[12], 0, 'not interlaced');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[4 * (y * width + x) + k] = line[x * channels + k];
      out[4 * (y * width + x) + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, data: out };
}

async function enter(page, code, value) {
  await page.fill(`#Edit${code}`, value);
  await page.press(`#Edit${code}`, 'Enter');
}

// "vw 50" in black, "li 90", "vw 30" in red, without the glyph: two lines whose pixels are
// known by hand, from the picture's centre 50 to the right, then 30 up.
async function drawCorner(page) {
  await page.uncheck('#CheckBox2');
  await enter(page, 1, '50');
  await enter(page, 4, '90');
  await page.click('#ColorGrid1 .colorcell:nth-child(10)'); // clRed
  await enter(page, 1, '30');
}

function expectCorner(p, what) {
  const hw = Math.floor(p.width / 2);
  const hh = Math.floor(p.height / 2);
  // The red line is drawn last and covers the black one's end.
  for (let x = hw; x < hw + 50; ++x) assert.deepEqual(pixel(p, x, hh), [0, 0, 0], `${what}: x ${x}`);
  for (let y = hh - 30; y <= hh; ++y) assert.deepEqual(pixel(p, hw + 50, y), [255, 0, 0], `${what}: y ${y}`);
  assert.deepEqual(pixel(p, hw + 50, hh - 31), [255, 255, 255], what);
  assert.deepEqual(pixel(p, hw - 1, hh), [255, 255, 255], what);
  assert.deepEqual(pixel(p, hw + 25, hh - 10), [255, 255, 255], what);
}

function samePixels(a, b, what) {
  assert.equal(a.width, b.width, `${what}: width`);
  assert.equal(a.height, b.height, `${what}: height`);
  assert.ok(Buffer.compare(Buffer.from(a.data), Buffer.from(b.data)) === 0, `${what}: the same pixels`);
}

async function saveAs(page, item, name, type) {
  await page.click('#Datei1');
  await page.click(`#${item}`);
  await page.fill('#SaveName', name);
  if (type) await page.selectOption('#SaveType', type);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#SaveOk')]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

test('Bild speichern downloads the picture as PNG and SVG and the drawing as a Logo program', async () => {
  const { context, page } = await openPage();
  await drawCorner(page);
  const shown = await pixelsOf(page);
  expectCorner(shown, 'canvas');
  const hw = Math.floor(shown.width / 2);
  const hh = Math.floor(shown.height / 2);

  const png = await saveAs(page, 'Bildspeichern1', 'Ecke', 'png');
  assert.equal(png.name, 'Ecke.png');
  const decoded = decodePng(png.bytes);
  expectCorner(decoded, 'PNG');
  samePixels(decoded, shown, 'PNG');

  const svg = await saveAs(page, 'Bildspeichern1', 'Ecke.txt', 'svg');
  assert.equal(svg.name, 'Ecke.svg');
  const text = svg.bytes.toString('utf8');
  assert.ok(text.includes(`width="${shown.width}" height="${shown.height}"`), 'the picture\'s size');
  assert.deepEqual(text.match(/<line [^>]*>/g), [
    `<line x1="${hw}" y1="${hh}" x2="${hw + 50}" y2="${hh}" stroke="#000000"/>`,
    `<line x1="${hw + 50}" y1="${hh}" x2="${hw + 50}" y2="${hh - 30}" stroke="#ff0000"/>`,
  ]);
  assert.ok(text.includes('fill="#ffffff"'), 'the white background');

  const logo = await saveAs(page, 'Bildspeichern1', 'Ecke', 'logo');
  assert.equal(logo.name, 'Ecke.logo');
  // Logo's turtle starts facing up, ours to the right; left stays left.
  const lines = logo.bytes.toString('utf8').split('\n').filter((l) => l !== '' && !l.startsWith(';'));
  assert.deepEqual(lines, ['RT 90', 'PENDOWN', 'SETPENCOLOR [0 0 0]', 'FD 50', 'LT 90',
    'SETPENCOLOR [255 0 0]', 'FD 30']);

  // A name that saving refuses: the window's message, nothing downloaded.
  await page.click('#Datei1');
  await page.click('#Bildspeichern1');
  await page.fill('#SaveName', 'Übung');
  await page.click('#SaveOk');
  await page.waitForSelector('#MessageBox[open]');
  assert.equal(await page.textContent('#MessageText'), 'Unzulässiger Dateiname!');
  await context.close();
});

test('Drucken prints the picture alone', async () => {
  const { context, page } = await openPage();
  await page.evaluate(() => { window.print = () => { document.body.dataset.printed = String(Number(document.body.dataset.printed || 0) + 1); }; });
  await drawCorner(page);
  const shown = await pixelsOf(page);
  await page.click('#Datei1');
  await page.click('#Drucken1');
  await page.waitForSelector('body[data-printed="1"]');
  const src = await page.getAttribute('#PrintImage', 'src');
  assert.ok(src.startsWith('data:image/png;base64,'));
  const printed = decodePng(Buffer.from(src.slice(src.indexOf(',') + 1), 'base64'));
  expectCorner(printed, 'printed');
  samePixels(printed, shown, 'printed');
  // On paper only the picture shows, not the window.
  await page.emulateMedia({ media: 'print' });
  const shows = (sel) => page.$eval(sel, (e) => getComputedStyle(e).display !== 'none');
  assert.equal(await shows('#Form1'), false);
  assert.equal(await shows('#PrintArea'), true);
  await page.emulateMedia({ media: 'screen' });
  assert.equal(await shows('#Form1'), true);
  await context.close();
});

test('Kopieren puts the picture on the clipboard, or says why it cannot', async () => {
  const server = await serve(path.resolve(buildDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const allowed = await browser.newContext({ viewport: { width: 1000, height: 600 } });
  const refused = await browser.newContext({ viewport: { width: 1000, height: 600 } });
  try {
    await allowed.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url.replace(/\/$/, '') });
    allowed.setDefaultTimeout(120000);
    const page = await allowed.newPage();
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]');
    await drawCorner(page);
    const shown = await pixelsOf(page);
    await page.click('#Bearbeiten1');
    await page.click('#Kopieren1');
    const copied = await page.evaluate(async () => {
      for (let i = 0; ; ++i) {
        const items = await navigator.clipboard.read();
        const item = items.find((it) => it.types.includes('image/png'));
        if (item) {
          const bytes = new Uint8Array(await (await item.getType('image/png')).arrayBuffer());
          let text = '';
          for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
          return btoa(text);
        }
        await new Promise((r) => setTimeout(r, 50)); // until the copy has arrived
      }
    });
    const picture = decodePng(Buffer.from(copied, 'base64'));
    expectCorner(picture, 'copied');
    samePixels(picture, shown, 'copied');

    // Where the browser refuses the clipboard, the window's message.
    refused.setDefaultTimeout(120000);
    const other = await refused.newPage();
    await other.goto(url);
    await other.waitForSelector('body[data-ready="true"]');
    await other.evaluate(() => { navigator.clipboard.write = () => Promise.reject(new DOMException('denied', 'NotAllowedError')); });
    await other.click('#Bearbeiten1');
    await other.click('#Kopieren1');
    await other.waitForSelector('#MessageBox[open]');
    assert.equal(await other.textContent('#MessageText'), 'Zwischenablage kann nicht geöffnet werden.');
  } finally {
    await allowed.close();
    await refused.close();
    server.close();
  }
});

test('Abspielen at its speeds, Anhalten and the steps show the first commands as a fresh page draws them', async () => {
  // Long enough that no load lets it end before it is paused (a command a frame: a minute).
  const count = 3600;
  // A walk that turns by 7 degrees at every fourth command: each step changes the picture.
  const bytes = Buffer.alloc(count * 24);
  for (let i = 0; i < count; ++i) {
    bytes[i * 24] = i % 4 === 3 ? 4 : 1;
    bytes.writeDoubleLE(i % 4 === 3 ? 7 : 3, i * 24 + 8);
    bytes.writeUInt32LE(i % 8 < 4 ? 0x0000ff : 0xff0000, i * 24 + 16);
    bytes[i * 24 + 20] = 1;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zoz-'));
  const file = path.join(dir, 'weg.pmo');
  fs.writeFileSync(file, bytes);
  // The oracle: a fresh page that opens only the first n records.
  const fresh = await openPage();
  const firstOf = async (n) => {
    await fresh.page.click('#Bearbeiten1');
    await fresh.page.click('#Allesloeschen1');
    if (n > 0) {
      const part = path.join(dir, `erste-${n}.pmo`);
      fs.writeFileSync(part, bytes.subarray(0, n * 24));
      await fresh.page.setInputFiles('#OpenDialog1', part);
      await fresh.page.waitForSelector(`#StringGrid1[aria-rowcount="${n + 1}"]`);
    }
    return pixelsOf(fresh.page);
  };
  const { context, page } = await openPage();
  try {
    await page.setInputFiles('#OpenDialog1', file);
    await page.waitForSelector(`#StringGrid1[aria-rowcount="${count + 1}"]`);
    const whole = await pixelsOf(page);
    const menu = async (item) => {
      await page.click('#Bearbeiten1');
      await page.click(`#${item}`);
    };
    // Steps back and forth from the whole drawing.
    await menu('SchrittZurueck1');
    await page.waitForSelector(`#PaintBox1[data-shown="${count - 1}"]`);
    samePixels(await pixelsOf(page), await firstOf(count - 1), 'one step back');
    await menu('SchrittVor1');
    await page.waitForSelector(`#PaintBox1[data-shown="${count}"]`);
    samePixels(await pixelsOf(page), whole, 'and forth again');

    // Played slowly (two commands a second, as the window's "Langsam") and paused on the way:
    // the picture of the commands so far.
    await menu('Langsam1');
    assert.equal(await page.getAttribute('#Langsam1', 'aria-checked'), 'true');
    assert.equal(await page.getAttribute('#Mittel1', 'aria-checked'), 'false');
    await menu('Abspielen1');
    await page.waitForFunction(() => Number(document.getElementById('PaintBox1').dataset.shown) > 0);
    assert.equal(await page.isDisabled('#Abspielen1'), true);
    await menu('Anhalten1');
    await page.waitForSelector('#Anhalten1:disabled', { state: 'attached' });
    const at = Number(await page.getAttribute('#PaintBox1', 'data-shown'));
    assert.ok(at > 0 && at < count - 10, `paused at ${at}`);
    samePixels(await pixelsOf(page), await firstOf(at), `paused at ${at}`);
    await menu('SchrittVor1');
    await page.waitForSelector(`#PaintBox1[data-shown="${at + 1}"]`);
    samePixels(await pixelsOf(page), await firstOf(at + 1), `a step on from ${at}`);

    // While paused the table shows the row the picture has come to, and a click on another row
    // takes the picture there.
    const marked = () => page.$$eval('#StringGrid1 .gridrow.current', (rs) => rs.map((r) => Number(r.dataset.row)));
    assert.deepEqual(await marked(), [at + 1]);
    const target = await page.$eval(`#StringGrid1 .gridrow[data-row="${at + 1}"]`, (r) => {
      const b = r.getBoundingClientRect();
      return { x: b.left + 40, y: b.bottom + 18 * 2 + 9 }; // three rows lower
    });
    await page.mouse.click(target.x, target.y);
    await page.waitForSelector(`#PaintBox1[data-shown="${at + 4}"]`);
    assert.deepEqual(await marked(), [at + 4]);
    samePixels(await pixelsOf(page), await firstOf(at + 4), `row ${at + 4} chosen in the table`);
    for (let i = 0; i < 4; ++i) await menu('SchrittZurueck1');
    await page.waitForSelector(`#PaintBox1[data-shown="${at}"]`);

    // A step back, then a command: the playback ends, and the whole list with it shows.
    await menu('SchrittZurueck1');
    await page.waitForSelector(`#PaintBox1[data-shown="${at - 1}"]`);
    await page.click('#Button2'); // Rückgängig
    await page.waitForSelector('#PaintBox1:not([data-shown])');
    samePixels(await pixelsOf(page), await firstOf(count - 1), 'after Rückgängig');
    assert.deepEqual(await marked(), []);
    assert.equal((await rowsInView(page)).pop().row, count - 1, 'the newest row in view again');

    // A short drawing played fast to its end: the whole drawing.
    const short = 40;
    await page.click('#Bearbeiten1');
    await page.click('#Allesloeschen1');
    const shortFile = path.join(dir, 'kurz.pmo');
    fs.writeFileSync(shortFile, bytes.subarray(0, short * 24));
    await page.setInputFiles('#OpenDialog1', shortFile);
    await page.waitForSelector(`#StringGrid1[aria-rowcount="${short + 1}"]`);
    await menu('Schnell1');
    await menu('Abspielen1');
    await page.waitForSelector('#PaintBox1[data-shown]');
    await page.waitForSelector('#PaintBox1:not([data-shown])');
    assert.equal(await page.isDisabled('#Abspielen1'), false);
    assert.equal(await page.isDisabled('#Anhalten1'), true);
    samePixels(await pixelsOf(page), await firstOf(short), 'played to the end');

    // A key ends a playback and does nothing else: the field keeps its text.
    await menu('Langsam1');
    await menu('Abspielen1');
    await page.waitForSelector('#PaintBox1[data-shown]');
    await page.focus('#Edit1');
    const text = await page.inputValue('#Edit1');
    await page.keyboard.press('7');
    await page.waitForSelector('#PaintBox1:not([data-shown])');
    assert.equal(await page.inputValue('#Edit1'), text);
    assert.equal(await page.isDisabled('#Abspielen1'), false);
    samePixels(await pixelsOf(page), await firstOf(short), 'a key ended the playback');
  } finally {
    await context.close();
    await fresh.context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('Vergrößern, Verkleinern, the wheel and dragging zoom and move the picture as computed', async () => {
  const { context, page } = await openPage();
  await page.uncheck('#CheckBox2');
  await enter(page, 1, '50');
  const before = await pixelsOf(page);
  const hw = Math.floor(before.width / 2);
  const hh = Math.floor(before.height / 2);
  const middleRow = async (dy = 0) => drawnColumns(await pixelsOf(page), hh + dy);
  const span = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
  const near = (xs, from, to, what) => {
    assert.ok(xs.length > 0, what);
    assert.ok(Math.abs(xs[0] - from) <= 1 && Math.abs(xs[xs.length - 1] - to) <= 1, `${what}: ${xs[0]} ... ${xs[xs.length - 1]}`);
    assert.deepEqual(xs, span(xs[0], xs[xs.length - 1]), `${what}: one unbroken line`);
  };
  assert.deepEqual(await middleRow(), span(hw, hw + 50));
  const menu = async (item) => {
    await page.click('#Bearbeiten1');
    await page.click(`#${item}`);
  };
  // Two steps about the centre double the line.
  await menu('Vergroessern1');
  near(await middleRow(), hw, hw + 71, 'one step');
  await menu('Vergroessern1');
  near(await middleRow(), hw, hw + 100, 'two steps');
  await menu('Verkleinern1');
  await menu('Verkleinern1');
  samePixels(await pixelsOf(page), before, 'back to 1:1');

  // Four notches of the wheel at the line's end double it there: the end stays where it is.
  const box = await page.$eval('#PaintBox1', (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top }; });
  await page.mouse.move(box.x + hw + 50, box.y + hh);
  await page.mouse.wheel(0, -400);
  await page.waitForFunction((x) => {
    const c = document.getElementById('PaintBox1');
    const d = c.getContext('2d').getImageData(x, Math.floor(c.height / 2), 1, 1).data;
    return d[0] === 0;
  }, hw - 40);
  near(await middleRow(), hw - 50, hw + 50, 'the wheel');

  // Dragging by (20, 10) moves the picture by as much.
  await page.mouse.move(box.x + 40, box.y + 40);
  await page.mouse.down();
  await page.mouse.move(box.x + 50, box.y + 45);
  await page.mouse.move(box.x + 60, box.y + 50);
  await page.mouse.up();
  near(await middleRow(10), hw - 30, hw + 70, 'dragged');
  assert.deepEqual(await middleRow(), [], 'nothing left in the old row');

  await menu('Originalgroesse1');
  samePixels(await pixelsOf(page), before, 'Originalgröße');
  await context.close();
});

test('the menus by keyboard: Alt with the letter, F10, the arrows, Escape and the items\' letters', async () => {
  const { context, page } = await openPage();
  await enter(page, 1, '50');
  const openMenus = () => page.$$eval('.menulist:not([hidden])', (ls) => ls.map((l) => l.getAttribute('aria-labelledby')));
  await page.keyboard.press('Alt+d');
  assert.deepEqual(await openMenus(), ['Datei1']);
  assert.equal(await focused(page), 'Oeffnen1');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focused(page), 'Speichern1');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp'); // round to the last
  assert.equal(await focused(page), 'Beenden1');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await openMenus(), ['Bearbeiten1']);
  assert.equal(await focused(page), 'Neuzeichnen1');
  await page.keyboard.press('Escape');
  assert.deepEqual(await openMenus(), []);
  assert.equal(await focused(page), 'Bearbeiten1');
  await page.keyboard.press('Escape'); // from the bar back to the command's field
  assert.equal(await focused(page), 'Edit1');

  await page.keyboard.press('F10');
  assert.deepEqual(await openMenus(), ['Datei1']);
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');

  // The underlined letter runs its item: "Alles löschen" empties the list.
  await page.keyboard.press('Alt+b');
  await page.keyboard.press('a');
  assert.deepEqual(await openMenus(), []);
  assert.deepEqual(await rows(page), [['   1', '', '', '']]);

  // Alt+I shows the information box; Enter closes it.
  await page.keyboard.press('Alt+i');
  await page.waitForSelector('#MessageBox[open]');
  assert.equal(await page.textContent('#MessageCaption'), 'Information');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('MessageBox').open);
  await context.close();
});

test('the canvas, which takes only the changed part of each picture, shows the whole picture', async () => {
  const { context, page } = await openPage();
  // The core's whole picture, converted anew, against what the canvas shows.
  const sameAsTheCore = () => page.evaluate(() => {
    const z = window.zozazurozi;
    const c = document.getElementById('PaintBox1');
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const at = z.api.rgba();
    const before = new Uint8Array(z.module.HEAPU8.buffer, at, shown.length).slice();
    z.api.takePicture(1); // everything converted, whatever changed
    const whole = new Uint8Array(z.module.HEAPU8.buffer, z.api.rgba(), shown.length);
    let differing = 0;
    for (let i = 0; i < shown.length; ++i) differing += shown[i] !== whole[i];
    // What the canvas took must have been the core's picture too.
    for (let i = 0; i < shown.length; ++i) differing += before[i] !== whole[i];
    return differing;
  });
  // A turning walk with the glyph on: each command moves the glyph and draws a line.
  for (let i = 0; i < 12; ++i) {
    await enter(page, i % 3 === 2 ? 5 : 1, i % 3 === 2 ? '40' : String(10 + 7 * i));
    assert.equal(await sameAsTheCore(), 0, `after command ${i + 1}`);
    if (i % 4 === 3) {
      await page.click('#Button2');
      assert.equal(await sameAsTheCore(), 0, `after Rückgängig at ${i + 1}`);
    }
  }
  await context.close();
});
