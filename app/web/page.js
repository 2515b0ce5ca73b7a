'use strict';
// The program keeps the last 30 s of values per address and sends them when
// a stream starts (a reload, a new filter); after that only what changed.
const WINDOW_MS = 30000;
const MAX_LINES = 200;
const COLOURS = ['#0b6bcb', '#d9480f', '#2b8a3e', '#862e9c', '#c92a2a', '#087f5b', '#5c7cfa', '#e67700'];

const table = document.querySelector('#addresses tbody');
const lineList = document.getElementById('lines');
const receiver = document.getElementById('receiver');
const filterBox = document.getElementById('filter');
const filterError = document.getElementById('filter-error');
const rest = document.getElementById('rest');
const senders = document.getElementById('senders');
const rows = new Map();  // row number -> {address, element, cells, history}
let source = null;

function cell(tr, className) {
  const td = document.createElement('td');
  td.className = className;
  tr.appendChild(td);
  return td;
}

function makeRow(n, address) {
  const tr = document.createElement('tr');
  tr.dataset.address = address;
  const cells = {
    address: cell(tr, 'address'), arguments: cell(tr, 'arguments'),
    count: cell(tr, 'number count'), rate: cell(tr, 'number rate'), plot: cell(tr, 'plot'),
  };
  cells.address.textContent = address;
  const canvas = document.createElement('canvas');
  canvas.className = 'plot';
  canvas.width = 240;
  canvas.height = 44;
  canvas.dataset.samples = '0';
  cells.plot.appendChild(canvas);
  const row = { address, element: tr, cells, canvas, history: [] };
  // Kept in address order, so that rows do not jump about.
  let before = null;
  for (const other of table.children) {
    if (other.dataset.address > address) { before = other; break; }
  }
  table.insertBefore(tr, before);
  rows.set(n, row);
  return row;
}

function drawPlot(row, now) {
  const history = row.history;
  while (history.length > 1 && history[1][0] < now - WINDOW_MS) history.shift();
  const canvas = row.canvas;
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  canvas.dataset.samples = String(history.length);
  if (history.length === 0) return;
  // Each argument its own scale: a fader's 0 to 1 beside a counter in the
  // thousands would otherwise draw flat.
  const series = Math.max(...history.map(([, values]) => values.length));
  const scales = [];
  for (let k = 0; k < series; ++k) {
    let low = Infinity, high = -Infinity;
    for (const [, values] of history) {
      const v = values[k];
      if (v !== undefined && v !== null) { low = Math.min(low, v); high = Math.max(high, v); }
    }
    if (high - low < 1e-9) { low -= 1; high += 1; }
    scales.push([low, high]);
  }
  canvas.dataset.scales = JSON.stringify(scales.map(([low, high]) => [low, high].map((v) => Number.isFinite(v) ? v : null)));
  const x = (t) => ((t - (now - WINDOW_MS)) / WINDOW_MS) * canvas.width;
  for (let k = 0; k < series; ++k) {
    const [low, high] = scales[k];
    if (!Number.isFinite(low)) continue;
    const y = (v) => canvas.height - 3 - ((v - low) / (high - low)) * (canvas.height - 6);
    context.strokeStyle = COLOURS[k % COLOURS.length];
    context.lineWidth = 1.5;
    context.beginPath();
    let last = null;
    for (const [t, values] of history) {
      const v = values[k];
      if (v === undefined || v === null) continue;
      // Each value holds until the next one came.
      if (last === null) context.moveTo(Math.max(0, x(t)), y(v)); else context.lineTo(Math.max(0, x(t)), y(last));
      context.lineTo(Math.max(0, x(t)), y(v));
      last = v;
    }
    if (last !== null) context.lineTo(canvas.width, y(last));
    context.stroke();
  }
}

function show(data) {
  const now = Date.now();
  const dropped = data.dropped === null ? 'n/a' : data.dropped;
  // A tap's event also tells what its capture missed; its drops are the port's owner's.
  const tap = 'tapDropped' in data;
  const tapDropped = data.tapDropped === null ? 'n/a' : data.tapDropped;
  receiver.textContent = (tap ? `tapping ${data.listening}` : `listening on ${data.listening}`) +
    ` · datagrams ${data.datagrams} · refusals ${data.refusals}` +
    (tap ? ` · dropped by the owner ${dropped} · not tapped ${tapDropped}` : ` · dropped ${dropped}`) +
    ` · shown ${data.messages} · filtered ${data.filtered}`;
  filterError.textContent = data.filterError ? `not a pattern: ${data.filterError}` : '';
  rest.textContent = data.rest > 0 ? `${data.rest} messages of addresses beyond the first 10000` : '';
  for (const update of data.rows) {
    const row = rows.get(update.n) || makeRow(update.n, update.address);
    row.cells.arguments.textContent = update.arguments;
    if (update.history) {
      // A new stream: the program's last 30 s of this row, each with its age.
      row.history = update.history.map(([age, values]) => [now - age, values]);
    } else if (row.cells.count.textContent !== String(update.count)) {
      if (update.values.length > 0) row.history.push([now, update.values]);
    }
    row.cells.count.textContent = update.count;
    row.cells.rate.textContent = update.rate;
  }
  if (data.senders !== undefined) showSenders(data.senders);
  for (const line of data.lines) {
    const li = document.createElement('li');
    li.value = line.n;  // numbered by message, not by its place in the list
    li.textContent = line.text;
    lineList.appendChild(li);
  }
  while (lineList.children.length > MAX_LINES) lineList.removeChild(lineList.firstChild);
  if (data.lines.length > 0) lineList.scrollTop = lineList.scrollHeight;
}

// The report per sender as --summary writes it: after its "senders N" line,
// a sender's line ("  127.0.0.1:50123 datagrams=5 messages=5") and under it
// its reasons, each with what to change at the sender.
function showSenders(text) {
  const lines = text.split('\n').slice(1).filter((line) => line.length > 0);
  const blocks = [];
  let reasons = null;
  for (const line of lines) {
    if (line.startsWith('    ') && reasons) {
      const li = document.createElement('li');
      li.className = 'reason';
      li.textContent = line.trim();
      reasons.appendChild(li);
      continue;
    }
    const block = document.createElement('div');
    block.className = 'sender';
    const head = document.createElement('p');
    head.className = 'from';
    head.textContent = line.trim();
    reasons = document.createElement('ul');
    block.append(head, reasons);
    blocks.push(block);
  }
  // Only senders with a reason belong under this heading: a sender whose
  // messages all reach the tree whole would bury the ones that do not.
  const flagged = blocks.filter((block) => block.querySelector('.reason'));
  if (flagged.length === 0) {
    const none = document.createElement('p');
    none.className = 'none';
    none.textContent = blocks.length === 0 ? 'no sender yet' : 'the tree gets all that every sender sent';
    flagged.push(none);
  }
  senders.replaceChildren(...flagged);
}

function redraw() {
  const now = Date.now();
  for (const row of rows.values()) drawPlot(row, now);
}

function connect() {
  if (source) source.close();
  rows.clear();
  table.replaceChildren();
  lineList.replaceChildren();
  const pattern = filterBox.value.trim();
  source = new EventSource(pattern ? '/events?filter=' + encodeURIComponent(pattern) : '/events');
  // A new stream starts with everything again.
  source.onopen = () => lineList.replaceChildren();
  source.onmessage = (event) => show(JSON.parse(event.data));
  source.onerror = () => { receiver.textContent = 'connection lost; trying again…'; };
}

let typing = null;
filterBox.addEventListener('input', () => {
  clearTimeout(typing);
  typing = setTimeout(connect, 300);
});
setInterval(redraw, 100);
connect();
