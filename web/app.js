// The page: the window's controls over the core module (api.cpp). Every check, error text,
// table text and picture comes from the core; this file only wires controls to it and shows
// what it answers.
'use strict';

(function () {
  const kRowHeight = 18;
  const kDefaultColours = { fg: 0, bg: 15 };
  const kStoreName = 'drawings';

  let M = null; // the module
  let api = null;
  const ui = {};
  const state = {
    fg: kDefaultColours.fg,
    bg: kDefaultColours.bg,
    cursor: 0, // the colour grid's keyboard cursor
    returnFocus: null,
    playing: null, // the playback's timer, while it plays
    speed: 'Mittel1',
    clockFrom: 0, // where the playback's clock started, and when
    clockAt: 0,
    shown: null, // how many commands the picture shows during playback; null for all
    saveTimer: null,
    leftDrawing: null, // the bytes of the drawing a closed page left, until restored
    db: null,
  };

  function $(id) { return document.getElementById(id); }

  function wrap() {
    const c = (name, ret, args) => M.cwrap(name, ret, args);
    api = {
      start: c('zoz_start', null, ['number', 'number']),
      fault: c('zoz_fault', 'string', []),
      message: c('zoz_message', 'string', ['number']),
      text: c('zoz_text', 'string', ['string']),
      append: c('zoz_append', 'number', ['number', 'string', 'number', 'number']),
      undo: c('zoz_undo', null, []),
      clear: c('zoz_clear', null, []),
      open: c('zoz_open', 'number', ['string']),
      restore: c('zoz_restore', 'number', ['string']),
      save: c('zoz_save', 'number', ['string', 'string']),
      fileName: c('zoz_file_name', 'string', []),
      cutName: c('zoz_cut_name', 'string', ['string']),
      turnTo: c('zoz_turn_to', null, ['number', 'number']),
      resetView: c('zoz_reset_view', null, []),
      zoom: c('zoz_zoom', null, ['number']),
      zoomAt: c('zoz_zoom_at', null, ['number', 'number', 'number']),
      fit: c('zoz_fit', 'number', []),
      pan: c('zoz_pan', null, ['number', 'number']),
      resize: c('zoz_resize', 'number', ['number', 'number']),
      setColours: c('zoz_set_colours', null, ['number', 'number']),
      setGlyph: c('zoz_set_glyph', null, ['number']),
      redrawFirst: c('zoz_redraw_first', null, ['number']),
      redraw: c('zoz_redraw', null, []),
      count: c('zoz_count', 'number', []),
      row: c('zoz_row', 'string', ['number']),
      commandName: c('zoz_command_name', 'string', ['number']),
      startText: c('zoz_start_text', 'string', ['number']),
      colourName: c('zoz_colour_name', 'string', ['number']),
      gridRgb: c('zoz_grid_rgb', 'number', ['number']),
      width: c('zoz_width', 'number', []),
      height: c('zoz_height', 'number', []),
      rgba: c('zoz_rgba', 'number', []),
      takePicture: c('zoz_take_picture', 'number', ['number']),
      encode: c('zoz_encode', 'number', []),
      svg: c('zoz_svg', 'string', []),
      logo: c('zoz_logo', 'string', []),
      obj: c('zoz_obj', 'string', ['string']),
      mtl: c('zoz_mtl', 'string', []),
    };
  }

  // ---- picture ---------------------------------------------------------------------------

  // Shows the picture's part that changed since it was last shown; all of it with `all`.
  function paint(all) {
    const w = api.width();
    const h = api.height();
    const canvas = ui.paintBox;
    let whole = all === true;
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      whole = true;
    }
    if (w === 0 || h === 0) return;
    const at = api.takePicture(whole ? 1 : 0);
    const part = new Int32Array(M.HEAPU8.buffer, at, 4);
    const left = part[0];
    const top = part[1];
    const width = part[2] - left;
    const height = part[3] - top;
    if (width <= 0 || height <= 0) return;
    // A view of the module's memory, not a copy; only the changed part is put on the canvas.
    const pixels = new Uint8ClampedArray(M.HEAPU8.buffer, api.rgba(), w * h * 4);
    ui.context.putImageData(new ImageData(pixels, w, h), 0, 0, left, top, width, height);
  }

  function fitPictureToFrame() {
    const frame = ui.paintBox.parentElement;
    const w = Math.max(1, Math.floor(frame.clientWidth));
    const h = Math.max(1, Math.floor(frame.clientHeight));
    if (w !== api.width() || h !== api.height()) {
      checked(api.resize(w, h));
      showShownPart();
    }
  }

  // ---- command table ---------------------------------------------------------------------

  // Only the rows in view exist, in a layer under a scroller that holds nothing but a spacer.
  // Browsers lay out no element taller than about 33 million pixels (1.8 million rows), so the
  // spacer is at most kMaxSpace high and the scroll position maps to the rows by its fraction.
  // A change of the list writes the spacer and the scroll position first, then only the rows
  // that changed, and reads no layout: the viewport's height comes from a ResizeObserver.
  const kMaxSpace = 8000000;
  function rowCount() { return Math.max(1, api.count()); }

  const table = {
    viewHeight: 0,
    rows: 0, // the rows the spacer was made for
    space: -1, // the spacer's height as last written
    scrollTop: 0, // the scroller's position as last written or read
    offset: 0, // the content's pixel at the top of the viewport
    shown: new Map(), // row number -> its element
    spare: [],
    newest: 0,
    current: 0, // the row a playback has come to, 0 for none
    layerAt: null,
  };

  // The table's geometry for `rows` rows in a viewport `view` pixels high with the scroller at
  // `scrollTop`: the spacer's height, the content's pixel at the viewport's top and the rows
  // first ... last in view (last < first when there are none).
  function tableGeometry(rows, view, scrollTop) {
    const content = rows * kRowHeight;
    const space = Math.min(content, kMaxSpace);
    const range = Math.max(0, space - view);
    const top = Math.min(Math.max(0, scrollTop), range);
    const offset = content > space && range > 0 ? top * ((content - view) / range) : top;
    const first = Math.max(1, Math.floor(offset / kRowHeight) + 1);
    const last = Math.min(rows, Math.floor((offset + Math.max(view, 1) - 1) / kRowHeight) + 1);
    return { space, range, top, offset, first, last };
  }

  function rowElement() {
    const row = table.spare.pop();
    if (row) return row;
    const made = document.createElement('div');
    made.className = 'gridrow';
    made.setAttribute('role', 'row');
    for (let c = 0; c < 4; ++c) {
      const cell = document.createElement('span');
      cell.setAttribute('role', 'gridcell');
      made.appendChild(cell);
    }
    return made;
  }

  function fillRow(element, r) {
    const cells = api.row(r).split('\t');
    for (let c = 0; c < 4; ++c) {
      // The cell's text node is kept and only its text replaced.
      const cell = element.children[c];
      if (cell.firstChild && cell.firstChild === cell.lastChild && cell.firstChild.nodeType === 3) {
        if (cell.firstChild.nodeValue !== cells[c]) cell.firstChild.nodeValue = cells[c];
      } else {
        cell.textContent = cells[c];
      }
    }
    element.setAttribute('aria-rowindex', String(r + 1));
    element.dataset.row = String(r);
  }

  // The rows in view for the scroll position last written or read; with `from`, the rows from
  // there on are new or gone and are written again.
  function renderRows(from) {
    const rows = rowCount();
    const g = tableGeometry(rows, table.viewHeight, table.scrollTop);
    table.offset = g.offset;
    const layer = ui.gridRows;
    // Rows that leave the view give their elements to the rows that come, where they are.
    const released = [];
    for (const [r, element] of table.shown) {
      if (r < g.first || r > g.last || (from !== undefined && r >= from)) {
        table.shown.delete(r);
        element.classList.remove('newest');
        released.push(element);
      }
    }
    // Rows are placed within the layer, whose one transform follows the scrolling; the layer's
    // origin moves only by whole rows, far apart, so that no row's place is a huge number.
    const anchor = (g.first - 1) * kRowHeight;
    if (table.layerAt === null || Math.abs(table.layerAt - anchor) > 1000000) {
      table.layerAt = anchor;
      for (const [r, element] of table.shown) {
        element.style.transform = `translateY(${(r - 1) * kRowHeight - anchor}px)`;
      }
    }
    for (let r = g.first; r <= g.last; ++r) {
      if (table.shown.has(r)) continue;
      const element = released.pop() || rowElement();
      fillRow(element, r);
      element.style.transform = `translateY(${(r - 1) * kRowHeight - table.layerAt}px)`;
      table.shown.set(r, element);
      if (element.parentNode !== layer) layer.appendChild(element);
    }
    for (const element of released) {
      element.remove();
      table.spare.push(element);
    }
    const newest = api.count();
    if (newest !== table.newest) {
      const before = table.shown.get(table.newest);
      if (before) before.classList.remove('newest');
      table.newest = newest;
    }
    const now = table.shown.get(newest);
    if (now && !now.classList.contains('newest')) now.classList.add('newest');
    // The row a playback has come to is marked.
    const current = state.shown === null ? 0 : state.shown;
    if (current !== table.current) {
      const before = table.shown.get(table.current);
      if (before) before.classList.remove('current');
      table.current = current;
    }
    const marked = table.shown.get(current);
    if (marked && !marked.classList.contains('current')) marked.classList.add('current');
    layer.style.transform = `translateY(${table.layerAt - g.offset}px)`;
  }

  // Scrolls the table so that row r is in view (at the bottom when it was below, at the top when
  // above) and marks the playback's row.
  function tableShowRow(r) {
    const rows = rowCount();
    const g = tableGeometry(rows, table.viewHeight, table.scrollTop);
    const content = rows * kRowHeight;
    let offset = g.offset;
    if (r >= 1 && r < g.first + 1) offset = (r - 1) * kRowHeight;
    else if (r > g.last - 1) offset = r * kRowHeight - table.viewHeight;
    const range = g.range;
    offset = Math.min(Math.max(0, offset), Math.max(0, content - table.viewHeight));
    const top = content > g.space && content - table.viewHeight > 0
      ? Math.round(offset * (range / (content - table.viewHeight))) : offset;
    if (top !== table.scrollTop) {
      table.scrollTop = top;
      ui.gridScroll.scrollTop = top;
    }
    renderRows();
  }

  // The table's row at the height y of its viewport.
  function tableRowAt(y) {
    const g = tableGeometry(rowCount(), table.viewHeight, table.scrollTop);
    return Math.floor((g.offset + y) / kRowHeight) + 1;
  }

  // The scroller moved (the user, or a position written before).
  function tableScrolled() {
    const top = ui.gridScroll.scrollTop;
    if (top === table.scrollTop) return;
    table.scrollTop = top;
    renderRows();
  }

  // The viewport's height changed: the rows from the scroll position on fill it.
  function tableResized(height) {
    if (height === table.viewHeight) return;
    table.viewHeight = height;
    renderRows();
  }

  // The table after a change of the list from row `from` on (every row when not given): the
  // spacer's height, the newest row in view, and the rows that changed.
  function tableChanged(from) {
    const rows = rowCount();
    const g = tableGeometry(rows, table.viewHeight, Infinity);
    // The scroller first, before anything else is changed: setting its position lays out what
    // changed, and that is only the spacer.
    if (g.space !== table.space) {
      ui.gridSpace.style.height = `${g.space}px`;
      table.space = g.space;
    }
    if (g.top !== table.scrollTop) {
      table.scrollTop = g.top;
      ui.gridScroll.scrollTop = g.top;
    }
    if (rows !== table.rows) {
      ui.grid.setAttribute('aria-rowcount', String(rows + 1));
      table.rows = rows;
    }
    renderRows(from === undefined ? 1 : Math.max(1, from + 1));
  }

  // ---- boxes -----------------------------------------------------------------------------

  // A modal box: caption, text, an icon; resolves when closed, focus goes back where it was
  // asked to go.
  function messageBox(caption, text, kind, focusAfter) {
    return new Promise((resolve) => {
      ui.messageCaption.textContent = caption;
      ui.messageText.textContent = text;
      ui.messageIcon.className = `icon ${kind}`;
      ui.messageIcon.textContent = kind === 'error' ? '✖' : 'ℹ';
      state.returnFocus = focusAfter || document.activeElement;
      const done = () => {
        ui.messageBox.removeEventListener('close', done);
        const back = state.returnFocus;
        state.returnFocus = null;
        if (back && back.focus) {
          back.focus();
          if (back.select) back.select();
        }
        resolve();
      };
      ui.messageBox.addEventListener('close', done);
      ui.messageBox.showModal();
      ui.messageOk.focus();
    });
  }

  function errorBox(code, focusAfter) {
    return messageBox('Fehler', api.message(code), 'error', focusAfter);
  }

  // A fault of the core (a file, the memory) as the window's top-level handler shows it.
  function faultBox(text) {
    return messageBox('Zozazurozi', text, 'error');
  }

  function infoBox(text) {
    return messageBox('Information', text, 'info');
  }

  // Runs a core command that may fail: -1 shows its fault, 1 ... 4 its error box.
  function checked(result, focusAfter) {
    if (result < 0) {
      faultBox(api.fault());
    } else if (result > 0) {
      errorBox(result, focusAfter);
    }
    return result;
  }

  // The name box: resolves with the typed name and type, or null when cancelled.
  function nameBox(caption, name, types, note) {
    return new Promise((resolve) => {
      ui.saveCaption.textContent = caption;
      ui.saveName.value = name;
      ui.saveType.innerHTML = '';
      for (const t of types) {
        const o = document.createElement('option');
        o.value = t.value;
        o.textContent = t.label;
        ui.saveType.appendChild(o);
      }
      ui.saveTypeRow.hidden = types.length < 2;
      ui.saveNote.hidden = !note;
      ui.saveNote.textContent = note || '';
      const back = document.activeElement;
      const done = () => {
        ui.saveBox.removeEventListener('close', done);
        if (back && back.focus) back.focus();
        resolve(ui.saveBox.returnValue === 'ok'
          ? { name: ui.saveName.value, type: ui.saveType.value } : null);
      };
      ui.saveBox.returnValue = '';
      ui.saveBox.addEventListener('close', done);
      ui.saveBox.showModal();
      ui.saveName.focus();
      ui.saveName.select();
    });
  }

  function download(data, name, type) {
    const blob = data instanceof Blob ? data : new Blob([data], { type });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // ---- after every change ----------------------------------------------------------------

  // The list changed from row `from` (counted from 0) on; every row when not given.
  function listChanged(from) {
    stopPlayback(false);
    tableChanged(from);
    paint();
    keepSoon();
  }

  function viewTurnedBack() {
    ui.scrollBars.forEach((bar) => { bar.value = '0'; });
  }

  // ---- command entry ---------------------------------------------------------------------

  function checkedCode() {
    for (let code = 1; code <= 8; ++code) {
      if (ui.radios[code].checked) return code;
    }
    return 8;
  }

  function focusEdit(code) {
    const edit = ui.edits[code];
    edit.focus();
    edit.select();
  }

  function button1Click() {
    const code = checkedCode();
    const edit = ui.edits[code];
    const result = api.append(code, edit.value, state.fg, ui.checkBox1.checked ? 1 : 0);
    if (result !== 0) {
      if (result > 0) focusEdit(code);
      checked(result, result > 0 ? edit : null);
      return;
    }
    listChanged(api.count() - 1);
  }

  function button2Click() {
    api.undo();
    listChanged(api.count());
  }

  function checkRadio(code) {
    if (!ui.radios[code].checked) {
      ui.radios[code].checked = true;
    }
  }

  function buildCommands() {
    const box = document.querySelector('#GroupBox1 .commands');
    ui.radios = [];
    ui.edits = [];
    for (let code = 1; code <= 8; ++code) {
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'befehl';
      radio.id = `RadioButton${code}`;
      radio.tabIndex = 11;
      radio.checked = code === 1;
      label.appendChild(radio);
      label.appendChild(document.createTextNode(api.commandName(code)));
      const edit = document.createElement('input');
      edit.type = 'text';
      edit.id = `Edit${code}`;
      edit.tabIndex = code;
      edit.value = api.startText(code);
      edit.autocomplete = 'off';
      edit.spellcheck = false;
      edit.setAttribute('aria-label', `Wert für ${api.commandName(code)}`);
      box.appendChild(label);
      box.appendChild(edit);
      ui.radios[code] = radio;
      ui.edits[code] = edit;
      radio.addEventListener('click', () => focusEdit(code));
      edit.addEventListener('keydown', (e) => {
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        if (e.key === 'Enter') {
          e.preventDefault();
          checkRadio(code);
          ui.button1.focus();
          button1Click();
        } else if (e.key.length === 1 || e.key === 'Backspace' || e.key === 'Delete') {
          checkRadio(code);
        }
      });
      edit.addEventListener('paste', () => checkRadio(code));
    }
  }

  // ---- colours ---------------------------------------------------------------------------

  function buildColourGrid() {
    ui.cells = [];
    for (let i = 0; i < 16; ++i) {
      const cell = document.createElement('div');
      cell.className = 'colorcell';
      cell.setAttribute('role', 'gridcell');
      cell.dataset.index = String(i);
      const rgb = api.gridRgb(i);
      cell.style.background = `#${rgb.toString(16).padStart(6, '0')}`;
      const r = rgb >> 16;
      const g = (rgb >> 8) & 0xff;
      const b = rgb & 0xff;
      cell.style.color = r * 0.3 + g * 0.59 + b * 0.11 < 128 ? '#fff' : '#000';
      cell.title = api.colourName(i);
      cell.setAttribute('aria-label', api.colourName(i));
      ui.colorGrid.appendChild(cell);
      ui.cells.push(cell);
    }
    ui.colorGrid.addEventListener('contextmenu', (e) => e.preventDefault());
    ui.colorGrid.addEventListener('pointerdown', (e) => {
      const cell = e.target.closest('.colorcell');
      if (!cell) return;
      e.preventDefault();
      ui.colorGrid.focus();
      const index = Number(cell.dataset.index);
      if (e.button === 0) chooseForeground(index);
      else if (e.button === 2) chooseBackground(index);
    });
    // Dragging with the right button over further cells makes each the background in turn.
    ui.colorGrid.addEventListener('pointerover', (e) => {
      const cell = e.target.closest('.colorcell');
      if (cell && (e.buttons & 2) !== 0) chooseBackground(Number(cell.dataset.index));
    });
    ui.colorGrid.addEventListener('keydown', (e) => {
      const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -4, ArrowDown: 4 };
      if (e.key in moves) {
        e.preventDefault();
        state.cursor = Math.min(15, Math.max(0, state.cursor + moves[e.key]));
        markColours();
      } else if (e.key === ' ' || e.key === 'Enter') {
        e.preventDefault();
        if (e.shiftKey) chooseBackground(state.cursor);
        else chooseForeground(state.cursor);
      }
    });
    markColours();
  }

  function markColours() {
    ui.cells.forEach((cell, i) => {
      const f = i === state.fg;
      const b = i === state.bg;
      cell.textContent = f && b ? 'VH' : f ? 'VG' : b ? 'HG' : '';
      cell.classList.toggle('cursor', i === state.cursor && document.activeElement === ui.colorGrid);
    });
  }

  function chooseForeground(index) {
    if (index === state.fg) return;
    state.fg = index;
    api.setColours(state.fg, state.bg);
    markColours();
  }

  function chooseBackground(index) {
    if (index === state.bg) return;
    state.bg = index;
    api.setColours(state.fg, state.bg);
    markColours();
    showShownPart();
  }

  // ---- view ------------------------------------------------------------------------------

  function scrolled(axis, bar) {
    stopPlayback(false);
    api.turnTo(axis, Number(bar.value));
    paint();
  }

  function neuzeichnen1Click() {
    stopPlayback(false);
    viewTurnedBack();
    api.resetView();
    paint();
  }

  // direction > 0 enlarges by a step, < 0 makes smaller, 0 is the original size.
  function zoom(direction) {
    api.zoom(direction);
    showShownPart();
  }

  // "Einpassen": every line of the drawing in view, as large as fits.
  function einpassen1Click() {
    checked(api.fit());
    showShownPart();
  }

  // Dragging the picture moves it.
  function installPan() {
    let last = null;
    ui.paintBox.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      last = { x: e.clientX, y: e.clientY };
      ui.paintBox.setPointerCapture(e.pointerId);
    });
    ui.paintBox.addEventListener('pointermove', (e) => {
      if (!last) return;
      const dx = e.clientX - last.x;
      const dy = e.clientY - last.y;
      if (dx === 0 && dy === 0) return;
      last = { x: e.clientX, y: e.clientY };
      api.pan(dx, dy);
      showShownPart();
    });
    const end = () => { last = null; };
    ui.paintBox.addEventListener('pointerup', end);
    ui.paintBox.addEventListener('pointercancel', end);
    // The wheel zooms about the pointer, which stays on its point of the drawing: four notches
    // double or halve, as Ctrl with the wheel in the window.
    ui.paintBox.addEventListener('wheel', (e) => {
      e.preventDefault();
      const notches = (e.deltaMode === 0 ? e.deltaY / 100 : e.deltaY) || 0;
      if (notches === 0) return;
      const r = ui.paintBox.getBoundingClientRect();
      api.zoomAt(Math.pow(2, -notches / 4), e.clientX - r.left, e.clientY - r.top);
      showShownPart();
    }, { passive: false });
  }

  // ---- playback --------------------------------------------------------------------------

  function showShownPart() {
    if (state.shown === null) api.redraw();
    else api.redrawFirst(state.shown);
    paint();
  }

  function setShown(n) {
    state.shown = Math.max(0, Math.min(api.count(), n));
    // How far the picture goes, for whoever waits for it (the tests).
    ui.paintBox.dataset.shown = String(state.shown);
    showShownPart();
    tableShowRow(state.shown);
  }

  // The window's speeds in commands a second; at "Schnell" any list plays within
  // kFastestSeconds.
  const kSpeeds = { Langsam1: 2, Mittel1: 10, Schnell1: 60 };
  const kFastestSeconds = 18;

  const kPlaybackItems = ['Abspielen1', 'Anhalten1', 'SchrittVor1', 'SchrittZurueck1',
    ...Object.keys(kSpeeds)];

  // While a playback plays or pauses, a key or a press of a button of the mouse outside the
  // menus ends it, as in the window; the key does nothing else. Alt leads to the menus, where the
  // playback's own commands are.
  function installPlaybackEnd() {
    const within = (e, selector) => e.target.closest && e.target.closest(selector);
    // While paused the table chooses how far the drawing goes.
    const paused = () => state.shown !== null && !state.playing;
    const ends = (e) => state.shown !== null && !within(e, '.menubar')
      && !(paused() && within(e, '#StringGrid1'));
    document.addEventListener('keydown', (e) => {
      if (!ends(e) || e.altKey || e.key === 'Alt' || e.key === 'F10') return;
      if (ui.messageBox.open || ui.saveBox.open) return;
      e.preventDefault();
      e.stopPropagation();
      stopPlayback(false);
    }, true);
    document.addEventListener('pointerdown', (e) => {
      if (ends(e)) stopPlayback(false);
    }, true);
    ui.gridScroll.addEventListener('pointerdown', (e) => {
      if (!paused() || e.button !== 0) return;
      const box = ui.gridScroll.getBoundingClientRect();
      // Not on the scroll bar, which lies beyond the client width.
      if (e.clientX - box.left >= ui.gridScroll.clientWidth) return;
      const r = tableRowAt(e.clientY - box.top);
      if (r >= 1 && r <= api.count()) setShown(r);
    });
  }

  function playbackRate() {
    const r = kSpeeds[state.speed];
    return state.speed === 'Schnell1' ? Math.max(r, api.count() / kFastestSeconds) : r;
  }

  // The clock starts anew from where the picture is, at a start and at a new speed.
  function restartClock() {
    state.clockFrom = state.shown;
    state.clockAt = performance.now();
  }

  function setSpeed(id) {
    state.speed = id;
    for (const name of Object.keys(kSpeeds)) $(name).setAttribute('aria-checked', String(name === id));
    if (state.playing) restartClock();
  }

  function startPlayback() {
    if (state.playing) return;
    const n = api.count();
    if (n === 0) return;
    if (state.shown === null || state.shown >= n) setShown(0);
    ui.play.disabled = true;
    ui.pause.disabled = false;
    restartClock();
    const step = () => {
      const due = state.clockFrom + Math.floor(((performance.now() - state.clockAt) / 1000) * playbackRate());
      if (due !== state.shown) setShown(due);
      if (state.shown >= api.count()) {
        // At its end the playback is over: the whole drawing shows, as it does now.
        stopPlayback(false);
        return;
      }
      state.playing = requestAnimationFrame(step);
    };
    state.playing = requestAnimationFrame(step);
  }

  // Stops playing; the whole drawing shows again unless the user only paused.
  function stopPlayback(keepPosition) {
    if (state.playing) cancelAnimationFrame(state.playing);
    state.playing = null;
    // Set only when it changes: a change of the page's elements makes the next read of a
    // size lay out the whole page again, in every command entered.
    if (ui.play.disabled) ui.play.disabled = false;
    if (!ui.pause.disabled) ui.pause.disabled = true;
    if (!keepPosition && state.shown !== null) {
      state.shown = null;
      delete ui.paintBox.dataset.shown;
      api.redraw();
      paint();
      // The table shows the newest row again.
      tableChanged(api.count());
    }
  }

  function stepBy(d) {
    if (state.playing) stopPlayback(true);
    setShown((state.shown === null ? api.count() : state.shown) + d);
  }

  // ---- files -----------------------------------------------------------------------------

  function writeScratch(folder, name, bytes) {
    M.FS.mkdirTree(folder);
    const path = `${folder}/${name}`;
    M.FS.writeFile(path, bytes);
    return path;
  }

  function removeScratch(path) {
    try { M.FS.unlink(path); } catch (e) { /* already gone */ }
  }

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const path = writeScratch('/Dateien', file.name.replace(/\//g, '_') || 'zeichnung.pmo', bytes);
    const result = api.open(path);
    removeScratch(path);
    checked(result);
    // A fault leaves the records read before it, under the view as it was; either way the
    // table shows what the list holds.
    if (result === 0) viewTurnedBack();
    if (result <= 0) listChanged();
  }

  async function speichern1Click() {
    const base = api.fileName().replace(/^.*\//, '').replace(/\.pmo$/i, '');
    const typed = await nameBox('Speichern', base && base !== '*' ? base : 'zeichnung', [
      { value: 'pmo', label: 'Zozazurozi-Dateien (*.pmo)' }]);
    if (!typed) return;
    const folder = '/Dateien';
    M.FS.mkdirTree(folder);
    const result = checked(api.save(`${folder}/${typed.name}`, folder));
    if (result !== 0) return;
    const path = api.fileName();
    const bytes = M.FS.readFile(path);
    removeScratch(path);
    download(bytes, path.replace(/^.*\//, ''), 'application/x-zozazurozi');
  }

  async function bildspeichern1Click() {
    const typed = await nameBox('Bild speichern', 'bild', [
      { value: 'png', label: 'PNG-Bild (*.png)' }, { value: 'svg', label: 'SVG-Grafik (*.svg)' },
      { value: 'logo', label: 'Logo-Programm (*.logo)' }]);
    if (!typed) return;
    const name = api.cutName(typed.name);
    if (name === '') {
      errorBox(4);
      return;
    }
    if (typed.type === 'svg') {
      download(api.svg(), `${name}.svg`, 'image/svg+xml');
    } else if (typed.type === 'logo') {
      download(api.logo(), `${name}.logo`, 'text/plain');
    } else {
      ui.paintBox.toBlob((blob) => download(blob, `${name}.png`, 'image/png'), 'image/png');
    }
  }

  async function modellspeichern1Click() {
    const typed = await nameBox('3D-Modell speichern', 'modell', [
      { value: 'obj', label: 'OBJ-Modell (*.obj)' }, { value: 'stl', label: 'STL-Modell (*.stl)' },
      { value: '3mf', label: '3MF-Modell (*.3mf)' }],
    api.text('solid'));
    if (!typed) return;
    if (typed.type !== 'obj') {
      infoBox(api.text('solid'));
      return;
    }
    const name = api.cutName(typed.name);
    if (name === '') {
      errorBox(4);
      return;
    }
    const obj = api.obj(`${name}.mtl`);
    download(obj, `${name}.obj`, 'model/obj');
    download(api.mtl(), `${name}.mtl`, 'text/plain');
  }

  function drucken1Click() {
    ui.printImage.src = ui.paintBox.toDataURL('image/png');
    ui.printImage.onload = () => window.print();
  }

  async function kopieren1Click() {
    try {
      const blob = await new Promise((resolve) => ui.paintBox.toBlob(resolve, 'image/png'));
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
    } catch (e) {
      faultBox(api.text('clipboard'));
    }
  }

  function allesloeschen1Click() {
    api.clear();
    viewTurnedBack();
    listChanged();
  }

  function beenden1Click() {
    // The work stays for "Letzte Zeichnung wiederherstellen" at the next start.
    keepNow().finally(() => {
      api.clear();
      ui.ended.hidden = false;
      window.close();
    });
  }

  // ---- the browser's storage -------------------------------------------------------------

  function openStore() {
    return new Promise((resolve) => {
      if (!window.indexedDB) { resolve(null); return; }
      let request;
      try { request = indexedDB.open('zozazurozi', 1); } catch (e) { resolve(null); return; }
      request.onupgradeneeded = () => request.result.createObjectStore(kStoreName);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    });
  }

  function storeOp(mode, op) {
    return new Promise((resolve) => {
      if (!state.db) { resolve(undefined); return; }
      try {
        const t = state.db.transaction(kStoreName, mode);
        const r = op(t.objectStore(kStoreName));
        t.oncomplete = () => resolve(r ? r.result : undefined);
        t.onerror = () => resolve(undefined);
        t.onabort = () => resolve(undefined);
      } catch (e) { resolve(undefined); }
    });
  }

  function listBytes() {
    const n = api.count() * 24;
    const at = api.encode();
    return M.HEAPU8.slice(at, at + n);
  }

  function keepNow() {
    if (state.saveTimer) clearTimeout(state.saveTimer);
    state.saveTimer = null;
    const bytes = listBytes();
    return storeOp('readwrite', (s) => s.put(bytes, 'current')).then(() => {
      // How many commands the storage holds now, for whoever waits for it (the tests).
      document.body.dataset.kept = String(bytes.length / 24);
    });
  }

  // The list is kept a moment after each change, not after every keystroke of a long list.
  function keepSoon() {
    if (state.saveTimer) clearTimeout(state.saveTimer);
    state.saveTimer = setTimeout(keepNow, 500);
  }

  async function startStore() {
    state.db = await openStore();
    if (!state.db) return;
    // What the page closed last time left is offered until it is restored.
    const current = await storeOp('readonly', (s) => s.get('current'));
    if (current && current.length > 0) {
      await storeOp('readwrite', (s) => s.put(current, 'left'));
    }
    await storeOp('readwrite', (s) => s.delete('current'));
    const left = await storeOp('readonly', (s) => s.get('left'));
    state.leftDrawing = left && left.length > 0 ? left : null;
    ui.restore.disabled = state.leftDrawing === null;
  }

  async function wiederherstellen1Click() {
    if (!state.leftDrawing) return;
    const path = writeScratch('/Dateien', 'letzte.pmo', state.leftDrawing);
    const result = api.restore(path);
    removeScratch(path);
    checked(result);
    if (result === 0) {
      viewTurnedBack();
      state.leftDrawing = null;
      ui.restore.disabled = true;
      await storeOp('readwrite', (s) => s.delete('left'));
    }
    listChanged();
  }

  // ---- menu ------------------------------------------------------------------------------

  function installMenu() {
    const titles = Array.from(document.querySelectorAll('.menutitle'));
    const listOf = (title) => title.parentElement.querySelector('.menulist');
    const closeAll = () => titles.forEach((t) => {
      const l = listOf(t);
      if (l) l.hidden = true;
      t.setAttribute('aria-expanded', 'false');
    });
    const items = (list) => Array.from(list.querySelectorAll('button:not(:disabled)'));
    const openMenu = (title, focusFirst) => {
      closeAll();
      const list = listOf(title);
      if (!list) { title.focus(); return; }
      list.hidden = false;
      title.setAttribute('aria-expanded', 'true');
      if (focusFirst) (items(list)[0] || title).focus();
    };
    state.closeMenus = closeAll;
    titles.forEach((title, i) => {
      title.addEventListener('click', () => {
        if (!listOf(title)) { closeAll(); return; }
        if (title.getAttribute('aria-expanded') === 'true') closeAll();
        else openMenu(title, false);
      });
      title.addEventListener('keydown', (e) => {
        if (e.key === 'ArrowDown' || e.key === 'Enter' || e.key === ' ') {
          if (listOf(title)) { e.preventDefault(); openMenu(title, true); }
        } else if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
          e.preventDefault();
          const next = titles[(i + (e.key === 'ArrowRight' ? 1 : titles.length - 1)) % titles.length];
          next.focus();
        } else if (e.key === 'Escape') {
          closeAll();
          focusEdit(checkedCode());
        }
      });
      const list = listOf(title);
      if (!list) return;
      list.addEventListener('keydown', (e) => {
        const all = items(list);
        const at = all.indexOf(document.activeElement);
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          e.preventDefault();
          const d = e.key === 'ArrowDown' ? 1 : all.length - 1;
          all[(at + d) % all.length].focus();
        } else if (e.key === 'Escape') {
          e.preventDefault();
          closeAll();
          title.focus();
        } else if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
          e.preventDefault();
          const next = titles[(i + (e.key === 'ArrowRight' ? 1 : titles.length - 1)) % titles.length];
          openMenu(next, true);
        } else if (e.key.length === 1 && !e.ctrlKey && !e.altKey) {
          // The underlined letter runs its item.
          const hit = all.find((b) => {
            const u = b.querySelector('u');
            return u && u.textContent.toLowerCase() === e.key.toLowerCase();
          });
          if (hit) { e.preventDefault(); hit.click(); }
        }
      });
      list.addEventListener('click', (e) => {
        const item = e.target.closest('button');
        if (!item) return;
        closeAll();
        // Menu commands that draw nothing (copying, saving) end a playback too, after they ran.
        if (!kPlaybackItems.includes(item.id)) stopPlayback(false);
      });
    });
    document.addEventListener('pointerdown', (e) => {
      if (!e.target.closest('.menubar')) closeAll();
    });
    // Alt with the underlined letter opens a menu, F10 the first, as in the window.
    document.addEventListener('keydown', (e) => {
      if (ui.messageBox.open || ui.saveBox.open) return;
      if (e.key === 'F10') {
        e.preventDefault();
        openMenu(titles[0], true);
        return;
      }
      if (e.altKey && !e.ctrlKey && e.key.length === 1) {
        const title = titles.find((t) => t.querySelector('u').textContent.toLowerCase() === e.key.toLowerCase());
        if (title) {
          e.preventDefault();
          if (listOf(title)) openMenu(title, true);
          else title.click();
        }
      }
    });
    const on = (id, f) => $(id).addEventListener('click', f);
    on('Oeffnen1', () => ui.openDialog.click());
    on('Speichern1', speichern1Click);
    on('Bildspeichern1', bildspeichern1Click);
    on('Modellspeichern1', modellspeichern1Click);
    on('Drucken1', drucken1Click);
    on('Wiederherstellen1', wiederherstellen1Click);
    on('Beenden1', beenden1Click);
    on('Neuzeichnen1', neuzeichnen1Click);
    on('Kopieren1', kopieren1Click);
    on('Allesloeschen1', allesloeschen1Click);
    on('Einpassen1', einpassen1Click);
    on('Vergroessern1', () => zoom(1));
    on('Verkleinern1', () => zoom(-1));
    on('Originalgroesse1', () => zoom(0));
    on('Abspielen1', startPlayback);
    for (const name of Object.keys(kSpeeds)) on(name, () => setSpeed(name));
    on('Anhalten1', () => stopPlayback(true));
    on('SchrittVor1', () => stepBy(1));
    on('SchrittZurueck1', () => stepBy(-1));
    on('Info1', () => infoBox(api.text('info')));
  }

  // ---- start -----------------------------------------------------------------------------

  function collect() {
    ui.paintBox = $('PaintBox1');
    ui.context = ui.paintBox.getContext('2d');
    ui.grid = $('StringGrid1');
    ui.gridBody = ui.grid.querySelector('.gridbody');
    ui.gridScroll = ui.grid.querySelector('.gridscroll');
    ui.gridSpace = ui.grid.querySelector('.gridspace');
    ui.gridRows = ui.grid.querySelector('.gridrows');
    ui.colorGrid = $('ColorGrid1');
    ui.checkBox1 = $('CheckBox1');
    ui.checkBox2 = $('CheckBox2');
    ui.button1 = $('Button1');
    ui.button2 = $('Button2');
    ui.scrollBars = [$('ScrollBar2'), $('ScrollBar1'), $('ScrollBar3')]; // x, y, z
    ui.messageBox = $('MessageBox');
    ui.messageCaption = $('MessageCaption');
    ui.messageText = $('MessageText');
    ui.messageIcon = $('MessageIcon');
    ui.messageOk = $('MessageOk');
    ui.saveBox = $('SaveBox');
    ui.saveCaption = $('SaveCaption');
    ui.saveName = $('SaveName');
    ui.saveType = $('SaveType');
    ui.saveTypeRow = $('SaveTypeRow');
    ui.saveNote = $('SaveNote');
    ui.openDialog = $('OpenDialog1');
    ui.printImage = $('PrintImage');
    ui.restore = $('Wiederherstellen1');
    ui.ended = $('Ended');
    ui.play = $('Abspielen1');
    ui.pause = $('Anhalten1');
  }

  function install() {
    ui.button1.addEventListener('click', button1Click);
    ui.button2.addEventListener('click', button2Click);
    ui.checkBox2.addEventListener('change', () => {
      api.setGlyph(ui.checkBox2.checked ? 1 : 0);
      showShownPart();
    });
    ui.scrollBars.forEach((bar, axis) => {
      // Every movement turns the view by its step; the end of a drag redraws once more.
      bar.addEventListener('input', () => scrolled(axis, bar));
      bar.addEventListener('change', () => scrolled(axis, bar));
    });
    ui.messageOk.addEventListener('click', () => ui.messageBox.close());
    ui.openDialog.addEventListener('change', () => {
      const file = ui.openDialog.files[0];
      ui.openDialog.value = '';
      if (file) openFile(file);
    });
    document.addEventListener('dragover', (e) => { e.preventDefault(); });
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const file = e.dataTransfer && e.dataTransfer.files[0];
      if (file) openFile(file);
    });
    ui.gridScroll.addEventListener('scroll', tableScrolled);
    new ResizeObserver((entries) => {
      tableResized(Math.floor(entries[entries.length - 1].contentRect.height));
    }).observe(ui.gridScroll);
    ui.colorGrid.addEventListener('focus', markColours);
    ui.colorGrid.addEventListener('blur', markColours);
    new ResizeObserver(() => { fitPictureToFrame(); }).observe(ui.paintBox.parentElement);
    window.addEventListener('pagehide', () => { keepNow(); });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') keepNow();
    });
    $('Restart').addEventListener('click', () => window.location.reload());
    installMenu();
    installPan();
    installPlaybackEnd();
  }

  async function start(module) {
    M = module;
    wrap();
    collect();
    buildCommands();
    buildColourGrid();
    const frame = ui.paintBox.parentElement;
    api.start(Math.max(1, frame.clientWidth), Math.max(1, frame.clientHeight));
    install();
    table.viewHeight = Math.floor(ui.gridScroll.clientHeight);
    tableChanged();
    paint();
    focusEdit(1);
    // For measurements and worksheets' scripts: the core's functions and the page's redraw.
    window.zozazurozi = { api, module: M, paint, tableChanged, listChanged, tableGeometry };
    document.body.dataset.ready = 'true';
    await startStore();
    document.body.dataset.storage = state.db ? 'ready' : 'none';
  }

  createZozazurozi().then(start);
})();
