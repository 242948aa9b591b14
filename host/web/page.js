// The page side of the browser frontend, run before the program starts: the canvas that shows the
// machine's display (at the window's size rule, in pixels the program converts by the window's
// scaling, every source pixel an even block of device pixels), the queue of key and pointer
// events the program takes at its polling points, the status line, the adapter control and the
// end of a run. State for tests is on the canvas's data- attributes.
var HalvoPage = (function () {
  'use strict';

  var canvas = document.getElementById('display');
  var area = document.getElementById('screen');
  var statusLine = document.getElementById('status');
  var message = document.getElementById('message');
  var report = document.getElementById('report');
  var adapterControl = document.getElementById('adapter');
  var againButton = document.getElementById('again');
  var context = canvas.getContext('2d', { alpha: false });

  var running = false;
  var events = [];            // [kind, numbers...] in arrival order
  var skipMotion = true;      // the first report after the pointer comes in is no motion
  var keyBuffer = 0, keyBufferSize = 0;
  var width = 0, height = 0;  // the picture's pixels
  // The picture the canvas shows, in the program's memory: its colour indices and the colours of
  // its attributes (R, G, B, 255 each).
  var indicesAt = 0, coloursAt = 0;
  // The shown canvas's backing store is the displayed size in device pixels, which the program
  // converts the picture into (host/web/canvas.hpp): its pixels are in the program's memory, put
  // from a view of them that is made again when that memory grows (the old view is then empty).
  var deviceWidth = 0, deviceHeight = 0;
  var laidOut = false;  // the program has asked for the first layout: later ones tell it the size
  var image = null, imageAt = 0;
  var draws = 0;
  // The two pictures a two-colour mode shows in turn, as the canvas showed each (ImageBitmaps,
  // by 1 and 2), of the pair with version `pairVersion`: each later turn is one drawImage of the
  // kept picture instead of putting the pixels that changed, which are most of the ring.
  var pair = {}, pairVersion = -1, pairDraws = 0;
  function dropPair() {
    Object.keys(pair).forEach(function (which) { pair[which].close(); });
    pair = {};
    pairVersion = -1;
  }
  var refusedSetting = '';  // the address setting the program refused, left out of the next one
  var kSettings = ['adapter', 'rows', 'memory', 'mouse', 'pace'];  // as host/web/address.hpp names them
  // What ends the run and what goes on from a wait, said once, in the status line, for the
  // pointers the device has: a mouse (or touchpad), a touch screen, or both.
  var hasMouse = window.matchMedia('(any-pointer: fine)').matches;
  var hasTouch = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  var kRunning = !hasTouch
      ? 'Any key, moving the mouse into another 8\u00d78 cell of the picture or a click ends the animation.'
      : hasMouse
      ? 'Any key, moving the mouse into another 8\u00d78 cell of the picture, a click, a tap or a ' +
        'drag ends the animation.'
      : 'A tap on the picture, or a drag across it, ends the animation.';
  var kWaiting = hasTouch ? 'Halvo is waiting: tap the picture or press a key to go on.'
                          : 'Halvo is waiting: press a key to go on.';
  var waitingForKey = false;

  function setState(name, value) { canvas.dataset[name] = String(value); }

  // The picture's size in device pixels, by the window's rule (host/web/page_layout.hpp): whole
  // multiples of 640 x 480 where one of 2 or more fits, else the largest sharp 4:3 frame. The
  // shown canvas's backing store is that size, its CSS size the same in CSS pixels, so the
  // browser shows it one to one, centred in the area on whole device pixels (where it would fall
  // between them, the browser would resample it). Returns whether the size changed (the canvas
  // is then cleared, for the program to convert the picture again).
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var size = Module._halvo_picture_size(Math.floor(area.clientWidth * ratio),
                                          Math.floor(area.clientHeight * ratio));
    var shownWidth = Math.max(1, Math.floor(size / 65536)), shownHeight = Math.max(1, size % 65536);
    var box = area.getBoundingClientRect();
    var left = Math.round(box.left * ratio + (area.clientWidth * ratio - shownWidth) / 2);
    var top = Math.round(box.top * ratio + (area.clientHeight * ratio - shownHeight) / 2);
    canvas.style.left = (left / ratio - box.left) + 'px';
    canvas.style.top = (top / ratio - box.top) + 'px';
    canvas.style.width = shownWidth / ratio + 'px';
    canvas.style.height = shownHeight / ratio + 'px';
    if (shownWidth === deviceWidth && shownHeight === deviceHeight) return false;
    dropPair();
    deviceWidth = canvas.width = shownWidth;
    deviceHeight = canvas.height = shownHeight;
    return true;
  }
  function relayout() {
    if (laidOut && layout()) Module._halvo_canvas_size(deviceWidth, deviceHeight);
  }

  function queue(event) {
    var last = events[events.length - 1];
    if (event[0] === 2 && last && last[0] === 2 && last[3] === event[3] && last[4] === event[4]) {
      last[1] += event[1];
      last[2] += event[2];
      return;
    }
    events.push(event);
  }

  // Keys go to the program while it runs, unless a control of the page has the focus. A key the
  // program takes is kept from the browser (no scrolling, no find-as-you-type).
  // Queues the keystroke of the key named `key` (a KeyboardEvent's key) with the modifiers given;
  // returns whether the program takes that key.
  function keystroke(key, shift, ctrl, alt, meta) {
    stringToUTF8(key, keyBuffer, keyBufferSize);
    var length = Module._halvo_keystroke(shift ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0, meta ? 1 : 0);
    if (length === 0) return false;
    queue([1, length, HEAPU8[keyBuffer], HEAPU8[keyBuffer + 1]]);
    return true;
  }
  window.addEventListener('keydown', function (event) {
    if (!running || event.isComposing || keyBuffer === 0) return;
    var target = event.target;
    if (target && (target.tagName === 'SELECT' || target.tagName === 'BUTTON')) return;
    if (keystroke(event.key, event.shiftKey, event.ctrlKey, event.altKey, event.metaKey))
      event.preventDefault();
  });

  canvas.addEventListener('mouseenter', function () { skipMotion = true; });
  canvas.addEventListener('mousemove', function (event) {
    if (!running) return;
    if (skipMotion) {
      skipMotion = false;
      return;
    }
    if (event.movementX === 0 && event.movementY === 0) return;
    queue([2, event.movementX, event.movementY, canvas.clientWidth, canvas.clientHeight]);
  });
  function button(event) {
    return event.button === 0 ? 0 : event.button === 2 ? 1 : event.button === 1 ? 2 : -1;
  }
  canvas.addEventListener('mousedown', function (event) {
    canvas.focus();
    if (!running || button(event) < 0) return;
    event.preventDefault();
    queue([3, button(event), 1]);
  });
  window.addEventListener('mouseup', function (event) {
    if (running && button(event) >= 0) queue([3, button(event), 0]);
  });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // Touch (and a pen): a tap, or a long touch, is a click of the left button, and a drag moves
  // the pointer by the distance the finger went, by the mouse's rules. The program samples the
  // buttons once a step and sees a click when a button seen down is up at a later sample, so
  // the press is held until the program has taken it and kTapHold after that: a tap is often
  // shorter than a step. While the program waits for a key, a tap is the Enter key, for a
  // touch screen has none.
  var kTapHold = 120;   // milliseconds
  var touches = {};     // of the fingers on the picture, by pointer id: where each was last
  var touchCount = 0;
  var pressHeld = false;  // a touch's press is queued or taken, its release not yet
  var pressTakenAt = -1;  // when the program took that press; -1 until it has
  function isTouch(event) { return event.pointerType === 'touch' || event.pointerType === 'pen'; }
  function releaseTouch() {
    if (!running || !pressHeld) return;
    if (pressTakenAt < 0 || performance.now() - pressTakenAt < kTapHold) {
      setTimeout(releaseTouch, 20);
      return;
    }
    pressHeld = false;
    queue([3, 0, 0]);
  }
  canvas.addEventListener('pointerdown', function (event) {
    if (!isTouch(event)) return;
    event.preventDefault();  // the browser makes no mouse events of it
    canvas.focus();
    if (!touches[event.pointerId]) ++touchCount;
    touches[event.pointerId] = { x: event.clientX, y: event.clientY };
    if (!running || touchCount > 1) return;
    if (waitingForKey) {
      keystroke('Enter', false, false, false, false);
      return;
    }
    pressHeld = true;
    pressTakenAt = -1;
    var press = [3, 0, 1];
    press.touch = true;
    queue(press);
  });
  canvas.addEventListener('pointermove', function (event) {
    var last = touches[event.pointerId];
    if (!isTouch(event) || !last) return;
    var dx = event.clientX - last.x, dy = event.clientY - last.y;
    last.x = event.clientX;
    last.y = event.clientY;
    if (running && (dx !== 0 || dy !== 0))
      queue([2, dx, dy, canvas.clientWidth, canvas.clientHeight]);
  });
  function touchEnded(event) {
    if (!isTouch(event) || !touches[event.pointerId]) return;
    delete touches[event.pointerId];
    if (--touchCount === 0) releaseTouch();
  }
  canvas.addEventListener('pointerup', touchEnded);
  canvas.addEventListener('pointercancel', touchEnded);
  // The area changes size with the window and with the heading (its lines wrap).
  if (typeof ResizeObserver === 'function')
    new ResizeObserver(relayout).observe(area);
  else
    window.addEventListener('resize', relayout);

  // The next address: the settings the page knows, each once, without the one refused, and the
  // adapter chosen.
  function settingsWith(adapter) {
    var given = new URLSearchParams(location.search);
    var settings = new URLSearchParams();
    kSettings.forEach(function (name) {
      var value = given.get(name);
      if (value !== null && name !== refusedSetting) settings.set(name, value);
    });
    if (adapter) settings.set('adapter', adapter);
    return settings.toString();
  }
  function restart(adapter) {
    var search = settingsWith(adapter);
    if (('?' + search) === location.search || search === location.search) location.reload();
    else location.search = search;
  }
  var asked = new URLSearchParams(location.search).get('adapter');
  if (asked !== null) {
    for (var i = 0; i < adapterControl.options.length; ++i)
      if (adapterControl.options[i].value === asked.toLowerCase()) adapterControl.selectedIndex = i;
  }
  adapterControl.addEventListener('change', function () { restart(adapterControl.value); });
  againButton.addEventListener('click', function () { restart(adapterControl.value); });

  function say(text) { statusLine.textContent = text; }

  function stop(text) {
    running = false;
    againButton.textContent = 'Run again';
    say(text);
  }

  Module.onAbort = function (what) {
    setState('state', 'failed');
    stop('Halvo stopped unexpectedly (' + what + '). Reload the page to run it again.');
  };

  return {
    // Seconds since local midnight, with the fraction of the current second.
    start: function (buffer, size) {
      keyBuffer = buffer;
      keyBufferSize = size;
      running = true;
      setState('state', 'running');
      say(kRunning);
      canvas.focus();
    },
    // Takes the oldest event into numbers (a double array in the program's memory): its kind,
    // or 0 when there is none.
    nextEvent: function (numbers) {
      var event = events.shift();
      if (!event) return 0;
      if (event.touch) pressTakenAt = performance.now();
      for (var i = 1; i < event.length; ++i) HEAPF64[(numbers >> 3) + i - 1] = event[i];
      return event[0];
    },
    eventsWaiting: function () { return events.length; },
    // Lays the canvas out for the first picture: its size in device pixels, as
    // width * 65536 + height.
    layout: function () {
      laidOut = true;
      layout();
      return deviceWidth * 65536 + deviceHeight;
    },
    // The picture the canvas shows now: where its indices and colours are, its size and mode.
    showing: function (indices, pictureWidth, pictureHeight, colours, mode) {
      indicesAt = indices;
      coloursAt = colours;
      width = pictureWidth;
      height = pictureHeight;
      setState('pictureMode', mode);
    },
    // Puts the box x, y, boxWidth x boxHeight of the canvas's pixels (pixelsWidth x pixelsHeight
    // of them at `pixels` in the program's memory) into the canvas. `which` (1 or 2; 0 none) is
    // the picture of the pair with `version` that the pixels then show whole: the first time it
    // is put and kept, then drawn from what was kept.
    paint: function (pixels, pixelsWidth, pixelsHeight, x, y, boxWidth, boxHeight, version, which) {
      if (!image || image.data.buffer !== HEAPU8.buffer || imageAt !== pixels ||
          image.width !== pixelsWidth || image.height !== pixelsHeight) {
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, 4 * pixelsWidth * pixelsHeight);
        image = new ImageData(bytes, pixelsWidth, pixelsHeight);
        imageAt = pixels;
      }
      if (which !== 0 && version === pairVersion && pair[which]) {
        context.drawImage(pair[which], 0, 0);
        setState('pairDraws', ++pairDraws);
      } else {
        context.putImageData(image, 0, 0, x, y, boxWidth, boxHeight);
        if (which !== 0 && typeof createImageBitmap === 'function') {
          if (version !== pairVersion) dropPair();
          pairVersion = version;
          // The canvas as it is now; kept only if nothing changed the pair or the size meanwhile.
          createImageBitmap(canvas).then(function (bitmap) {
            if (version === pairVersion && !pair[which] && bitmap.width === canvas.width &&
                bitmap.height === canvas.height)
              pair[which] = bitmap;
            else
              bitmap.close();
          });
        }
      }
      ++draws;
      setState('draws', draws);
      if (canvas.dataset.pictureMode !== '0' && !canvas.dataset.firstPictureMs)
        setState('firstPictureMs', performance.now().toFixed(1));
      if (!canvas.dataset.firstFrameMs) setState('firstFrameMs', performance.now().toFixed(1));
    },
    presented: function (mode, frames) {
      setState('mode', mode);
      setState('frames', frames);
    },
    ended: function (status, failure) {
      setState('exitStatus', status);
      setState('state', 'ended');
      if (failure) {
        report.textContent = failure;
        report.hidden = false;
        console.error('Halvo: ' + failure);
      }
      stop('Halvo ended with exit status ' + status + '.');
      againButton.focus();
    },
    // The program only waits for a key (a report to read, a message to acknowledge), or no longer.
    waitingForKey: function (waiting) {
      if (!running) return;
      waitingForKey = waiting;
      setState('waitingForKey', waiting ? 1 : 0);
      say(waiting ? kWaiting : kRunning);
    },
    refused: function (text, setting) {
      refusedSetting = setting;
      setState('state', 'refused');
      canvas.hidden = true;
      message.textContent = text;
      message.hidden = false;
      console.error('Halvo: ' + text);
      stop('Halvo did not start: correct the address, or choose an adapter above (it keeps the settings that were taken).');
    },
    // For tests: whether the canvas holds the program's pixels, every one.
    canvasIsProgram: function () {
      if (!image) return false;
      var shown = context.getImageData(0, 0, canvas.width, canvas.height).data;
      var program = new Uint8Array(HEAPU8.buffer, imageAt, 4 * image.width * image.height);
      if (shown.length !== program.length) return false;
      for (var i = 0; i < shown.length; ++i)
        if (shown[i] !== program[i]) return false;
      return true;
    },
    // For tests: the picture as shown, its colour indices and the colour table behind them.
    shown: function () {
      var colours = [];
      for (var i = 0; i < 256; ++i) {
        var at = coloursAt + 4 * i;
        colours.push([HEAPU8[at], HEAPU8[at + 1], HEAPU8[at + 2]]);
      }
      var indices = HEAPU8.subarray(indicesAt, indicesAt + width * height);
      return { width: width, height: height, indices: Array.from(indices), colours: colours };
    }
  };
})();
