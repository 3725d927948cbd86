// The page around a program of the browser build: the monitor canvas, the
// mode line, the keyboard and mouse, the program's output and the pictures
// it saves. The program's side is src/present/canvas_presenter_web.cpp,
// which calls Module.qvPage.
//
// The URL can change what the program gets:
//   ?args=--mode%200x103     its arguments (instead of the page's own)
//   &scale=3                 draw each picture pixel 3 x 3 (by default the
//                            largest whole factor that fits the window)
//   &aspect=square           square pixels (by default 320 x 200 and
//                            640 x 400 are stretched to 4:3, as a monitor
//                            showed them; aspect=4:3 says so explicitly)
//   &hold=2000               keep each picture it saves on screen 2 s
//   &fast=1                  run as fast as the machine goes: the emulated
//                            clock skips ahead as headless, every frame is
//                            still shown (the browser test's way through
//                            long programs)
//   &QUORVAN_SCALE=2 ...     any QUORVAN_* setting, as the environment
"use strict";

(function () {
  // PC scan codes (set 1) of the keys by their DOM code; keys with an E0
  // prefix carry 100h, and Pause, which has no break code, is 145h.
  const SCAN_CODES = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c,
    Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, ControlLeft: 0x1d, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20,
    KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27,
    Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2a, Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d,
    KeyC: 0x2e, KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34,
    Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
    CapsLock: 0x3a, F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41,
    F8: 0x42, F9: 0x43, F10: 0x44, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47,
    Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4a, Numpad4: 0x4b, Numpad5: 0x4c,
    Numpad6: 0x4d, NumpadAdd: 0x4e, Numpad1: 0x4f, Numpad2: 0x50, Numpad3: 0x51,
    Numpad0: 0x52, NumpadDecimal: 0x53, IntlBackslash: 0x56, F11: 0x57, F12: 0x58,
    NumpadEnter: 0x11c, ControlRight: 0x11d, NumpadDivide: 0x135, PrintScreen: 0x137,
    AltRight: 0x138, Pause: 0x145, Home: 0x147, ArrowUp: 0x148, PageUp: 0x149,
    ArrowLeft: 0x14b, ArrowRight: 0x14d, End: 0x14f, ArrowDown: 0x150, PageDown: 0x151,
    Insert: 0x152, Delete: 0x153, MetaLeft: 0x15b, MetaRight: 0x15c, ContextMenu: 0x15d,
  };

  // Pictures a 4:3 monitor stretched: 320 x 200 and 640 x 400.
  function fourToThree(width, height) {
    return (width === 320 && height === 200) || (width === 640 && height === 400);
  }

  // ---- the "Save PNG" button: the picture on the canvas as a PNG file,
  // indexed (a palette of the colours it shows) when it has 256 colours or
  // fewer, as every 256-colour mode's picture has; RGB otherwise.
  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function chunk(type, body) {
    const out = new Uint8Array(12 + body.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(body, 8);
    let c = 0xffffffff;
    for (let i = 4; i < 8 + body.length; ++i) c = CRC_TABLE[(c ^ out[i]) & 0xff] ^ (c >>> 8);
    view.setUint32(8 + body.length, (c ^ 0xffffffff) >>> 0);
    return out;
  }

  async function zlib(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function encodePng(image) {
    const { width, height, data } = image;
    const colours = new Map();
    for (let i = 0; i < width * height && colours.size <= 256; ++i) {
      const key = (data[i * 4] << 16) | (data[i * 4 + 1] << 8) | data[i * 4 + 2];
      if (!colours.has(key)) colours.set(key, colours.size);
    }
    const indexed = colours.size <= 256;
    const bytesPerPixel = indexed ? 1 : 3;
    const rows = new Uint8Array(height * (1 + width * bytesPerPixel));
    for (let y = 0, at = 0; y < height; ++y) {
      rows[at++] = 0;  // no filter
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        if (indexed) rows[at++] = colours.get((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        else rows.set(data.subarray(i, i + 3), (at += 3) - 3);
      }
    }
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, width);
    new DataView(header.buffer).setUint32(4, height);
    header.set([8, indexed ? 3 : 2, 0, 0, 0], 8);
    const parts = [new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header)];
    if (indexed) {
      const palette = new Uint8Array(colours.size * 3);
      for (const [key, index] of colours) palette.set([key >> 16, (key >> 8) & 255, key & 255], index * 3);
      parts.push(chunk("PLTE", palette));
    }
    parts.push(chunk("IDAT", await zlib(rows)), chunk("IEND", new Uint8Array(0)));
    return new Blob(parts, { type: "image/png" });
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const save = document.createElement("a");
    save.href = url;
    save.download = name;
    document.body.appendChild(save);
    save.click();
    save.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function words(text) {
    return text.trim() === "" ? [] : text.trim().split(/\s+/);
  }

  const page = {
    canvas: null,
    context: null,
    scale: 0,
    squarePixels: false,
    hold: 0,
    fast: false,
    input: [],
    held: new Set(),
    resized: false,
    // Figures the browser test reads: when the page started, the first
    // frame and picture, each mode shown (when, from which retrace), each
    // picture saved, and the time each frame's presentation took. Times are
    // milliseconds since the navigation began.
    stats: {
      started: 0,
      firstFrameAt: null,
      firstPictureAt: null,
      frames: 0,
      presentMs: [],
      modes: [],
      pictures: [],
      recordings: [],
      exitCode: null,
      runningAt: null,
      exitAt: null,
      mode: "",
    },

    element(id) {
      return document.getElementById(id);
    },

    say(id, text) {
      const e = this.element(id);
      if (e) e.textContent = text;
    },

    // ---- called by the program ----

    // 1: frames in real time, 2: as fast as the machine goes.
    open(scale, squarePixels) {
      if (!this.scale) this.scale = scale;
      if (!this.aspectChosen) this.squarePixels = this.squarePixels || squarePixels;
      return this.fast ? 2 : 1;
    },

    frame(image) {
      const c = this.canvas;
      this.resized = c.width !== image.width || c.height !== image.height;
      if (this.resized) {
        c.width = image.width;
        c.height = image.height;
        this.fit();
      }
      const putBegan = performance.now();
      this.context.putImageData(image, 0, 0);
      this.putMs = performance.now() - putBegan;
      if (this.stats.firstFrameAt === null) this.stats.firstFrameAt = performance.now();
    },

    // The whole presentation, of that the conversion to RGBA (and the
    // comparison with the picture before); putImageData's share is putMs.
    presented(milliseconds, convert) {
      this.stats.frames += 1;
      // Frames that resized the canvas are kept apart: they come once a mode.
      const c = this.canvas;
      if (this.stats.presentMs.length < 100000) {
        this.stats.presentMs.push({ ms: milliseconds, put: this.putMs, convert: convert, at: performance.now(), width: c.width, height: c.height, resized: this.resized });
      }
    },

    mode(label, width, height, retrace) {
      this.stats.mode = label;
      this.stats.modes.push({ label: label, at: performance.now(), retrace: retrace });
      this.say("mode", "Mode " + label);
      document.title = this.title + " - " + label;
    },

    // Returns how long to keep the picture on screen.
    pictureSaved(path, retrace) {
      const when = performance.now();
      if (this.stats.firstPictureAt === null) this.stats.firstPictureAt = when;
      const index = this.stats.pictures.length;
      this.stats.pictures.push({ path: path, at: when, mode: this.stats.mode, retrace: retrace });
      this.listPicture(path);
      window.dispatchEvent(new CustomEvent("quorvan-picture", { detail: { path: path, index: index } }));
      return this.hold;
    },

    // A recording that "Record GIF" asked for is complete (or could not be
    // made): it is downloaded and listed.
    recorded(path, ok) {
      this.recording = false;
      this.showRecording();
      const index = this.stats.recordings.length;
      const name = `${this.program}-${index + 1}.gif`;
      this.stats.recordings.push({ path: path, ok: ok, at: performance.now(), name: name });
      if (ok) {
        const bytes = Module.FS.readFile(path);
        const item = document.createElement("li");
        const link = document.createElement("a");
        link.textContent = `${name} (${bytes.length} bytes)`;
        link.href = "#";
        link.addEventListener("click", (event) => {
          event.preventDefault();
          download(new Blob([bytes], { type: "image/gif" }), name);
        });
        item.appendChild(link);
        this.element("recordings").appendChild(item);
        this.element("recordings-section").hidden = false;
        download(new Blob([bytes], { type: "image/gif" }), name);
      }
      window.dispatchEvent(new CustomEvent("quorvan-recording", { detail: { path: path, ok: ok, index: index } }));
    },

    // The program starts or stops the recording at its next retrace.
    toggleRecording() {
      if (this.stats.exitCode !== null) return;
      this.recording = !this.recording;
      this.showRecording();
      this.input.push(Object.assign([2, 0, 0, 0], { move: false }));
    },

    showRecording() {
      const button = this.element("record-gif");
      if (!button) return;
      button.textContent = this.recording ? "Stop recording" : "Record GIF";
      button.setAttribute("aria-pressed", this.recording ? "true" : "false");
    },

    takeInput(into, capacity) {
      const n = Math.min(capacity, this.input.length);
      for (let i = 0; i < n; ++i) into.set(this.input[i], i * 4);
      this.input.splice(0, n);
      return n;
    },

    // ---- the page ----

    // The largest whole factor that fits the window, or the chosen one;
    // 4:3 pictures stretched upright, nearest neighbour always (CSS).
    fit() {
      const c = this.canvas;
      const tall = fourToThree(c.width, c.height) && !this.squarePixels ? 1.2 : 1;
      let factor = this.scale;
      const full = document.fullscreenElement === this.element("monitor-frame");
      if (!factor || full) {
        const room = Math.max(1, full ? window.innerWidth : document.documentElement.clientWidth - 32);
        const roomHigh = Math.max(1, full ? window.innerHeight : window.innerHeight - 160);
        factor = Math.max(1, Math.floor(Math.min(room / c.width, roomHigh / (c.height * tall))));
      }
      c.style.width = c.width * factor + "px";
      c.style.height = Math.round(c.height * tall * factor) + "px";
    },

    listPicture(path) {
      this.element("pictures-section").hidden = false;
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.textContent = path;
      link.href = "#";
      link.addEventListener("click", (event) => {
        event.preventDefault();
        download(new Blob([Module.FS.readFile(path)], { type: "image/png" }), path.split("/").pop());
      });
      item.appendChild(link);
      this.element("pictures").appendChild(item);
    },

    // A move right after a move with the same buttons replaces it; a press
    // or a release is never replaced, so that the mouse driver sees each
    // one at its own place. A program that reads nothing for long loses its
    // oldest events, as a full keyboard buffer would.
    queue(event, move = false) {
      const last = this.input[this.input.length - 1];
      if (move && last && last.move && last[3] === event[3]) {
        event.move = true;
        this.input[this.input.length - 1] = event;
        return;
      }
      event.move = move;
      if (this.input.length >= 1024) this.input.shift();
      this.input.push(event);
    },

    // Canvas point to picture pixel: the canvas may be drawn at any size.
    picturePoint(event) {
      const c = this.canvas;
      const box = c.getBoundingClientRect();
      const x = Math.floor(((event.clientX - box.left) * c.width) / box.width);
      const y = Math.floor(((event.clientY - box.top) * c.height) / box.height);
      return [x, y];
    },

    listen() {
      const c = this.canvas;
      const key = (pressed) => (event) => {
        const code = SCAN_CODES[event.code];
        if (code === undefined) return;
        event.preventDefault();
        if (code === 0x145 && !pressed) return;
        if (pressed && code !== 0x145) this.held.add(code);
        else this.held.delete(code);
        this.queue([0, code, pressed ? 1 : 0, 0]);
      };
      c.addEventListener("keydown", key(true));
      c.addEventListener("keyup", key(false));
      // The driver's bits (1 left, 2 right, 4 middle) of the DOM's buttons
      // 0 left, 1 middle, 2 right. A press or release says its own button,
      // whatever `buttons` says (taps on some touch screens leave it 0).
      const BUTTON_BITS = [1, 4, 2];
      const mouse = (event, pressed) => {
        const [x, y] = this.picturePoint(event);
        const bit = BUTTON_BITS[event.button] || 0;
        let buttons = event.buttons & 7;
        if (pressed === true) buttons |= bit;
        if (pressed === false) buttons &= ~bit;
        this.queue([1, x, y, buttons], pressed === undefined);
      };
      c.addEventListener("mousemove", (event) => mouse(event));
      c.addEventListener("mousedown", (event) => {
        c.focus();
        mouse(event, true);
      });
      c.addEventListener("mouseup", (event) => mouse(event, false));
      c.addEventListener("contextmenu", (event) => event.preventDefault());
      // A finger on the monitor is the mouse with its left button down.
      const touch = (down) => (event) => {
        event.preventDefault();
        const t = event.changedTouches[0];
        if (!t) return;
        if (down) c.focus();
        const [x, y] = this.picturePoint(t);
        this.queue([1, x, y, down ? 1 : 0]);
      };
      c.addEventListener("touchstart", touch(true), { passive: false });
      c.addEventListener("touchmove", touch(true), { passive: false });
      c.addEventListener("touchend", touch(false), { passive: false });
      c.addEventListener("touchcancel", touch(false), { passive: false });
      c.addEventListener("focus", () => {
        this.say("keyboard", "The monitor has the keyboard and the mouse; click anywhere else to take them back.");
      });
      c.addEventListener("blur", () => {
        // Keys held when the focus went are let go.
        for (const code of this.held) this.queue([0, code, 0, 0]);
        this.held.clear();
        this.say("keyboard", "Click the monitor to give it the keyboard and the mouse; click anywhere else to take them back.");
      });
      window.addEventListener("resize", () => this.fit());
      document.addEventListener("fullscreenchange", () => this.fit());
      const fullscreen = this.element("fullscreen");
      if (fullscreen) {
        fullscreen.addEventListener("click", () => {
          this.element("monitor-frame").requestFullscreen().then(() => c.focus(), () => {});
        });
      }
      const savePng = this.element("save-png");
      if (savePng) savePng.addEventListener("click", () => this.savePng());
      const recordGif = this.element("record-gif");
      if (recordGif) recordGif.addEventListener("click", () => this.toggleRecording());
    },

    // The picture the monitor shows now, downloaded as PROGRAM-N.png.
    async savePng() {
      const c = this.canvas;
      const image = this.context.getImageData(0, 0, c.width, c.height);
      this.saved = (this.saved || 0) + 1;
      download(await encodePng(image), `${this.program}-${this.saved}.png`);
    },

    output(text) {
      const out = this.element("output");
      if (out) out.textContent += text + "\n";
    },

    start(options) {
      this.stats.started = performance.now();
      this.title = document.title;
      this.canvas = this.element("monitor");
      this.context = this.canvas.getContext("2d", { alpha: false });
      this.fit();
      this.listen();
      const query = new URLSearchParams(window.location.search);
      const args = query.has("args") ? query.get("args") : options.args;
      this.program = options.program;
      const scale = Number(query.get("scale"));
      if (Number.isInteger(scale) && scale >= 1 && scale <= 16) this.scale = scale;
      if (query.get("aspect") === "square") this.squarePixels = true;
      if (query.has("aspect")) this.aspectChosen = true;
      this.hold = query.has("hold") ? Number(query.get("hold")) || 0 : options.hold;
      this.fast = query.get("fast") === "1";
      const settings = { QUORVAN_DISPLAY: "window" };
      for (const [name, value] of query) {
        if (name.startsWith("QUORVAN_")) settings[name] = value;
      }
      const self = this;
      window.Module = {
        arguments: words(args),
        qvPage: self,
        preRun: [
          function () {
            for (const name of Object.keys(settings)) Module.ENV[name] = settings[name];
          },
        ],
        print: (text) => self.output(text),
        printErr: (text) => self.output(text),
        onRuntimeInitialized: () => {
          self.stats.runningAt = performance.now();
          self.say("status", "The program is running.");
        },
        onExit: (code) => {
          self.stats.exitAt = performance.now();
          self.stats.exitCode = code;
          self.say("status", "The program ended with exit code " + code + ".");
          self.say("exit-code", String(code));
        },
        onAbort: (what) => self.say("status", "The program stopped: " + what),
      };
      const script = document.createElement("script");
      script.src = options.program + ".js";
      script.onerror = () => self.say("status", "Cannot load " + script.src + ".");
      document.body.appendChild(script);
    },
  };

  window.QuorvanPage = page;
})();
