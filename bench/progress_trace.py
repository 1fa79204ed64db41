#!/usr/bin/env python3
"""Runs avformat.dll once and prints when each of its own lines arrived, in seconds
from the start, then when it exited: how the converter's progress advances against
the wall clock, which is what the time left is estimated from.

    bench/progress_trace.py build/bin/avformat.dll -i clip.avi -y -vcodec libx264 -acodec aac out.mp4
"""
import subprocess
import sys
import time

if len(sys.argv) < 2:
    sys.exit(__doc__)
start = time.monotonic()
converter = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
pending = b''
while True:
    chunk = converter.stdout.read1(65536)
    if not chunk:
        break
    *lines, pending = (pending + chunk).replace(b'\r', b'\n').split(b'\n')
    for line in lines:
        if line.startswith(b'@velmora '):
            print(f'{time.monotonic() - start:8.3f} {line.decode(errors="replace")}')
converter.wait()
print(f'{time.monotonic() - start:8.3f} exit {converter.returncode}')
