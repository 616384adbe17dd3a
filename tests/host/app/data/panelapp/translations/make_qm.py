#!/usr/bin/env python3
# Writes de.qm: the German translation of the test application ("Hello" in the
# context "main" becomes "Hallo"), in Qt's binary translation format.
import struct, sys

MAGIC = bytes([0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95, 0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd])

def elf_hash(data):
    h = 0
    for c in data:
        h = ((h << 4) + c) & 0xffffffff
        g = h & 0xf0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xffffffff
    return h or 1

def message(context, source, translation):
    t = translation.encode('utf-16-be')
    out = bytes([3]) + struct.pack('>I', len(t)) + t
    out += bytes([6]) + struct.pack('>I', len(source)) + source
    out += bytes([7]) + struct.pack('>I', len(context)) + context
    out += bytes([8]) + struct.pack('>I', 0)
    return out + bytes([1])

entries = [(b'main', b'Hello', 'Hallo')]
messages = b''
hashes = []
for context, source, translation in entries:
    hashes.append((elf_hash(source), len(messages)))
    messages += message(context, source, translation)
hashes.sort()
hash_block = b''.join(struct.pack('>II', h, o) for h, o in hashes)
data = MAGIC + bytes([0x42]) + struct.pack('>I', len(hash_block)) + hash_block
data += bytes([0x69]) + struct.pack('>I', len(messages)) + messages
open(sys.argv[1] if len(sys.argv) > 1 else 'de.qm', 'wb').write(data)
