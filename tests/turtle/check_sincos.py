#!/usr/bin/env python3
"""Holds correctSinCos against mpmath: reads the lines of sincos_dump (x, sin x, cos x as hex
words of doubles) from the program given and checks each against sin and cos at 300 bits,
rounded to the nearest double."""
import struct
import subprocess
import sys

import mpmath

mpmath.mp.prec = 300


def double(word):
    return struct.unpack('<d', struct.pack('<Q', int(word, 16)))[0]


def main():
    program, count = sys.argv[1], sys.argv[2]
    out = subprocess.run([program, count], check=True, capture_output=True, text=True).stdout
    checked = wrong = 0
    for line in out.splitlines():
        hx, hs, hc = line.split()
        x = mpmath.mpf(double(hx))
        checked += 1
        if (struct.pack('<d', float(mpmath.sin(x))) != struct.pack('<d', double(hs))
                or struct.pack('<d', float(mpmath.cos(x))) != struct.pack('<d', double(hc))):
            wrong += 1
            if wrong <= 10:
                print('not correctly rounded: x =', double(hx))
    print('%d angles checked, %d not correctly rounded' % (checked, wrong))
    return 1 if wrong or checked != int(count) else 0


if __name__ == '__main__':
    sys.exit(main())
