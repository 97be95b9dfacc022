// Times "Ausführen" and "Rückgängig" on the page in Debian's chromium with a list of a million
// commands (or argv[2]): the main thread's whole work for each (script, style, layout, paint),
// as chromium's own performance metrics count it, from the click until the next frame is drawn.
// Appends and undos alternate; prints medians in milliseconds. Run by scripts/web-bench; never
// a test.
'use strict';

const path = require('node:path');
const fs = require('node:fs');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'browser', 'node_modules', 'playwright-core'));

const buildDir = process.env.ZOZ_WEB_BUILD || path.join(__dirname, '..', 'build-web');
const count = Number(process.argv[2] || 1000000);
const rounds = Number(process.argv[3] || 21);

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

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

(async () => {
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true,
    args: ['--disable-gpu', '--no-first-run'] });
  const page = await browser.newPage({ viewport: { width: 1000, height: 600 } });
  await page.goto('file://' + path.join(buildDir, 'zozazurozi.html'));
  await page.waitForSelector('body[data-ready="true"]');
  // The benchmarks' sphere (bench/Programs.cpp), as the window's bench draws it: rings of 36
  // times "vw 20", "li 10", each followed by "nre 10", in black; written as a command file and
  // opened.
  await page.evaluate((n) => {
    const bytes = new Uint8Array(n * 24);
    const view = new DataView(bytes.buffer);
    for (let i = 0; i < n; ++i) {
      const k = i % 73;
      const [code, value] = k === 72 ? [7, 10] : k % 2 === 0 ? [1, 20] : [4, 10];
      bytes[i * 24] = code;
      view.setFloat64(i * 24 + 8, value, true);
      bytes[i * 24 + 20] = 1;
    }
    const z = window.zozazurozi;
    z.module.FS.writeFile('/viele.pmo', bytes);
    z.api.open('/viele.pmo');
    z.listChanged();
  }, count);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => {
    const m = (await cdp.send('Performance.getMetrics')).metrics;
    const ms = (name) => 1000 * m.find((x) => x.name === name).value;
    return { task: ms('TaskDuration'), script: ms('ScriptDuration'), layout: ms('LayoutDuration'),
      style: ms('RecalcStyleDuration') };
  };
  const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  const timed = async (id) => {
    await frame();
    const before = await metrics();
    const sync = await page.evaluate((button) => {
      const t = performance.now();
      if (button) document.getElementById(button).click();
      return performance.now() - t;
    }, id);
    await frame();
    const after = await metrics();
    return { sync, whole: after.task - before.task, script: after.script - before.script,
      layout: after.layout - before.layout, style: after.style - before.style };
  };
  await page.fill('#Edit1', '20');
  const appends = [];
  const undos = [];
  const idles = [];
  for (let i = 0; i < rounds + 2; ++i) {
    const a = await timed('Button1');
    const u = await timed('Button2');
    // The same steps without a click: the measurement's own work, taken off the others.
    const idle = await timed(null);
    if (i >= 2) { appends.push(a); undos.push(u); idles.push(idle); }
  }
  const base = median(idles.map((x) => x.whole));
  for (const x of [...appends, ...undos]) x.whole -= base;
  const parts = (v) => ['script', 'style', 'layout'].map((k) => `${k} ${median(v.map((x) => x[k])).toFixed(3)}`).join(', ');
  console.log(`append: ${parts(appends)}; undo: ${parts(undos)}; nothing: ${parts(idles)}`);
  const rows = await page.evaluate(() => window.zozazurozi.api.count());
  console.log(`commands ${rows}: append ${median(appends.map((x) => x.whole)).toFixed(3)} ms ` +
    `(in the click ${median(appends.map((x) => x.sync)).toFixed(3)} ms), undo ` +
    `${median(undos.map((x) => x.whole)).toFixed(3)} ms (in the click ` +
    `${median(undos.map((x) => x.sync)).toFixed(3)} ms); the measurement's own ${base.toFixed(3)} ms`);
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
