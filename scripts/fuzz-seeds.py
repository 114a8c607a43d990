#!/usr/bin/env python3
"""Writes the fuzz targets' starting inputs: build/fuzz/seeds/<target>/.

Usage: scripts/fuzz-seeds.py SEEDS_DIR ASSETS_DIR GENERATED_DIR

Seeds come from the shipped assets where they are small enough to mutate quickly (the designer
JSON, the chequer texture), and from small files made here in the same formats (PNGs of each colour
type, WAVs of each sample size, Ogg Vorbis sounds, a few-glyph subset of the UI font when fontTools is installed).
The asset target's first byte picks the kind of file, so its seeds get the byte of their folder.
"""
import os
import pathlib
import struct
import subprocess
import sys
import zlib

seeds, assets, generated = (pathlib.Path(p) for p in sys.argv[1:4])

def write(target, name, data):
    folder = seeds / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())

# The stored record's text.
for i, text in enumerate(["0,0,0,True,True,False,", "5O0,900,7,True,True,False,",
                          "2147483647,-12,99,true,FALSE,True,", "12,40,3,True,False"]):
    write("record", f"record-{i}", text)

# prefs.json.
for i, text in enumerate(['{"Quillwave::PlayerPrefs": "12,40,3,True,False,True,", "AdsTurn": 2, "PlayerName": "Ada"}\n',
                          '{}', '{"a": [1, {"b": null}], "c": "\\u00e9"}']):
    write("prefs", f"prefs-{i}", text)

# Designer JSON: the kind byte follows fuzz/AssetTarget.cpp (scenes, tracks, meshes, materials, sprites, physics).
kinds = {"scenes": 0, "ui": 0, "tracks": 1, "meshes": 2, "materials": 3, "sprites": 4, "physics": 5}
for root in (assets, generated):
    for path in sorted(root.rglob("*.json")):
        top = path.relative_to(root).parts[0]
        kind = kinds.get(top, 0)
        data = path.read_bytes()
        if len(data) <= 64 * 1024:
            write("asset", "-".join(path.relative_to(root).parts), bytes([kind]) + data)
write("asset", "mesh-primitive", bytes([2]) + b'{"primitive": "Torus", "tubeRadius": 0.15, "segments": 8, "tubeSegments": 6}')
write("asset", "mesh-data", bytes([2]) + b'{"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,1,2], '
      b'"uvs": [[0,0],[1,0],[0,1]], "colors": ["#FF0000", [0,1,0,1], "#0000FF"]}')
write("asset", "mesh-submeshes", bytes([2]) + b'{"vertices": [[0,0,0],[1,0,0],[0,1,0],[1,1,0]], '
      b'"submeshes": [[0,1,2], [], [1,3,2]], "normals": [[0,0,1],[0,0,1],[0,0,1],[0,0,1]]}')

# Dictionaries for the JSON targets: every key the shipped files use, the component type names, and
# the tokens that have hurt readers before (numbers past a double or an int, deep nesting, escapes).
def dictionary(name, words):
    tokens = sorted(set(words)) + ["1e999", "-1e999", "2147483647", "-2147483648", "4294967296",
                                    "18446744073709551616", "1e-400", "[[[[[[[[", "{\"a\":{\"a\":", "\\u0000",
                                    "\\ud800", "true", "false", "null", "#FF00FF", "../", "builtin/White"]
    with open(seeds / f"{name}.dict", "w") as out:
        for token in tokens:
            out.write('"' + token.replace("\\", "\\\\").replace('"', '\\"') + '"\n')

def keys(value, out):
    if isinstance(value, dict):
        for key, item in value.items():
            out.append(f'"{key}"')
            if key == "type" and isinstance(item, str):
                out.append(f'"{item}"')
            keys(item, out)
    elif isinstance(value, list):
        for item in value:
            keys(item, out)

import json
words = []
for root in (assets, generated):
    for path in sorted(root.rglob("*.json")):
        try:
            keys(json.loads(path.read_text()), words)
        except ValueError:
            pass
words += ['"submeshes"', '"triangles"']  # the mesh keys, even before the build has made a mesh that uses them
seeds.mkdir(parents=True, exist_ok=True)
dictionary("asset", words)
dictionary("prefs", ['"Quillwave::PlayerPrefs"', '"AdsTurn"', '",True,False,"'])

# PNGs.
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

def png(width, height, depth, colour, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

write("png", "rgba-4x4", png(4, 4, 8, 6, b"".join(b"\x00" + bytes(range(16)) for _ in range(4))))
write("png", "rgb16-2x2", png(2, 2, 16, 2, b"".join(b"\x01" + bytes(12) for _ in range(2))))
write("png", "grey1-8x2", png(8, 2, 1, 0, b"\x00\xa5\x02\x5a"))
write("png", "palette-3x1", png(3, 1, 8, 3, b"\x00\x00\x01\x02",
                                extra=chunk(b"PLTE", bytes(range(9))) + chunk(b"tRNS", b"\xff\x80")))
write("png", "grey-alpha-interlaced-3x3", png(3, 3, 8, 4, bytes(60), interlace=1))
for path in sorted(generated.rglob("*.png")):
    if path.stat().st_size <= 16 * 1024:
        write("png", path.name, path.read_bytes())

# WAVs.
def wav(channels, rate, bits, samples, extra=b""):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra + b"data" + struct.pack("<I", len(samples)) + samples
    if len(samples) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body

write("wav", "mono16", wav(1, 22050, 16, struct.pack("<8h", 0, 900, 1800, 900, 0, -900, -1800, -900)))
write("wav", "stereo8", wav(2, 44100, 8, bytes([128, 128, 200, 60, 255, 0, 128, 128])))
write("wav", "mono8-odd-with-list", wav(1, 8000, 8, bytes([128, 140, 150]), extra=b"LIST" + struct.pack("<I", 4) + b"INFO"))

# Ogg Vorbis: the stereo test tones and the game's own short sounds (oggenc's output).
write("ogg", "stereo-tones.ogg", (pathlib.Path(__file__).resolve().parent.parent / "tests/data/audio/StereoTones.ogg").read_bytes())
for path in sorted(generated.rglob("*.ogg")):
    if path.stat().st_size <= 16 * 1024:
        write("ogg", path.name, path.read_bytes())

# Fonts: a few glyphs of the UI font (composite accents and kerning included) when fontTools is here.
font_dir = pathlib.Path("/usr/share/fonts/truetype/dejavu")
made = False
for name, options in [("gpos-kerning", []), ("legacy-kern", ["--legacy-kern", "--drop-tables+=GPOS"])]:
    out = seeds / "font" / f"dejavu-{name}.ttf"
    out.parent.mkdir(parents=True, exist_ok=True)
    command = [sys.executable, "-m", "fontTools.subset", str(font_dir / "DejaVuSans-Bold.ttf"), "--text=AVaTo?\u00e9\u00c5",
               f"--output-file={out}", "--no-hinting", "--drop-tables+=FFTM,name,post,GSUB,OS/2,MATH"] + options
    made |= subprocess.run(command, stderr=subprocess.DEVNULL).returncode == 0
if not made:
    print("fuzz-seeds: fontTools is missing (python3-fonttools); the font target starts from the whole UI font")
    for path in sorted(generated.rglob("*.ttf")):
        write("font", path.name, path.read_bytes())

# Replay files (engine/input/InputRecording.h): a header, then frames of events of every kind.
def replay(frames, build=b"0.1.0-abc123-Debug", version=1, stored=b"", values=((b"--race", b"0"),)):
    def text(t):
        return struct.pack("<H", len(t)) + t
    out = b"QWREPLAY" + struct.pack("<I", version) + text(build) + struct.pack("<QII", 7, 540, 960) + text(b"scenes/Main")
    out += b"\x01" + struct.pack("<H", len(values)) + b"".join(text(n) + text(v) for n, v in values)
    out += struct.pack("<I", len(stored)) + stored
    events = sum(len(f[2]) for f in frames)
    out += struct.pack("<II", len(frames), events)
    for dt, pause, evs in frames:
        out += struct.pack("<fBI", dt, pause, len(evs)) + b"".join(evs)
    return out

def at(kind, x, y):
    return struct.pack("<Bff", kind, x, y)
def finger(kind, id, x, y):
    return struct.pack("<Bqff", kind, id, x, y)
every_kind = [at(0, 10, 20), at(2, 11, 21), at(1, 12, 22), finger(3, 5, 1, 2), finger(4, 5, 3, 4), finger(5, 5, 5, 6),
              b"\x06", b"\x07", b"\x08", at(9, 1024, 768), b"\x0a\x01", b"\x0b\x00"]
write("replay", "every-kind", replay([(1 / 60, 0, every_kind[:4]), (0.1, 1, []), (0.05, 2, every_kind[4:])]))
write("replay", "empty", replay([], values=()))
write("replay", "stored-record", replay([(0.0, 0, [])], stored=b'{"Quillwave::PlayerPrefs": "1,2,3,True,True,False,"}'))
