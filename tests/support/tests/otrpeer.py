#!/usr/bin/python3
"""An outside OTR peer on a pipe: one message a line on stdin and stdout (backslash and
line feed escaped). It answers every private message it decrypts with "echo: " and the text,
encrypted. Its key is read from a libotr key file.

Usage: otrpeer.py <key file> <own account> <peer account>"""
import re
import sys

from Cryptodome.Cipher import AES
from Cryptodome.PublicKey import DSA

import potr
import potr.compatcrypto.pycrypto as backend
from potr.utils import bytes_to_long, long_to_bytes


# Debian's python-potr calls the PyCrypto API of DSA and AES-CTR; map it to pycryptodome's.
def aesctr(key, counter=0):
    prefix = counter if isinstance(counter, int) else counter.prefix
    return AES.new(key, AES.MODE_CTR, nonce=long_to_bytes(prefix, 8), initial_value=0)


def dsa_sign(self, data):
    k = backend.randrange(2, self.priv.q)
    r, s = self.priv._sign(bytes_to_long(data), k)
    return long_to_bytes(r, 20) + long_to_bytes(s, 20)


def dsa_verify(self, data, sig):
    return self.pub._verify(bytes_to_long(data), (bytes_to_long(sig[:20]), bytes_to_long(sig[20:])))


backend.AESCTR = aesctr
potr.crypt.AESCTR = aesctr
backend.DSAKey.sign = dsa_sign
backend.DSAKey.verify = dsa_verify


def read_key(path, account):
    text = open(path).read()
    block = text[text.index('(name "%s")' % account):]
    numbers = {}
    for name in 'pqgyx':
        numbers[name] = int(re.search(r'\(%s #([0-9A-F]+)#\)' % name, block).group(1), 16)
    return backend.DSAKey((numbers['y'], numbers['g'], numbers['p'], numbers['q'], numbers['x']),
                          private=True)

POLICY = {'ALLOW_V1': False, 'ALLOW_V2': True, 'REQUIRE_ENCRYPTION': False, 'SEND_TAG': False,
          'WHITESPACE_START_AKE': False, 'ERROR_START_AKE': False}


def escape(data):
    return data.replace(b'\\', b'\\\\').replace(b'\n', b'\\n')


def unescape(line):
    out = bytearray()
    i = 0
    while i < len(line):
        c = line[i:i + 1]
        if c == b'\\' and i + 1 < len(line):
            i += 1
            c = b'\n' if line[i:i + 1] == b'n' else line[i:i + 1]
        out += c
        i += 1
    return bytes(out)


class Context(potr.context.Context):
    def getPolicy(self, key):
        return POLICY.get(key, False)

    def inject(self, msg, appdata=None):
        if isinstance(msg, str):
            msg = msg.encode('utf-8')
        sys.stdout.buffer.write(escape(msg) + b'\n')
        sys.stdout.buffer.flush()


class Account(potr.context.Account):
    contextclass = Context

    def __init__(self, name, key):
        super().__init__(name, 'xmpp', 0, key)

    def loadPrivkey(self):
        return self.privkey

    def savePrivkey(self):
        pass

    def saveTrusts(self):
        pass


def main():
    account = Account(sys.argv[2], read_key(sys.argv[1], sys.argv[2]))
    peer = sys.argv[3]
    context = account.getContext(peer)
    for raw in sys.stdin.buffer:
        message = unescape(raw.rstrip(b'\n'))
        try:
            plain, _ = context.receiveMessage(message)
        except Exception:
            continue
        if plain and context.state == potr.context.STATE_ENCRYPTED:
            context.sendMessage(potr.context.FRAGMENT_SEND_ALL, b'echo: ' + plain)


if __name__ == '__main__':
    main()
