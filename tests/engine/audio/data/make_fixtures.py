#!/usr/bin/env python3
"""Writes the audio test fixtures: a short 440 Hz tone as OGG Vorbis (mono and stereo, 22050 Hz).

Run from this folder; needs libsndfile built with Vorbis (Debian's libsndfile1). The tests read the
committed files, so this is only needed to make them again.
"""
import ctypes
import ctypes.util
import math
import struct

SFM_WRITE = 0x20
SF_FORMAT_OGG = 0x200000
SF_FORMAT_VORBIS = 0x0060


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_ogg(path, seconds, rate, channels):
    sf = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    sf.sf_open.restype = ctypes.c_void_p
    sf.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sf.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sf.sf_writef_float.restype = ctypes.c_int64
    sf.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, rate, channels, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, 0)
    handle = sf.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile cannot write " + path)
    frames = int(seconds * rate)
    data = (ctypes.c_float * (frames * channels))()
    for i in range(frames):
        v = 0.5 * math.sin(2 * math.pi * 440 * i / rate)
        for c in range(channels):
            data[i * channels + c] = v if c == 0 else -v
    assert sf.sf_writef_float(handle, data, frames) == frames
    sf.sf_close(handle)


write_ogg("tone_mono.ogg", 0.5, 22050, 1)
write_ogg("tone_stereo.ogg", 0.25, 22050, 2)
