// The page around the show: draws what the program presents, hands it the keys (the keyboard's, or
// the buttons of the on-screen pad on a touch screen), plays its sound, and runs a key script instead
// when the address asks for one (?keys=N%20@1500%20Esc). While the page is hidden the show stands
// still: its clock, its sound and its keys wait, and it goes on where it stood when shown again.
'use strict';

const status = document.getElementById('status');
const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const pad = document.getElementById('pad');
const result = document.getElementById('result');

// What a test or a curious visitor can read from the console.
const virdanixStats = {
  framesDrawn: 0, firstFrameMs: null, frame: 0, picture: null, target: null,
  soundFrames: 0, loudFrames: 0, soundQueuedMost: 0, ended: false, returnCode: null, scripted: null,
  asks: '', keysGiven: [], frameLines: null, padShown: false, inspectorRows: 0, scriptProgress: null,
};

function say(text, problem = false) {
  status.textContent = text;
  status.classList.toggle('problem', problem);
}

// --- The clock the show runs by: the page's, less the time it spent hidden.
let hiddenAt = document.hidden ? performance.now() : null;
let hiddenFor = 0;

function clock() {
  return (hiddenAt === null ? performance.now() : hiddenAt) - hiddenFor;
}

document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    hiddenAt = performance.now();
    releaseKeys();
    if (audio) audio.suspend();
  } else if (hiddenAt !== null) {
    hiddenFor += performance.now() - hiddenAt;
    hiddenAt = null;
    if (audio && soundWanted) audio.resume();
  }
});

// --- Picture: whole-number enlargement without smoothing, then smoothed to the 4:3 rectangle. The
// program hands over each new frame; the newest is drawn once, at the browser's next paint, and nothing
// is drawn while no new frame comes.
const source = document.createElement('canvas');
const sourceContext = source.getContext('2d');
const sharp = document.createElement('canvas');
const sharpContext = sharp.getContext('2d');
// Opaque: the page behind it need not be blended in.
const screenContext = canvas.getContext('2d', { alpha: false });

// Sized to the canvas's place on the page, in device pixels; a new size clears it.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  return canvas;
}

// The frame to draw: its pixels where they lie in the program's memory (made anew only when that
// memory or the picture's size changes), and where it goes.
let picture = null;
let frameShown = 0;
let factors = [1, 1];
let target = [0, 0, 0, 0];
let paintAsked = false;
// The canvas size and target that the black bars around the picture were drawn for.
let barsWidth = 0;
let barsHeight = 0;
let barsTarget = null;

function present(frame, memory, address, width, height, factorX, factorY, x, y, targetWidth, targetHeight) {
  if (!picture || picture.data.buffer !== memory || picture.data.byteOffset !== address || picture.width !== width ||
      picture.height !== height) {
    picture = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
    virdanixStats.picture = [width, height];
  }
  frameShown = frame;
  if (factors[0] !== factorX || factors[1] !== factorY) factors = [factorX, factorY];
  if (target[0] !== x || target[1] !== y || target[2] !== targetWidth || target[3] !== targetHeight) {
    target = virdanixStats.target = [x, y, targetWidth, targetHeight];
  }
  if (!paintAsked) {
    paintAsked = true;
    requestAnimationFrame(paint);
  }
}

function paint() {
  if (!paintAsked) return;
  paintAsked = false;
  const width = picture.width;
  const height = picture.height;
  if (source.width !== width || source.height !== height) {
    source.width = width;
    source.height = height;
  }
  sourceContext.putImageData(picture, 0, 0);
  let enlarged = source;
  if (factors[0] !== 1 || factors[1] !== 1) {
    if (sharp.width !== width * factors[0] || sharp.height !== height * factors[1]) {
      sharp.width = width * factors[0];
      sharp.height = height * factors[1];
    }
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(source, 0, 0, sharp.width, sharp.height);
    enlarged = sharp;
  }
  if (canvas.width !== barsWidth || canvas.height !== barsHeight || target !== barsTarget) {
    [barsWidth, barsHeight, barsTarget] = [canvas.width, canvas.height, target];
    screenContext.fillStyle = '#000';
    screenContext.fillRect(0, 0, canvas.width, canvas.height);
  }
  screenContext.imageSmoothingEnabled = true;
  screenContext.imageSmoothingQuality = 'high';
  screenContext.drawImage(enlarged, target[0], target[1], target[2], target[3]);
  virdanixStats.framesDrawn++;
  virdanixStats.frame = frameShown;
  if (virdanixStats.firstFrameMs === null) virdanixStats.firstFrameMs = performance.now();
}

// --- Keys: the PC is given presses and releases by name. Letters and digits of the keyboard go by
// their label, the rest by their place.
const keysByPlace = {
  Escape: 'Esc', Enter: 'Enter', NumpadEnter: 'Enter', Space: 'Space', Backspace: 'Backspace', Tab: 'Tab',
};
const keyQueue = [];
const keysDown = new Set();
let running = false;

function keyName(event) {
  if (event.key && event.key.length === 1 && /[0-9a-z]/i.test(event.key)) return event.key.toUpperCase();
  const digit = /^Digit([0-9])$/.exec(event.code);
  if (digit) return digit[1];
  return keysByPlace[event.code] || null;
}

function press(name, down) {
  if (!running) {
    if (down && name === 'Enter' && virdanixStats.ended) startShow();
    return;
  }
  if (!down && !keysDown.has(name)) return;
  if (down) keysDown.add(name);
  else keysDown.delete(name);
  // Y is the answer that wants the music.
  if (down && name === 'Y') startSound();
  if (audio && audio.state === 'suspended' && soundWanted) audio.resume();
  keyQueue.push({ name, down });
}

// A key held while the page loses the keyboard (another tab, another window) is never let go by
// the keyboard: it is let go here, so that the PC does not keep it down.
function releaseKeys() {
  for (const name of [...keysDown]) press(name, false);
}
window.addEventListener('blur', releaseKeys);

function onKey(event) {
  const down = event.type === 'keydown';
  if (down) useKeyboard();
  if (event.code === 'F11') {
    event.preventDefault();
    if (down && !event.repeat) toggleFullscreen();
    return;
  }
  if (event.code === 'Tab') {
    event.preventDefault();
    if (down && !event.repeat) toggleInspector();
    return;
  }
  const name = keyName(event);
  if (!name) return;
  event.preventDefault();
  press(name, down);
}
window.addEventListener('keydown', onKey);
window.addEventListener('keyup', onKey);

// --- The on-screen pad: on a touch screen, buttons for the keys the show asks for at the moment
// (the host reads them off the screen), pressed and released with the finger.
const padKeys = document.getElementById('pad-keys');
const keyLabels = { Esc: 'Esc', Enter: 'Enter' };
const keyTitles = {
  Y: 'Y: yes, the show with its music', N: 'N: no, the show without sound', Esc: 'Escape: end the show',
  Enter: 'Enter: start the show again',
};

function useTouch() {
  if (virdanixStats.padShown) return;
  virdanixStats.padShown = true;
  pad.hidden = false;
  document.body.classList.add('touch');
}

function useKeyboard() {
  if (!virdanixStats.padShown) return;
  virdanixStats.padShown = false;
  pad.hidden = true;
  document.body.classList.remove('touch');
}

if (window.matchMedia && matchMedia('(pointer: coarse)').matches) useTouch();
window.addEventListener('touchstart', useTouch, { passive: true, capture: true });

function showPadKeys(names) {
  padKeys.replaceChildren(...names.map((name) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    button.textContent = keyLabels[name] || name;
    button.title = keyTitles[name] || name;
    button.dataset.key = name;
    return button;
  }));
  padKeys.classList.toggle('digits', names.length > 3);
}

function asks(keys) {
  virdanixStats.asks = keys;
  if (!running) return;
  showPadKeys(keys ? keys.split(' ') : []);
  if (keys === '1 2 3 4 5 6') say('Pick the card\'s port: any of 1 to 6 plays the music.');
  else if (keys === 'Esc') say(soundWanted && audio && audio.state !== 'running' ? tapForSound : 'Esc ends the show.');
}

function padKey(event) {
  return event.target.closest && event.target.closest('button.key');
}

// The key each finger holds, by its pointer: the show may ask for other keys as soon as it has read
// a press, and the button is then replaced under the finger, so the release is looked for anywhere.
const padHeld = new Map();

pad.addEventListener('pointerdown', (event) => {
  const button = padKey(event);
  if (!button) return;
  event.preventDefault();
  button.classList.add('down');
  padHeld.set(event.pointerId, { name: button.dataset.key, button });
  press(button.dataset.key, true);
});
for (const type of ['pointerup', 'pointercancel']) {
  window.addEventListener(type, (event) => {
    const held = padHeld.get(event.pointerId);
    if (!held) return;
    padHeld.delete(event.pointerId);
    held.button.classList.remove('down');
    press(held.name, false);
  });
}
pad.addEventListener('contextmenu', (event) => event.preventDefault());

// --- Full screen: the picture with the pad, turned to landscape where the browser allows it.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().then(() => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }, () => say('This browser refused full screen.'));
  } else {
    say('This browser has no full screen for a page.');
  }
}
for (const id of ['fullscreen', 'pad-fullscreen']) {
  document.getElementById(id).addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullscreen();
  });
}

// --- The inspector: the machine at work, drawn by the program at a whole scale on a canvas beside the
// picture (below it upright), its text rows also in the page for reading. Tab, the button below the
// picture or the pad's button opens and closes it; ?inspector opens the page with it.
const inspectorCanvas = document.getElementById('inspector');
const inspectorText = document.getElementById('inspector-text');
let inspectorOpen = new URLSearchParams(location.search).has('inspector');

function showInspector() {
  inspectorCanvas.hidden = !inspectorOpen;
  stage.classList.toggle('inspecting', inspectorOpen);
  for (const id of ['inspector-button', 'pad-inspector']) {
    document.getElementById(id).setAttribute('aria-pressed', inspectorOpen ? 'true' : 'false');
  }
}

function toggleInspector() {
  inspectorOpen = !inspectorOpen;
  showInspector();
}
for (const id of ['inspector-button', 'pad-inspector']) {
  document.getElementById(id).addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleInspector();
  });
}
showInspector();

// The program makes a panel only for a paint to come: none while the last one waits for its paint.
function inspectorDue() {
  return !panelPaintAsked;
}

// The panel's place in device pixels, 0 x 0 while it is closed: the program draws it at that size. Kept as
// layout leaves it, so that the program's asking at every frame costs no layout.
let inspectorSize = { width: 0, height: 0 };
const inspectorSizes = new ResizeObserver((entries) => {
  const entry = entries[entries.length - 1];
  const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const ratio = window.devicePixelRatio || 1;
  inspectorSize = box ? { width: box.inlineSize, height: box.blockSize }
    : { width: Math.round(entry.contentRect.width * ratio), height: Math.round(entry.contentRect.height * ratio) };
});
try {
  inspectorSizes.observe(inspectorCanvas, { box: 'device-pixel-content-box' });
} catch (error) {  // a browser without that box: the CSS box, in device pixels as rounded here
  inspectorSizes.observe(inspectorCanvas);
}

function inspectorShown() {
  return inspectorOpen ? inspectorSize : { width: 0, height: 0 };
}

// The panel where it lies in the program's memory (made anew only when that memory or the panel's size
// changes); the rectangles that changed since the last paint are put at the next one.
let panel = null;
let panelChanged = [];
let panelPaintAsked = false;

function inspector(memory, address, width, height, changed, text) {
  if (!panel || panel.data.buffer !== memory || panel.data.byteOffset !== address || panel.width !== width ||
      panel.height !== height) {
    panel = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
  }
  for (let i = 0; i < changed.length; i += 4) joinChanged(changed[i], changed[i + 1], changed[i + 2], changed[i + 3]);
  if (panelChanged.length > 0 && !panelPaintAsked) {
    panelPaintAsked = true;
    requestAnimationFrame(paintInspector);
  }
  if (text !== null) inspectorText.textContent = text;
}

// A putImageData costs a browser about what a few thousand pixels more do: a changed rectangle is joined
// to the last one where the rectangle around both adds fewer.
const pixelsACallCosts = 4096;

function joinChanged(x, y, width, height) {
  const last = panelChanged[panelChanged.length - 1];
  if (last) {
    const left = Math.min(last[0], x);
    const top = Math.min(last[1], y);
    const right = Math.max(last[0] + last[2], x + width);
    const bottom = Math.max(last[1] + last[3], y + height);
    if ((right - left) * (bottom - top) <= last[2] * last[3] + width * height + pixelsACallCosts) {
      panelChanged[panelChanged.length - 1] = [left, top, right - left, bottom - top];
      return;
    }
  }
  panelChanged.push([x, y, width, height]);
}

function paintInspector() {
  panelPaintAsked = false;
  if (panel.data.length === 0) return;  // the memory grew since: put at the next call, from the new place
  const { width, height } = panel;
  if (inspectorCanvas.width !== width || inspectorCanvas.height !== height) {
    inspectorCanvas.width = width;
    inspectorCanvas.height = height;
    panelChanged = [[0, 0, width, height]];
  }
  // Opaque, as the picture's: the page behind it need not be blended in.
  const context = inspectorCanvas.getContext('2d', { alpha: false });
  for (const [x, y, w, h] of panelChanged) {
    context.putImageData(panel, 0, 0, x, y, w, h);
    virdanixStats.inspectorRows += h;
  }
  panelChanged = [];
}

// --- Sound: the card's frames queued back to back ahead of the speakers, in a context at the card's
// own rate where the browser allows one, so that nothing is resampled chunk by chunk. A browser may
// keep it suspended until a tap: a tap on the picture is one.
const tapForSound = 'Tap the picture to start the sound (Esc ends the show).';
let audio = null;
let audioRate = 0;
let soundWanted = false;
let nextPlay = 0;

function startSound() {
  if (!window.AudioContext) {
    say('This browser has no Web Audio: the show runs silent.', true);
    return;
  }
  soundWanted = true;
  if (audio && audio.state === 'suspended') audio.resume();
}

canvas.addEventListener('click', () => {
  if (!audio || !soundWanted || audio.state !== 'suspended') return;
  audio.resume().then(() => say('Esc ends the show.'),
    () => say('This browser will not play the sound here: the show runs silent.', true));
});

function openAudio(rate) {
  if (audio) audio.close();
  audioRate = rate;
  try {
    audio = new AudioContext({ sampleRate: rate });
  } catch (error) {  // a rate this browser does not take: it resamples the buffers instead
    audio = new AudioContext();
  }
  nextPlay = 0;
  if (document.hidden) audio.suspend();
  audio.addEventListener('statechange', () => {
    if (virdanixStats.asks === 'Esc' && running) asks('Esc');
  });
}

function soundAhead(rate) {
  if (!soundWanted) return -1;
  if (audioRate !== rate) openAudio(rate);
  if (audio.state !== 'running') return -1;
  const now = audio.currentTime;
  if (nextPlay < now + 0.01) nextPlay = now + 0.02;  // ran dry: start anew
  return nextPlay - now;
}

function play(samples, count, rate) {
  const buffer = audio.createBuffer(2, count, rate);
  const left = buffer.getChannelData(0);
  const right = buffer.getChannelData(1);
  let loud = 0;
  for (let i = 0; i < count; i++) {
    left[i] = samples[2 * i] / 32768;
    right[i] = samples[2 * i + 1] / 32768;
    if (samples[2 * i] !== 0 || samples[2 * i + 1] !== 0) loud++;
  }
  const node = audio.createBufferSource();
  node.buffer = buffer;
  node.connect(audio.destination);
  node.start(nextPlay);
  nextPlay += count / rate;
  virdanixStats.soundFrames += count;
  virdanixStats.loudFrames += loud;
  virdanixStats.soundQueuedMost = Math.max(virdanixStats.soundQueuedMost, nextPlay - audio.currentTime);
}

const virdanixPage = {
  clock, fitCanvas, present, takeKey: () => keyQueue.shift() || null, soundAhead, play, asks,
  keyGiven: (name, down, frame) => virdanixStats.keysGiven.push([name, down, frame]),
  frameLine: (line) => virdanixStats.frameLines.push(line), inspectorDue,
  inspectorShown, inspector, scriptProgress,
};

// --- Running it. ?frames also lists the line of frames.tsv of each frame the live show draws.
const address = new URLSearchParams(window.location.search);

function startShow() {
  running = true;
  virdanixStats.ended = false;
  keyQueue.length = 0;
  keysDown.clear();
  virdanixStats.keysGiven = [];
  if (address.has('frames')) virdanixStats.frameLines = [];
  say('Answer the question on the screen: Y for the show with sound, N without.');
  showPadKeys([]);
  Module.ccall('virdanix_show', 'number', ['number'], [address.has('frames') ? 1 : 0], { async: true }).then((code) => {
    paint();  // the end screen, before the page says the show has ended
    running = false;
    virdanixStats.ended = true;
    virdanixStats.returnCode = code;
    showPadKeys(['Enter']);
    say('The show has ended. Press Enter to start it again.');
  }, (error) => {
    running = false;
    say('The show stopped: ' + error, true);
  });
}

// A script is quoted back cut short: a status line, not a copy of what may be pages long.
function quoted(script) {
  return script.length <= 60 ? script : script.slice(0, 60) + '…';
}

// A long script runs in slices; between two, the page says how far it has come and takes its turn.
// The turn is a message the page sends itself: it comes after the events and the paint that wait,
// and a hidden tab does not hold it back for seconds as it holds timers.
const turns = new MessageChannel();
let turnTaken = null;
turns.port1.onmessage = () => turnTaken();
let scriptShown = '';

function scriptProgress(frame, lastFrame) {
  virdanixStats.scriptProgress = [frame, lastFrame];
  say(`Running the key script "${scriptShown}" in virtual time: frame ${frame} of at most ${lastFrame} ` +
      `(${Math.floor(frame * 100 / lastFrame)} %)…`);
  return new Promise((resolve) => {
    turnTaken = resolve;
    turns.port2.postMessage(null);
  });
}

function runScript(script) {
  // A NUL would cut the script where the program reads it; other control characters are no key.
  if (/[\u0000-\u0008\u000e-\u001f\u007f]/.test(script)) {
    say(`The key script "${quoted(script.replace(/[\u0000-\u001f\u007f]/g, '?'))}" holds a control character; ` +
        'keys are names such as N, Y, 2 and Esc, with @N or +N between them.', true);
    return;
  }
  scriptShown = quoted(script);
  say('Running the key script in virtual time…');
  const started = performance.now();
  Module.ccall('virdanix_scripted', 'string', ['string'], [script], { async: true }).then((text) => {
    const milliseconds = performance.now() - started;
    const frames = text.split('\n').filter((line) => /^[0-9]+\t/.test(line)).length;
    virdanixStats.scripted = { text, milliseconds, frames };
    result.textContent = text;
    result.hidden = false;
    console.log(text);
    const problems = text.split('\n').filter((line) => line.startsWith('virdanix: '));
    if (problems.length > 0) say(`Key script "${scriptShown}": ${problems.join(' ')}`, true);
    else say(`Key script "${scriptShown}": ${frames} frames in ${(milliseconds / 1000).toFixed(2)} s.`);
  }, (error) => say('The key script stopped: ' + error, true));
}

// The one-file page carries the program inside it, base64 in a script element of its own, since a
// page opened from a file may fetch nothing.
const packedProgram = document.getElementById('virdanix-wasm');

function instantiatePacked(imports, done) {
  const text = atob(packedProgram.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  WebAssembly.instantiate(bytes, imports).then((made) => done(made.instance, made.module),
    (error) => say('The show could not start: ' + error, true));
  return {};
}

var Module = {
  noInitialRun: true,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => say(obstacle() || 'The show stopped: ' + what, true),
  onRuntimeInitialized: () => {
    const script = address.get('keys');
    if (script !== null) runScript(script);
    else startShow();
  },
};
if (packedProgram) Module.instantiateWasm = instantiatePacked;

// Why the show cannot start here, before it tries.
function obstacle() {
  if (typeof WebAssembly !== 'object') return 'This browser cannot run WebAssembly, which the show needs.';
  if (window.location.protocol === 'file:' && !packedProgram) {
    // This folder may be a build's, with the one-file page beside it, or a copy anywhere.
    return 'Browsers do not load the show from a file: put this folder on a web server (python3 -m http.server, ' +
      'run in it, is one) and open its address; or open the show in one file, virdanix.html, which a build ' +
      'makes beside this folder.';
  }
  return null;
}
if (obstacle()) say(obstacle(), true);
