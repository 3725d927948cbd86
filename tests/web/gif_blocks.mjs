// The blocks of a GIF file, for comparing two recordings: the logical
// screen and global table, then each image as its graphic control (delay,
// transparency), position, own table and compressed data, kept as bytes.
// Nothing is decompressed: two recordings by the same encoder of the same
// pictures have the same image data.
export function gifBlocks(bytes) {
  const text = (from, to) => String.fromCharCode(...bytes.subarray(from, to));
  if (bytes.length < 13 || text(0, 6) !== "GIF89a") throw new Error("not a GIF89a file");
  const word = (at) => bytes[at] | (bytes[at + 1] << 8);
  const tableBytes = (flags) => (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  let at = 13 + tableBytes(bytes[10]);
  const gif = { width: word(6), height: word(8), screen: bytes.subarray(6, at), images: [], loops: false };
  const subBlocks = () => {
    const start = at;
    while (bytes[at] !== 0) {
      if (at >= bytes.length) throw new Error("the file ends inside a block");
      at += bytes[at] + 1;
    }
    at += 1;
    return bytes.subarray(start, at);
  };
  let control = null;
  for (;;) {
    const kind = bytes[at++];
    if (kind === 0x3b) break;
    if (kind === 0x21) {
      const label = bytes[at++];
      const body = subBlocks();
      if (label === 0xf9) control = { delay: body[2] | (body[3] << 8), flags: body[1], transparent: body[4] };
      else if (label === 0xff && String.fromCharCode(...body.subarray(1, 12)) === "NETSCAPE2.0") gif.loops = true;
    } else if (kind === 0x2c) {
      const flags = bytes[at + 8];
      const descriptorEnd = at + 9 + tableBytes(flags);
      const image = { x: word(at), y: word(at + 2), width: word(at + 4), height: word(at + 6), control,
                      descriptor: bytes.subarray(at, descriptorEnd) };
      at = descriptorEnd + 1;  // the code size
      image.codeSize = bytes[descriptorEnd];
      image.data = subBlocks();
      gif.images.push(image);
      control = null;
    } else {
      throw new Error(`an unknown block ${kind} at byte ${at - 1}`);
    }
  }
  if (at !== bytes.length) throw new Error(`${bytes.length - at} bytes after the trailer`);
  return gif;
}

const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The first difference between two recordings, as a sentence, or null;
// with `ignoreDelays` the frames' delays may differ.
export function gifDifference(actual, expected, { ignoreDelays = false } = {}) {
  const a = gifBlocks(actual), e = gifBlocks(expected);
  if (!same(a.screen, e.screen)) return `logical screen or global table differ (${a.width} x ${a.height}, natively ${e.width} x ${e.height})`;
  if (a.loops !== e.loops) return "one loops, the other does not";
  if (a.images.length !== e.images.length) return `${a.images.length} frames, natively ${e.images.length}`;
  for (let i = 0; i < a.images.length; ++i) {
    const x = a.images[i], y = e.images[i];
    if (!same(x.descriptor, y.descriptor)) return `frame ${i}: rectangle or table differ ((${x.x}, ${x.y}) ${x.width} x ${x.height}, natively (${y.x}, ${y.y}) ${y.width} x ${y.height})`;
    if (x.codeSize !== y.codeSize || !same(x.data, y.data)) return `frame ${i}: the pixels differ`;
    const control = (c) => JSON.stringify(c && ignoreDelays ? { ...c, delay: 0 } : c);
    if (control(x.control) !== control(y.control)) return `frame ${i}: delay ${x.control && x.control.delay}, natively ${y.control && y.control.delay}`;
  }
  return null;
}

// Frames whose delays agree, of all.
export function sameDelays(actual, expected) {
  const a = gifBlocks(actual).images, e = gifBlocks(expected).images;
  let same = 0;
  for (let i = 0; i < Math.min(a.length, e.length); ++i) if (a[i].control && e[i].control && a[i].control.delay === e[i].control.delay) ++same;
  return { same, of: Math.max(a.length, e.length) };
}
