// The page around the show: draws what the program presents, hands it the keys, plays its sound,
// and runs a key script instead when the address asks for one (?keys=N%20@1500%20Esc).
'use strict';

const status = document.getElementById('status');
const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const result = document.getElementById('result');

// What a test or a curious visitor can read from the console.
const virdanixStats = {
  framesDrawn: 0, firstFrameMs: null, picture: null, target: null,
  soundFrames: 0, loudFrames: 0, ended: false, returnCode: null, scripted: null,
};

function say(text, problem = false) {
  status.textContent = text;
  status.classList.toggle('problem', problem);
}

// --- Picture: whole-number enlargement without smoothing, then smoothed to the 4:3 rectangle.
const source = document.createElement('canvas');
const sharp = document.createElement('canvas');
const screenContext = canvas.getContext('2d');

function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  return [width, height];
}

function present(rgba, width, height, factorX, factorY, x, y, targetWidth, targetHeight) {
  if (source.width !== width || source.height !== height) {
    source.width = width;
    source.height = height;
  }
  source.getContext('2d').putImageData(
    new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height), 0, 0);
  if (sharp.width !== width * factorX || sharp.height !== height * factorY) {
    sharp.width = width * factorX;
    sharp.height = height * factorY;
  }
  const sharpContext = sharp.getContext('2d');
  sharpContext.imageSmoothingEnabled = false;
  sharpContext.drawImage(source, 0, 0, sharp.width, sharp.height);
  screenContext.fillStyle = '#000';
  screenContext.fillRect(0, 0, canvas.width, canvas.height);
  screenContext.imageSmoothingEnabled = true;
  screenContext.imageSmoothingQuality = 'high';
  screenContext.drawImage(sharp, x, y, targetWidth, targetHeight);
  virdanixStats.framesDrawn++;
  if (virdanixStats.firstFrameMs === null) virdanixStats.firstFrameMs = performance.now();
  virdanixStats.picture = [width, height];
  virdanixStats.target = [x, y, targetWidth, targetHeight];
}

// --- Keys: letters and digits by their label, the rest by their place.
const keysByPlace = {
  Escape: 'Esc', Enter: 'Enter', NumpadEnter: 'Enter', Space: 'Space', Backspace: 'Backspace', Tab: 'Tab',
};
const keyQueue = [];

function keyName(event) {
  if (event.key && event.key.length === 1 && /[0-9a-z]/i.test(event.key)) return event.key.toUpperCase();
  const digit = /^Digit([0-9])$/.exec(event.code);
  if (digit) return digit[1];
  return keysByPlace[event.code] || null;
}

let running = false;

function onKey(event) {
  const down = event.type === 'keydown';
  if (event.code === 'F11') {
    event.preventDefault();
    if (down && !event.repeat) toggleFullscreen();
    return;
  }
  const name = keyName(event);
  if (!name) return;
  event.preventDefault();
  if (!running) {
    if (down && name === 'Enter' && virdanixStats.ended) startShow();
    return;
  }
  // A key press is what lets a page start its sound: Y is the answer that wants it.
  if (down && name === 'Y') startSound();
  if (down && (name === 'Y' || name === 'N') && status.dataset.asking) {
    delete status.dataset.asking;
    say('Esc ends the show.');
  }
  if (audio && audio.state === 'suspended') audio.resume();
  keyQueue.push({ name, down });
}
window.addEventListener('keydown', onKey);
window.addEventListener('keyup', onKey);

// --- Full screen.
function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => say('This browser refused full screen.'));
}
document.getElementById('fullscreen').addEventListener('click', (event) => {
  event.currentTarget.blur();
  toggleFullscreen();
});

// --- Sound: the card's frames queued back to back ahead of the speakers, in a context at the card's
// own rate where the browser allows one, so that nothing is resampled chunk by chunk.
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

function openAudio(rate) {
  if (audio) audio.close();
  audioRate = rate;
  try {
    audio = new AudioContext({ sampleRate: rate });
  } catch (error) {  // a rate this browser does not take: it resamples the buffers instead
    audio = new AudioContext();
  }
  nextPlay = 0;
}

function soundAhead(rate) {
  if (!soundWanted) return -1;
  if (audioRate !== rate) openAudio(rate);
  if (audio.state !== 'running') return -1;
  const now = audio.currentTime;
  if (nextPlay < now + 0.01) nextPlay = now + 0.02;  // ran dry (a page in the background): start anew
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
}

const virdanixPage = { canvasSize: fitCanvas, present, takeKey: () => keyQueue.shift() || null, soundAhead, play };

// --- Running it.
function startShow() {
  running = true;
  virdanixStats.ended = false;
  keyQueue.length = 0;
  say('Answer the question on the screen: Y for the show with sound, N without.');
  status.dataset.asking = 'yes';
  Module.ccall('virdanix_show', 'number', [], [], { async: true }).then((code) => {
    running = false;
    virdanixStats.ended = true;
    virdanixStats.returnCode = code;
    say('The show has ended. Press Enter to start it again.');
  }, (error) => {
    running = false;
    say('The show stopped: ' + error, true);
  });
}

function runScript(script) {
  say('Running the key script in virtual time…');
  const started = performance.now();
  const text = Module.ccall('virdanix_scripted', 'string', ['string'], [script]);
  const milliseconds = performance.now() - started;
  const frames = text.split('\n').filter((line) => /^[0-9]+\t/.test(line)).length;
  virdanixStats.scripted = { text, milliseconds, frames };
  result.textContent = text;
  result.hidden = false;
  console.log(text);
  say(`Key script "${script}": ${frames} frames in ${(milliseconds / 1000).toFixed(2)} s.`);
}

var Module = {
  noInitialRun: true,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => say(obstacle() || 'The show stopped: ' + what, true),
  onRuntimeInitialized: () => {
    const script = new URLSearchParams(window.location.search).get('keys');
    if (script !== null) runScript(script);
    else startShow();
  },
};

// Why the show cannot start here, before it tries.
function obstacle() {
  if (typeof WebAssembly !== 'object') return 'This browser cannot run WebAssembly, which the show needs.';
  if (window.location.protocol === 'file:') {
    return 'Browsers do not load the show from a file: serve this folder (scripts/web.sh --serve) and open its address.';
  }
  return null;
}
if (obstacle()) say(obstacle(), true);
