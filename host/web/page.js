// The page side of the browser frontend, run before the program starts: the canvas that shows the
// machine's display (indices through a 256-colour table, at the window's size rule, every source
// pixel an even block of device pixels), the queue of key and pointer events the program takes at
// its polling points, the status line, the adapter control and the end of a run. State for tests
// is on the canvas's data- attributes.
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
  var indices = new Uint8Array(0);
  var lookup = new Uint32Array(256);  // RGBA of each index, as the canvas stores it
  var painted = new Uint32Array(256); // the table the canvas was last painted with
  var wholePicture = true;            // the indices changed: paint every pixel
  var boxes = new Int32Array(256 * 4);  // where each index occurs: left, top, right, bottom
  // The shown canvas's backing store is the displayed size in device pixels, converted here from
  // the indices by the window's rule: each source pixel a uniform block of device pixels, and where
  // a block edge falls inside a device pixel, that one pixel blends the two source pixels by how
  // much of it each covers. So every source row and column covers the same number of device
  // pixels, to within that one blended pixel, at any size and devicePixelRatio.
  var deviceWidth = 0, deviceHeight = 0;
  var columns = null, rows = null;      // axisMap of each direction
  var image = null, imageWords = null;  // at the device size
  // Per device pixel its key: below 256 the attribute it shows alone, else a mix, of which a
  // picture has few (only where attributes meet). Mixes are made across first, per source row and
  // device column, of two attributes (`across` holds attribute, attribute, share for each), then
  // down, per device pixel, of two of those keys (`down`: key, key, share). A palette step
  // recomputes the mixes' colours and writes each pixel of the box it changed from its key's.
  var keys = new Int32Array(0);
  var keysStale = true;  // new indices or a new size: the keys are made again at the next paint
  var across = [], down = [];
  var keyColours = new Uint32Array(256);
  var draws = 0;
  var refusedSetting = '';  // the address setting the program refused, left out of the next one
  var kSettings = ['adapter', 'rows', 'memory', 'mouse'];  // as host/web/address.hpp names them
  var kRunning = 'Any key, moving the mouse into another 8\u00d78 cell of the picture or a click ' +
                 'ends the animation.';
  var kWaiting = 'Halvo is waiting: press a key to go on.';

  // The box round each index's pixels (right < 0: the index is not in the picture).
  function findBoxes() {
    for (var index = 0; index < 256; ++index) {
      boxes[4 * index] = width;
      boxes[4 * index + 1] = height;
      boxes[4 * index + 2] = boxes[4 * index + 3] = -1;
    }
    for (var y = 0, i = 0; y < height; ++y) {
      for (var x = 0; x < width; ++x, ++i) {
        var at = 4 * indices[i];
        if (x < boxes[at]) boxes[at] = x;
        if (x > boxes[at + 2]) boxes[at + 2] = x;
        if (boxes[at + 1] > y) boxes[at + 1] = y;
        boxes[at + 3] = y;
      }
    }
  }

  function setState(name, value) { canvas.dataset[name] = String(value); }

  // One direction of the picture: `count` source pixels shown in `size` device pixels. Per device
  // pixel, the source pixel it starts in (from) and the share of 256 of the next one in it (next);
  // per source pixel, the first and last device pixels that read it (last < first: none does,
  // as shrinking leaves some out). Shrinking, a device pixel shows the source pixel at its centre.
  function axisMap(count, size) {
    var from = new Int32Array(size), next = new Uint16Array(size);
    var first = new Int32Array(count).fill(size), last = new Int32Array(count).fill(-1);
    for (var d = 0; d < size; ++d) {
      var at, share = 0;
      if (size >= count) {
        at = Math.floor(d * count / size);
        // Of the device pixel, in 1/count: what lies past the end of source pixel `at`.
        var over = (d + 1) * count - (at + 1) * size;
        if (over > 0) share = Math.round(256 * over / count);
        if (share === 256) {
          ++at;
          share = 0;
        }
      } else {
        at = Math.floor((2 * d + 1) * count / (2 * size));
      }
      from[d] = at;
      next[d] = share;
      first[at] = Math.min(first[at], d);
      last[at] = d;
      if (share > 0) {
        first[at + 1] = Math.min(first[at + 1], d);
        last[at + 1] = d;
      }
    }
    return { from: from, next: next, first: first, last: last };
  }

  // The device pixels a..b that read any of source pixels left..right, as [a, b] (b < a: none).
  function reading(map, left, right) {
    var a = Infinity, b = -1;
    for (var i = left; i <= right; ++i) {
      if (map.last[i] < map.first[i]) continue;
      a = Math.min(a, map.first[i]);
      b = Math.max(b, map.last[i]);
    }
    return [a, b];
  }

  // Two colours (as the canvas stores them) mixed, `share` of 256 of the second.
  function mix(one, other, share) {
    var keep = 256 - share;
    var redBlue = ((one & 0xff00ff) * keep + (other & 0xff00ff) * share + 0x800080) >>> 8;
    var green = ((one & 0xff00) * keep + (other & 0xff00) * share + 0x8000) >>> 8;
    return (0xff000000 | (redBlue & 0xff00ff) | (green & 0xff00)) >>> 0;
  }

  // The keys of every device pixel, from the indices and the two directions' maps.
  function makeKeys() {
    var known = new Map(), acrossKeys = new Int32Array(height * deviceWidth);
    var from = columns.from, next = columns.next, size = deviceWidth;
    across = [];
    for (var row = 0, i = 0; row < height; ++row) {
      var base = row * width;
      for (var x = 0; x < size; ++x, ++i) {
        var a = indices[base + from[x]], share = next[x];
        var b = share ? indices[base + from[x] + 1] : a;
        if (a === b) {
          acrossKeys[i] = a;
          continue;
        }
        var packed = (a * 256 + b) * 512 + share, key = known.get(packed);
        if (key === undefined) {
          key = 256 + across.length / 3;
          known.set(packed, key);
          across.push(a, b, share);
        }
        acrossKeys[i] = key;
      }
    }
    var firstDown = 256 + across.length / 3;
    known = new Map();
    down = [];
    keys = new Int32Array(deviceWidth * deviceHeight);
    for (var y = 0; y < deviceHeight; ++y) {
      var upper = rows.from[y] * size, rowShare = rows.next[y], at = y * size;
      if (rowShare === 0) {
        keys.set(acrossKeys.subarray(upper, upper + size), at);
        continue;
      }
      for (var column = 0; column < size; ++column) {
        var one = acrossKeys[upper + column], other = acrossKeys[upper + size + column];
        if (one === other) {
          keys[at + column] = one;
          continue;
        }
        var both = (one * 4194304 + other) * 512 + rowShare, mixed = known.get(both);
        if (mixed === undefined) {
          mixed = firstDown + down.length / 3;
          known.set(both, mixed);
          down.push(one, other, rowShare);
        }
        keys[at + column] = mixed;
      }
    }
    keyColours = new Uint32Array(firstDown + down.length / 3);
    keysStale = false;
  }

  // Each key's colour from the colour table.
  function colourKeys() {
    keyColours.set(lookup);
    var key = 256, m;
    for (m = 0; m < across.length; m += 3, ++key)
      keyColours[key] = mix(lookup[across[m]], lookup[across[m + 1]], across[m + 2]);
    for (m = 0; m < down.length; m += 3, ++key)
      keyColours[key] = mix(keyColours[down[m]], keyColours[down[m + 1]], down[m + 2]);
  }

  // Converts source pixels left..right x top..bottom (inclusive) into the canvas: the device
  // pixels that read them.
  function convert(left, top, right, bottom) {
    if (keysStale) makeKeys();
    colourKeys();
    var across = reading(columns, left, right), down = reading(rows, top, bottom);
    var x0 = across[0], x1 = across[1], y0 = down[0], y1 = down[1];
    if (x1 < x0 || y1 < y0) return;
    for (var y = y0; y <= y1; ++y) {
      var at = y * deviceWidth;
      // A row showing the same source row alone as the one above is a copy of it (most rows, at
      // a large multiple).
      if (y > y0 && rows.next[y] === 0 && rows.next[y - 1] === 0 && rows.from[y] === rows.from[y - 1]) {
        imageWords.copyWithin(at + x0, at - deviceWidth + x0, at - deviceWidth + x1 + 1);
        continue;
      }
      for (var i = at + x0, end = at + x1; i <= end; ++i) imageWords[i] = keyColours[keys[i]];
    }
    context.putImageData(image, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }

  // The picture's size in device pixels, by the window's rule (host/web/page_layout.hpp): whole
  // multiples of 640 x 480 where one of 2 or more fits, else the largest sharp 4:3 frame. The
  // shown canvas's backing store is that size, its CSS size the same in CSS pixels, so the
  // browser shows it one to one, centred in the area on whole device pixels (where it would fall
  // between them, the browser would resample it). `andDraw`: redraw the picture at a new size (a
  // resize; a new picture is painted whole next).
  function layout(andDraw) {
    if (width === 0 || height === 0 || !Module._halvo_picture_size) return;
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
    if (shownWidth === deviceWidth && shownHeight === deviceHeight) return;
    deviceWidth = canvas.width = shownWidth;
    deviceHeight = canvas.height = shownHeight;
    columns = axisMap(width, deviceWidth);
    rows = axisMap(height, deviceHeight);
    image = context.createImageData(deviceWidth, deviceHeight);
    imageWords = new Uint32Array(image.data.buffer);
    keysStale = true;
    if (andDraw) convert(0, 0, width - 1, height - 1);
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
  window.addEventListener('keydown', function (event) {
    if (!running || event.isComposing || keyBuffer === 0) return;
    var target = event.target;
    if (target && (target.tagName === 'SELECT' || target.tagName === 'BUTTON')) return;
    stringToUTF8(event.key, keyBuffer, keyBufferSize);
    var length = Module._halvo_keystroke(event.shiftKey ? 1 : 0, event.ctrlKey ? 1 : 0,
                                         event.altKey ? 1 : 0, event.metaKey ? 1 : 0);
    if (length === 0) return;
    event.preventDefault();
    queue([1, length, HEAPU8[keyBuffer], HEAPU8[keyBuffer + 1]]);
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
  // The area changes size with the window and with the heading (its lines wrap).
  if (typeof ResizeObserver === 'function')
    new ResizeObserver(function () { layout(true); }).observe(area);
  else
    window.addEventListener('resize', function () { layout(true); });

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
      for (var i = 1; i < event.length; ++i) HEAPF64[(numbers >> 3) + i - 1] = event[i];
      return event[0];
    },
    eventsWaiting: function () { return events.length; },
    takePicture: function (pointer, pictureWidth, pictureHeight, mode) {
      if (pictureWidth !== width || pictureHeight !== height) {
        width = pictureWidth;
        height = pictureHeight;
        indices = new Uint8Array(width * height);
        deviceWidth = deviceHeight = 0;  // the next paint lays the picture out at the new size
        image = null;
      }
      var given = HEAPU8.subarray(pointer, pointer + width * height);
      // The same indices again (a text screen presented anew) keep their keys.
      if (!keysStale && given.every(function (index, at) { return index === indices[at]; })) {
        wholePicture = true;
        setState('pictureMode', mode);
        return;
      }
      indices.set(given);
      findBoxes();
      keysStale = true;
      wholePicture = true;
      setState('pictureMode', mode);
    },
    takeColours: function (pointer) {
      lookup.set(new Uint32Array(HEAPU8.slice(pointer, pointer + 1024).buffer));
    },
    // Converts the picture through the colour table into the canvas: all of it after new
    // indices, else only the box round the pixels whose colour moved (a palette step).
    paint: function () {
      if (width === 0) return;
      if (deviceWidth === 0) layout(false);
      if (!image) return;
      var left = 0, top = 0, right = width - 1, bottom = height - 1;
      if (!wholePicture) {
        left = width; top = height; right = -1; bottom = -1;
        for (var index = 0; index < 256; ++index) {
          if (lookup[index] === painted[index] || boxes[4 * index + 2] < 0) continue;
          left = Math.min(left, boxes[4 * index]);
          top = Math.min(top, boxes[4 * index + 1]);
          right = Math.max(right, boxes[4 * index + 2]);
          bottom = Math.max(bottom, boxes[4 * index + 3]);
        }
        if (right < 0) return;
      }
      convert(left, top, right, bottom);
      painted.set(lookup);
      wholePicture = false;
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
    // For tests: the picture as shown, its colour indices and the colour table behind them.
    shown: function () {
      var colours = [];
      for (var i = 0; i < 256; ++i)
        colours.push([lookup[i] & 255, (lookup[i] >> 8) & 255, (lookup[i] >> 16) & 255]);
      return { width: width, height: height, indices: Array.from(indices), colours: colours };
    }
  };
})();
